// Audio files read with TagLib: the common tags through its generic
// interface, the embedded picture from each container's own tag, since
// TagLib 1.13 has no container-neutral picture access.
#include "platform/media/media.h"
#include <aifffile.h>
#include <attachedpictureframe.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fileref.h>
#include <flacfile.h>
#include <id3v2tag.h>
#include <infotag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <opusfile.h>
#include <sys/stat.h>
#include <tdebuglistener.h>
#include <tpropertymap.h>
#include <unistd.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <xiphcomment.h>

namespace {

// TagLib reports every oddity of a damaged file on stderr; the caller gets
// one message of ours instead.
class QuietListener : public TagLib::DebugListener {
  public:
    void printMessage(const TagLib::String&) override {}
};

// Both statics are initialised once, on the first call, even when several threads arrive together.
// The listener is static because TagLib keeps the pointer to it.
void SilenceTagLib() {
    static QuietListener quiet;
    static bool set = (TagLib::setDebugListener(&quiet), true);
    (void)set;
}

// TagLib opens a file by its extension, so a damaged file and one of another
// kind look alike from here: one message names both.
const char16_t* const kRefused =
    u" cannot be used as a track: it is damaged, holds no audio, or is not an MP3, "
    u"M4A/AAC, Ogg Vorbis or Opus, FLAC or WAV file.";

CString FromTagLib(const TagLib::String& s) {
    return CString::FromUtf8(s.to8Bit(true));
}

struct Picture {
    TagLib::ByteVector data;
    bool front = false;
};

// Pictures without bytes are dropped here, so an empty list means that no source had usable data.
// The FLAC branch of PicturesOf relies on this.
void Offer(std::vector<Picture>& out, const TagLib::ByteVector& data, bool front) {
    if (!data.isEmpty())
        out.push_back({data, front});
}

void FromId3v2(std::vector<Picture>& out, TagLib::ID3v2::Tag* tag) {
    if (!tag)
        return;
    // A frame filed under APIC need not have been parsed into a picture object, hence the checked
    // cast; others are passed over.
    for (TagLib::ID3v2::Frame* f : tag->frameList("APIC"))
        if (auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f))
            Offer(out, pic->picture(), pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover);
}

void FromFlacPictures(std::vector<Picture>& out, const TagLib::List<TagLib::FLAC::Picture*>& list) {
    for (TagLib::FLAC::Picture* p : list)
        Offer(out, p->data(), p->type() == TagLib::FLAC::Picture::FrontCover);
}

// Picks the tag by the file's concrete TagLib class and lists its pictures in stored order. A
// class without a branch here yields an empty list, which the caller treats as no cover.
std::vector<Picture> PicturesOf(TagLib::File* file) {
    std::vector<Picture> out;
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file)) {
        // With false, TagLib returns null for a missing tag instead of creating an empty one;
        // FromId3v2 accepts the null.
        FromId3v2(out, mp3->ID3v2Tag(false));
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        if (wav->hasID3v2Tag())
            FromId3v2(out, wav->ID3v2Tag());
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        if (aiff->hasID3v2Tag())
            FromId3v2(out, aiff->tag());
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->tag() && mp4->tag()->contains("covr"))
            for (const TagLib::MP4::CoverArt& art : mp4->tag()->item("covr").toCoverArtList())
                Offer(out, art.data(), true);
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        FromFlacPictures(out, flac->pictureList());
        // The Vorbis comment's pictures are consulted only when FLAC's own picture blocks gave
        // nothing, so a cover stored both ways is not listed twice.
        if (out.empty() && flac->hasXiphComment())
            FromFlacPictures(out, flac->xiphComment()->pictureList());
    } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
        if (vorbis->tag())
            FromFlacPictures(out, vorbis->tag()->pictureList());
    } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
        if (opus->tag())
            FromFlacPictures(out, opus->tag()->pictureList());
    }
    return out;
}

