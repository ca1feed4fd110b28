// Tracks from their own files: tags, length and embedded cover of each audio
// format, files without tags, damaged and non-audio files, writing a cover
// beside the audio without replacing anything, and the glow of a cover.
#include "media_fixture.h"
#include "platform/media/media.h"
#include "tests/support/temp_folder.h"
#include <attachedpictureframe.h>
#include <flacpicture.h>
#include <id3v2tag.h>
#include <opusfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <xiphcomment.h>

namespace fs = std::filesystem;
using namespace media_fixture;

namespace {

TagLib::ByteVector Bytes(const fs::path& p) {
    const auto v = ReadBytes(p);
    return TagLib::ByteVector(reinterpret_cast<const char*>(v.data()), unsigned(v.size()));
}

TagLib::FLAC::Picture* XiphPicture(const fs::path& image, const char* mime) {
    auto* pic = new TagLib::FLAC::Picture;
    pic->setType(TagLib::FLAC::Picture::FrontCover);
    pic->setMimeType(mime);
    pic->setData(Bytes(image));
    return pic;
}

// ffmpeg writes no pictures into Ogg or WAV; TagLib embeds them as players do.
void EmbedWithTagLib(const fs::path& audio, const fs::path& image, const char* mime) {
    const std::string ext = audio.extension().string();
    if (ext == ".ogg") {
        TagLib::Ogg::Vorbis::File f(audio.c_str());
        f.tag()->addPicture(XiphPicture(image, mime));
        ASSERT_TRUE(f.save());
    } else if (ext == ".opus") {
        TagLib::Ogg::Opus::File f(audio.c_str());
        f.tag()->addPicture(XiphPicture(image, mime));
        ASSERT_TRUE(f.save());
    } else if (ext == ".wav") {
        TagLib::RIFF::WAV::File f(audio.c_str());
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setMimeType(mime);
        frame->setPicture(Bytes(image));
        f.ID3v2Tag()->addFrame(frame);
        ASSERT_TRUE(f.save());
    } else {
        FAIL() << "no TagLib cover writer for " << ext;
    }
}

class MediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* missing = MissingTools())
            GTEST_SKIP() << missing;
        TwoColourCover(m_dir / "cover.png", "#e04020", "#1040c0");
        TwoColourCover(m_dir / "cover.jpg", "#e04020", "#1040c0");
    }
    static CString W(const fs::path& p) { return CString::FromUtf8(p.string()); }
    const TempFolder m_dir{"lvx-media"};
};

struct FormatCase {
    const char* ext;
    const char* codec;
    const char* bpmKey; // ffmpeg's metadata key that the container stores as BPM, or null
    const char* cover;  // "cover.png" or "cover.jpg"
    bool coverByTagLib;
    const char* bpm; // what comes back
};

const FormatCase kFormats[] = {
    {".mp3", "-c:a libmp3lame -id3v2_version 3", "TBPM", "cover.jpg", false, "98"},
    {".m4a", "-c:a aac", "tmpo", "cover.png", false, "98"},
    {".flac", "-c:a flac", "BPM", "cover.jpg", false, "98"},
    {".ogg", "-c:a libvorbis", "BPM", "cover.png", true, "98"},
    {".opus", "-c:a libopus", "BPM", "cover.jpg", true, "98"},
    {".wav", "-c:a pcm_s16le", nullptr, "cover.png", true, ""},
};

TEST_F(MediaTest, EveryFormatGivesItsTagsLengthAndCover) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.ext);
        const fs::path audio = m_dir / (std::string("night drive") + c.ext);
        std::vector<std::pair<std::string, std::string>> tags = {
            {"title", "Night | Drive"}, {"artist", "Ann & \"Bo\" <Duo>"}, {"genre", "Synthwave"}};
        if (c.bpmKey)
            tags.push_back({c.bpmKey, "98"});
        Encode(audio, 61.6, c.codec, tags, c.coverByTagLib ? fs::path() : m_dir / c.cover);
        if (c.coverByTagLib)
            EmbedWithTagLib(audio, m_dir / c.cover,
                            fs::path(c.cover).extension() == ".png" ? "image/png" : "image/jpeg");

        LvxTrackFile info;
        CString error;
        ASSERT_TRUE(LvxReadTrackFile(W(audio), info, error)) << error.ToUtf8();
        EXPECT_EQ(info.title.ToUtf8(), "Night / Drive"); // the field separator never reaches a field
        EXPECT_EQ(info.artist.ToUtf8(), "Ann & \"Bo\" <Duo>");
        EXPECT_EQ(info.genre.ToUtf8(), "Synthwave");
        EXPECT_EQ(info.bpm.ToUtf8(), c.bpm);
        EXPECT_EQ(info.duration.ToUtf8(), "1:02");
        EXPECT_EQ(info.coverExtension.ToUtf8(), fs::path(c.cover).extension().string());
        EXPECT_EQ(info.cover, ReadBytes(m_dir / c.cover)) << "the embedded picture, byte for byte";
    }
}

TEST_F(MediaTest, AFileWithoutTagsHasItsLengthAndItsNameAsTitle) {
    const fs::path audio = m_dir / "quiet take.flac";
    Encode(audio, 7.4, "-c:a flac", {});
    LvxTrackFile info;
    CString error;
    ASSERT_TRUE(LvxReadTrackFile(W(audio), info, error)) << error.ToUtf8();
    EXPECT_EQ(info.title.ToUtf8(), "quiet take");
    EXPECT_EQ(info.duration.ToUtf8(), "0:07");
    EXPECT_TRUE(info.artist.IsEmpty());
    EXPECT_TRUE(info.genre.IsEmpty());
    EXPECT_TRUE(info.bpm.IsEmpty());
    EXPECT_TRUE(info.cover.empty());

    // A file name with the separator in it becomes a title without it.
    const fs::path odd = m_dir / "a|b.wav";
    Encode(odd, 2, "-c:a pcm_s16le", {});
    ASSERT_TRUE(LvxReadTrackFile(W(odd), info, error)) << error.ToUtf8();
    EXPECT_EQ(info.title.ToUtf8(), "a/b");
}

TEST_F(MediaTest, DamagedAndNonAudioFilesAreRefusedWithAMessage) {
    const fs::path flac = m_dir / "whole.flac";
    Encode(flac, 3, "-c:a flac", {{"title", "Whole"}});
    const auto whole = ReadBytes(flac);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"letter.mp3", "Dear Ann,\nthis is no music at all.\n"},
        {"empty.ogg", ""},
        {"cut.flac", std::string(whole.begin(), whole.begin() + 30)},
        {"noise.m4a", std::string(4096, '\x5a')},
        {"notes.txt", "just text"},
        {"header-only.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_dir / c.name, c.bytes);
        LvxTrackFile info;
        info.title = u"untouched";
        CString error;
        EXPECT_FALSE(LvxReadTrackFile(W(m_dir / c.name), info, error));
        EXPECT_NE(error.ToUtf8().find(c.name), std::string::npos) << error.ToUtf8();
        EXPECT_EQ(info.title.ToUtf8(), "untouched");
    }
    LvxTrackFile info;
    CString error;
    EXPECT_FALSE(LvxReadTrackFile(W(m_dir / "missing.mp3"), info, error));
    EXPECT_NE(error.ToUtf8().find("No such file"), std::string::npos) << error.ToUtf8();
    EXPECT_FALSE(LvxReadTrackFile(W(m_dir), info, error));
}

TEST_F(MediaTest, ACoverIsWrittenBesideTheAudioAndNeverReplacesAnotherFile) {
    const fs::path audio = m_dir / "song.mp3";
    Encode(audio, 2, "-c:a libmp3lame", {{"title", "Song"}}, m_dir / "cover.jpg");
    LvxTrackFile info;
    CString error, written;
    ASSERT_TRUE(LvxReadTrackFile(W(audio), info, error)) << error.ToUtf8();

    // Free name: the audio's own, with the picture's extension.
    ASSERT_TRUE(LvxWriteCover(W(audio), CString(), info, written, error)) << error.ToUtf8();
    EXPECT_EQ(written.ToUtf8(), (m_dir / "song.jpg").string());
    EXPECT_EQ(ReadBytes(m_dir / "song.jpg"), info.cover);

    // The same picture again: the file already there is used, nothing new.
    ASSERT_TRUE(LvxWriteCover(W(audio), CString(), info, written, error));
    EXPECT_EQ(written.ToUtf8(), (m_dir / "song.jpg").string());
    EXPECT_FALSE(fs::exists(m_dir / "song-2.jpg"));

    // A different file of that name stays as it was; the cover takes the next name.
    WriteBytes(m_dir / "song.jpg", "the user's own picture");
    ASSERT_TRUE(LvxWriteCover(W(audio), CString(), info, written, error));
    EXPECT_EQ(written.ToUtf8(), (m_dir / "song-2.jpg").string());
    EXPECT_EQ(ReadBytes(m_dir / "song.jpg"),
              std::vector<unsigned char>({'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's', ' ',
                                          'o', 'w', 'n', ' ', 'p', 'i', 'c', 't', 'u',  'r', 'e'}));
    EXPECT_EQ(ReadBytes(m_dir / "song-2.jpg"), info.cover);

    // A link in the cover's place is not written through.
    fs::remove(m_dir / "song-2.jpg");
    WriteBytes(m_dir / "target", "keep");
    fs::create_symlink(m_dir / "target", m_dir / "song-2.jpg");
    ASSERT_TRUE(LvxWriteCover(W(audio), CString(), info, written, error));
    EXPECT_EQ(written.ToUtf8(), (m_dir / "song-3.jpg").string());
    EXPECT_EQ(ReadBytes(m_dir / "target").size(), 4u);

    // Into a folder of the user's choice.
    fs::create_directory(m_dir / "covers");
    ASSERT_TRUE(LvxWriteCover(W(audio), W(m_dir / "covers"), info, written, error));
    EXPECT_EQ(written.ToUtf8(), (m_dir / "covers" / "song.jpg").string());

    // A folder that cannot take it: a message, no path.
    written = u"";
    EXPECT_FALSE(LvxWriteCover(W(audio), W(m_dir / "no such folder"), info, written, error));
    EXPECT_TRUE(written.IsEmpty());
    EXPECT_NE(error.ToUtf8().find("no such folder"), std::string::npos) << error.ToUtf8();
}