// The picture's kind from its first bytes, not from what the tag claims.
const char16_t* ImageExtension(const TagLib::ByteVector& d) {
    // Reads past the end give 0, so data shorter than a signature just fails to match.
    auto at = [&](unsigned i) { return i < d.size() ? (unsigned char)d[i] : 0u; };
    if (at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return u".jpg";
    if (d.startsWith(TagLib::ByteVector("\x89PNG\r\n\x1a\n", 8)))
        return u".png";
    if (d.startsWith("GIF87a") || d.startsWith("GIF89a"))
        return u".gif";
    // RIFF is a container that WAV uses too, so the form name at offset 8 must also match.
    if (d.startsWith("RIFF") && d.size() >= 12 && d.mid(8, 4) == "WEBP")
        return u".webp";
    return nullptr;
}

CString FileNameStem(const CString& path) {
    const std::u16string& s = path.str();
    const size_t slash = s.find_last_of(u'/');
    std::u16string name = slash == std::u16string::npos ? s : s.substr(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    // A leading dot is part of the name, not the start of an extension: "/m/a.b.flac" gives "a.b",
    // while "/m/.flac" stays ".flac".
    if (dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    return CString(name);
}

CString FolderOf(const CString& path) {
    const int slash = path.ReverseFind(u'/');
    // The root keeps its slash: "/a.mp3" gives "/", "/m/a.mp3" gives "/m", and a bare "a.mp3"
    // gives ".".
    return slash < 0 ? CString(u".") : path.Left(slash == 0 ? 1 : slash);
}

CString Errno(int err) {
    return CString::FromUtf8(std::strerror(err));
}

bool SameBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link never counts as the same file, whatever it
    // points to. Comparing sizes first avoids reading files that cannot match.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) != bytes.size())
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<BYTE> have(bytes.size());
    const bool same = std::fread(have.data(), 1, have.size(), f) == have.size() && have == bytes;
    std::fclose(f);
    return same;
}

// TagLib looks for the first frame of an MPEG file byte by byte through the
// whole file: minutes for a file of gigabytes that holds none. An MP3's
// first frame follows its tags, so only this far past them is searched.
constexpr size_t kMpegSearch = 1 << 20;

bool IsMpegByName(const std::string& path) {
    // Searching for either character finds whichever comes last; a slash means the dot belongs to
    // a folder, as in "/a.b/song", and the name has no extension.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower((unsigned char)c));
    // The extensions TagLib opens as MPEG.
    return ext == "mp3" || ext == "mp2" || ext == "aac";
}

// Whether a frame header (11 sync bits, a bitrate and a sample rate that are
// not the reserved values) starts within kMpegSearch bytes after the ID3v2
// tags at the start of the file.
bool HasMpegFrameNearStart(int fd) {
    unsigned char head[10];
    off_t at = 0;
    // Tags may be stacked, so this repeats until the next ten bytes are not a tag header or the
    // file ends. Each round moves at least ten bytes on, so it terminates.
    while (::pread(fd, head, sizeof head, at) == ssize_t(sizeof head) && std::memcmp(head, "ID3", 3) == 0) {
        // The size is stored with seven bits per byte and leaves out the header. Bytes 0, 0, 2, 1
        // mean 2 * 128 + 1 = 257, so the next tag or frame is looked for 267 bytes on. Flag 0x10
        // announces a footer of ten more bytes.
        const off_t size = off_t(head[6] & 0x7F) << 21 | off_t(head[7] & 0x7F) << 14 |
                           off_t(head[8] & 0x7F) << 7 | off_t(head[9] & 0x7F);
        at += 10 + size + (head[5] & 0x10 ? 10 : 0);
    }
    // The three extra bytes let a header starting at the last searched position still be examined
    // in full.
    std::vector<unsigned char> window(kMpegSearch + 3);
    ssize_t got = 0;
    // pread may return less than asked, so reading goes on until the window is full or the file
    // ends. A tag size pointing past the end leaves got at 0, and no frame is found.
    for (ssize_t n; got < ssize_t(window.size()) &&
                    (n = ::pread(fd, window.data() + got, window.size() - size_t(got), at + got)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        got += n;
    }
    // For example FF FB 90 passes: FB has its top three bits set, the bitrate index is 9 and the
    // sample rate index 0. The bitrate index 15 and sample rate index 3 are refused.
    for (ssize_t i = 0; i + 3 < got; ++i)
        if (window[size_t(i)] == 0xFF && (window[size_t(i) + 1] & 0xE0) == 0xE0 &&
            (window[size_t(i) + 2] >> 4) != 0xF && ((window[size_t(i) + 2] >> 2) & 3) != 3)
            return true;
    return false;
}

} // namespace

CString LvxTrackFieldText(const CString& text) {
    CString out = text;
    for (char16_t& ch : out.str()) {
        if (ch == u'|')
            ch = u'/';
        else if (ch < 0x20 || ch == 0x7F)
            ch = u' ';
    }
    // Trimming comes after the replacement, so control characters at the ends go too: a tab, "A|B"
    // and a newline become "A/B".
    out.Trim();
    return out;
}

// The checks run from cheap to costly, and everything is gathered in a local record that replaces
// info only at the very end, so each failing return leaves the caller's record untouched.
bool LvxReadTrackFile(const CString& path, LvxTrackFile& info, CString& error) {
    SilenceTagLib();
    const std::string narrow = path.ToFileName();
    struct stat st {};
    if (::stat(narrow.c_str(), &st) != 0) {
        error = u"Cannot open " + path + u": " + Errno(errno) + u".";
        return false;
    }
    // Pipes and devices are turned away before anything opens them, since opening or reading one
    // could block.
    if (!S_ISREG(st.st_mode) || ::access(narrow.c_str(), R_OK) != 0) {
        error = u"Cannot read " + path + u": it is not a readable file.";
        return false;
    }
    // This must come before the FileRef below, whose constructor reads the audio properties and
    // would start the long search itself.
    if (IsMpegByName(narrow)) {
        const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const bool found = fd >= 0 && HasMpegFrameNearStart(fd);
        if (fd >= 0)
            ::close(fd);
        if (!found) {
            error = path + u" cannot be used as a track: it is damaged or not an MP3 file (no MPEG audio "
                           u"starts within the first MiB after its tags).";
            return false;
        }
    }
    TagLib::FileRef ref(narrow.c_str(), true, TagLib::AudioProperties::Average);
    if (ref.isNull() || !ref.file()) {
        error = path + kRefused;
        return false;
    }
    TagLib::AudioProperties* props = ref.audioProperties();
    // A file can parse and carry tags yet hold no sound, so a positive sample rate and length are
    // required as well.
    if (!ref.file()->isValid() || !props || props->sampleRate() <= 0 || props->lengthInMilliseconds() <= 0) {
        error = path + kRefused;
        return false;
    }

    LvxTrackFile out;
    if (TagLib::Tag* tag = ref.tag()) {
        out.title = LvxTrackFieldText(FromTagLib(tag->title()));
        out.artist = LvxTrackFieldText(FromTagLib(tag->artist()));
        out.genre = LvxTrackFieldText(FromTagLib(tag->genre()));
    }
    // A WAV file's tag is its ID3v2 chunk; most WAV tools write the RIFF INFO
    // list instead, which fills what the ID3v2 chunk leaves empty.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav && wav->hasInfoTag()) {
        TagLib::RIFF::Info::Tag* riff = wav->InfoTag();
        if (out.title.IsEmpty())
            out.title = LvxTrackFieldText(FromTagLib(riff->title()));
        if (out.artist.IsEmpty())
            out.artist = LvxTrackFieldText(FromTagLib(riff->artist()));
        if (out.genre.IsEmpty())
            out.genre = LvxTrackFieldText(FromTagLib(riff->genre()));
    }
    // TagLib's generic tag has no tempo, so it comes from the property map. A key may have several
    // values or an empty list; the first value is taken, after the check that there is one.
    const TagLib::PropertyMap tags = ref.file()->properties();
    if (tags.contains("BPM") && !tags["BPM"].isEmpty())
        out.bpm = LvxTrackFieldText(FromTagLib(tags["BPM"].front()));
    // Comes after both tag sources. As their texts are already trimmed, a title of blanks also
    // falls back to the file name.
    if (out.title.IsEmpty())
        out.title = LvxTrackFieldText(FileNameStem(path));

    // Rounds to the nearest second: 225500 ms gives 226, shown as "3:46". A sound shorter than
    // half a second shows "0:00".
    const int seconds = (props->lengthInMilliseconds() + 500) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    out.duration = CString(text);

    const std::vector<Picture> pictures = PicturesOf(ref.file());
    const Picture* chosen = nullptr;
    // The first picture of a recognised kind is taken until a front cover turns up; later front
    // covers do not displace that one. A front cover of an unknown kind is skipped in favour of
    // another picture.
    for (const Picture& p : pictures)
        if (ImageExtension(p.data) && (!chosen || (p.front && !chosen->front)))
            chosen = &p;
    if (chosen) {
        out.cover.assign(chosen->data.begin(), chosen->data.end());
        out.coverExtension = ImageExtension(chosen->data);
        // A page would make every visitor's browser pay the same decode.
        const CString refusal = LvxCoverDecodeRefusal(out.cover);
        // A refused cover does not fail the read: the track keeps its other fields, and the
        // extension is cleared together with the bytes so the two stay consistent.
        if (!refusal.IsEmpty()) {
            out.coverWarning = u"The cover embedded in " + path + u" is not used: " + refusal + u".";
            out.cover.clear();
            out.coverExtension.Empty();
        }
    }
    info = std::move(out);
    return true;
}

CString LvxUserCoversFolder(CString& error) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string dir;
    // Only absolute paths are accepted; a relative XDG_DATA_HOME is passed over in favour of HOME.
    if (data && data[0] == '/')
        dir = data;
    else if (home && home[0] == '/')
        dir = std::string(home) + "/.local/share";
    else {
        error = u"There is no folder to keep covers in: neither XDG_DATA_HOME nor HOME names one.";
        return CString();
    }
    // mkdir makes one level at a time, hence one pass per part. The data folder above them must
    // already exist, or the error names the folder that failed.
    for (const char* part : {"/lumivox", "/covers"}) {
        dir += part;
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            error = u"Cannot make the folder " + CString::FromFileName(dir) + u": " + Errno(errno) + u".";
            return CString();
        }
    }
    return CString::FromFileName(dir);
}