TEST_F(MediaTest, GlowComesFromTheCoversTwoDominantColours) {
    EXPECT_EQ(LvxGlowFromImageFile(W(m_dir / "cover.png")).ToUtf8(),
              "rgba(224,64,32,.42), rgba(16,64,192,.18)");
    // The dominant colour is the larger area, whichever side it is on.
    TwoColourCover(m_dir / "swapped.png", "#1040c0", "#e04020");
    EXPECT_EQ(LvxGlowFromImageFile(W(m_dir / "swapped.png")).ToUtf8(),
              "rgba(16,64,192,.42), rgba(224,64,32,.18)");

    // JPEG shifts flat colours a little.
    COLORREF a = 0, b = 0;
    ASSERT_TRUE(LvxDominantColors(ReadBytes(m_dir / "cover.jpg"), a, b));
    auto near = [](COLORREF c, int r, int g, int bl) {
        return std::abs(GetRValue(c) - r) <= 8 && std::abs(GetGValue(c) - g) <= 8 &&
               std::abs(GetBValue(c) - bl) <= 8;
    };
    EXPECT_TRUE(near(a, 0xe0, 0x40, 0x20)) << std::hex << a;
    EXPECT_TRUE(near(b, 0x10, 0x40, 0xc0)) << std::hex << b;

    // One colour: both halves of the glow in it.
    Shell("convert -size 20x20 xc:'#30a060' " + ShellQuote((m_dir / "flat.png").string()));
    EXPECT_EQ(LvxGlowFromImageFile(W(m_dir / "flat.png")).ToUtf8(),
              "rgba(48,160,96,.42), rgba(48,160,96,.18)");

    WriteBytes(m_dir / "broken.png", "\x89PNG\r\n\x1a\n broken");
    EXPECT_TRUE(LvxGlowFromImageFile(W(m_dir / "broken.png")).IsEmpty());
    EXPECT_TRUE(LvxGlowFromImageFile(W(m_dir / "missing.png")).IsEmpty());
    EXPECT_TRUE(LvxGlowFromImageFile(u"/dev/zero").IsEmpty()); // chosen as an image, read without end
}

TEST_F(MediaTest, OnlyJpegAndPngCoversOfACoversSizeAreDecoded) {
    TwoColourCover(m_dir / "cover.gif", "#e04020", "#1040c0");
    EXPECT_TRUE(LvxGlowFromImageFile(W(m_dir / "cover.gif")).IsEmpty());

    // A few header bytes can claim a picture of gigabytes; a damaged cover
    // would be decoded in full. Here a real JPEG says it is 10000 x 10000.
    std::vector<unsigned char> jpeg = ReadBytes(m_dir / "cover.jpg");
    size_t sof = 2;
    while (sof + 9 < jpeg.size() && !(jpeg[sof] == 0xFF && (jpeg[sof + 1] == 0xC0 || jpeg[sof + 1] == 0xC2)))
        ++sof;
    ASSERT_LT(sof + 9, jpeg.size()) << "no frame header in the JPEG";
    COLORREF a = 0, b = 0;
    ASSERT_TRUE(LvxDominantColors(jpeg, a, b));
    for (size_t i : {sof + 5, sof + 7}) {
        jpeg[i] = 10000 >> 8;
        jpeg[i + 1] = 10000 & 0xFF;
    }
    EXPECT_FALSE(LvxDominantColors(jpeg, a, b));
}

// Decoding is bounded by what a cover can cost: a progressive JPEG whose scan
// is repeated is not decoded (each scan passes over the whole picture), nor
// is one whose size and scans together exceed the budget, while the usual
// progressive cover still is.
TEST_F(MediaTest, ACoverThatWouldTakeTooLongToDecodeIsRefused) {
    struct Case {
        const char* what;
        int repeats;
        int claimedSide; // 0: the picture's own size
        bool decoded;
    } const cases[] = {
        {"a plain progressive cover", 0, 0, true},
        {"a few scans repeated", 20, 0, true},
        {"one scan repeated 300 times", 300, 0, false},
        {"a dozen scans claimed by a picture of 7900 x 7900", 3, 7900, false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> jpeg = RepeatedScanJpeg(m_dir, c.repeats);
        ASSERT_FALSE(jpeg.empty()) << c.what;
        if (c.claimedSide)
            for (size_t i = 2; i + 9 < jpeg.size(); ++i)
                if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
                    for (size_t at : {i + 5, i + 7}) {
                        jpeg[at] = (unsigned char)(c.claimedSide >> 8);
                        jpeg[at + 1] = (unsigned char)(c.claimedSide & 0xFF);
                    }
                    break;
                }
        COLORREF a = 0, b = 0;
        EXPECT_EQ(LvxDominantColors(jpeg, a, b), c.decoded) << c.what;
        EXPECT_EQ(LvxCoverDecodeRefusal(jpeg).IsEmpty(), c.decoded) << c.what;
        if (c.decoded) {
            EXPECT_EQ(a, RGB(0xe0, 0x40, 0x20)) << c.what;
        }
    }
}

// The track keeps its tags and length; only the cover is left out, with a
// message that says why.
TEST_F(MediaTest, AnEmbeddedCoverTooCostlyToDecodeIsLeftOutWithAWarning) {
    const std::vector<unsigned char> jpeg = RepeatedScanJpeg(m_dir, 300);
    ASSERT_FALSE(jpeg.empty());
    WriteBytes(m_dir / "costly.jpg", std::string(jpeg.begin(), jpeg.end()));
    Encode(m_dir / "song.mp3", 1.5, "-c:a libmp3lame -id3v2_version 3", {{"title", "Costly"}},
           m_dir / "costly.jpg");
    LvxTrackFile info;
    CString error;
    ASSERT_TRUE(LvxReadTrackFile(W(m_dir / "song.mp3"), info, error)) << error.ToUtf8();
    EXPECT_EQ(info.title, CString(u"Costly"));
    EXPECT_TRUE(info.cover.empty());
    EXPECT_TRUE(info.coverExtension.IsEmpty());
    const std::string warning = info.coverWarning.ToUtf8();
    EXPECT_NE(warning.find("song.mp3 is not used: it is "), std::string::npos) << warning;
    EXPECT_NE(warning.find(" scans of 50 x 30 pixels"), std::string::npos) << warning;
}

// What is read to find an MP3's first frame is bounded: a file of zeros (sparse,
// so the test writes nothing) is refused without reading it through, and
// megabytes of anything before the first frame make no MP3.
TEST_F(MediaTest, AnMp3IsSearchedForItsFirstFrameOnlyNearItsStart) {
    Encode(m_dir / "tone.mp3", 1.5, "-c:a libmp3lame -id3v2_version 3", {{"title", "Tone"}},
           m_dir / "cover.jpg");
    const std::vector<unsigned char> tone = ReadBytes(m_dir / "tone.mp3");
    // The last frames of the tone, without its tag, stand after zeros.
    const std::string frames(tone.end() - 4096, tone.end());
    struct Case {
        const char* what;
        std::string start;     // the bytes written
        long long sparseZeros; // then this many zeros, not written
        bool accepted;
    } const cases[] = {
        {"the MP3 as encoded", std::string(tone.begin(), tone.end()), 0, true},
        {"followed by 64 MiB of zeros", std::string(tone.begin(), tone.end()), 64ll << 20, true},
        {"64 KiB of zeros before the first frame", std::string(64 << 10, '\0') + frames, 0, true},
        {"8 MiB of zeros before the first frame", std::string(8 << 20, '\0') + frames, 0, false},
        {"64 MiB of zeros only", "", 64ll << 20, false},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / "case.mp3";
        WriteBytes(file, c.start);
        fs::resize_file(file, c.start.size() + size_t(c.sparseZeros));
        LvxTrackFile info;
        CString error;
        EXPECT_EQ(LvxReadTrackFile(W(file), info, error), c.accepted) << c.what << ": " << error.ToUtf8();
        if (!c.accepted) {
            EXPECT_NE(error.ToUtf8().find(
                          "it is damaged or not an MP3 file (no MPEG audio starts within the first MiB"),
                      std::string::npos)
                << c.what << ": " << error.ToUtf8();
        }
    }
}

TEST(MediaFieldText, KeepsTheRecordsSeparatorAndLineBreaksOut) {
    const struct {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"  Left | Right  ", "Left / Right"},
        {u"two\r\nlines", "two  lines"},
        {u"tab\there", "tab here"},
        {u"|||", "///"},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LvxTrackFieldText(c.in).ToUtf8(), c.out);
}

} // namespace