// Tries "name", "name-2" and so on up to "name-100", and stops at the first name that is free or
// already holds this very cover. Calling it again for the same track therefore returns the same
// path instead of piling up copies.
bool LvxWriteCover(const CString& audioPath, const CString& folder, const LvxTrackFile& info,
                   CString& written, CString& error) {
    if (info.cover.empty()) {
        error = audioPath + u" has no embedded cover.";
        return false;
    }
    CString dir = folder.IsEmpty() ? FolderOf(audioPath) : folder;
    // The root is a lone slash and must survive the trimming.
    if (dir.GetLength() > 1)
        dir.TrimRight(u'/');
    const CString stem = FileNameStem(audioPath);
    for (int n = 1; n <= 100; ++n) {
        CString name = stem;
        if (n > 1)
            name += CString(("-" + std::to_string(n)).c_str());
        const CString path = (dir == u"/" ? dir : dir + u"/") + name + info.coverExtension;
        const std::string narrow = path.ToFileName();
        // O_EXCL: an existing file (or a link planted in its place) is never
        // written through.
        const int fd = ::open(narrow.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Creating the file is also the test for whether the name is free, so two writers cannot
        // both claim it.
        if (fd < 0) {
            if (errno == EEXIST) {
                if (SameBytes(narrow, info.cover)) {
                    written = path;
                    return true;
                }
                continue;
            }
            error = u"Cannot write the cover " + path + u": " + Errno(errno) + u".";
            return false;
        }
        size_t done = 0;
        // A write may take only part of the data, so the loop carries on from where it stopped.
        while (done < info.cover.size()) {
            const ssize_t w = ::write(fd, info.cover.data() + done, info.cover.size() - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += size_t(w);
        }
        // A write that returns 0 need not set errno, so a zero errno is reported as a full disk.
        int err = done == info.cover.size() ? 0 : errno ? errno : ENOSPC;
        // Some file systems report a failed write only at close. An earlier error is kept, as it
        // is nearer the cause.
        if (::close(fd) != 0 && !err)
            err = errno;
        // The partial file is removed, since a later call would find different bytes under this
        // name and move on to the next number. The error was saved first because unlink may change
        // errno.
        if (err) {
            ::unlink(narrow.c_str());
            error = u"Cannot write the cover " + path + u": " + Errno(err) + u".";
            return false;
        }
        written = path;
        return true;
    }
    error = u"Cannot write the cover of " + audioPath + u": " + dir +
            u" already holds 100 different covers of that name.";
    return false;
}
