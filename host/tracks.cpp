/*
 * Turns audio files into track records, strings of "|"-separated fields, and puts such records
 * into an element's track list. TrackRecordsFromFiles works in passes: it checks the cover folder,
 * reads every file, measures them together, and only then writes covers and joins the fields. The
 * passes share one order, so index i means the same file in each. RecordTracks and
 * AddTracksToRecord unpack the element record into items and use the one that holds the track
 * list.
 */
#include "host/tracks.h"
#include "host/record_items.h"
#include "platform/media/loudness.h"
#include "platform/media/media.h"
#include "platform/media/peaks.h"
#include <algorithm>
#include <filesystem>

namespace {
// A "|" would split the stored record into other fields; a path cannot be
// changed into another one, so such a file is refused.
void CheckNoSeparator(const std::string& path, const std::string& what) {
    if (path.find('|') != std::string::npos)
        throw HostError(what + " " + path +
                        " holds \"|\", which separates the fields of a track: rename it first");
}
} // namespace

std::string CoversFolderFor(const std::string& projectFile) {
    // Only the last extension goes: "/w/live.v2.lvxp" gives "/w/live.v2-covers". A relative path
    // is resolved against the working folder of the moment.
    const std::filesystem::path p = std::filesystem::absolute(projectFile).lexically_normal();
    return (p.parent_path() / (p.stem().string() + "-covers")).string();
}

std::vector<CString> TrackRecordsFromFiles(const std::vector<std::string>& files, const TrackReading& how) {
    const std::string& coverFolder = how.coverFolder;
    const std::string folder =
        coverFolder.empty() ? "" : std::filesystem::absolute(coverFolder).lexically_normal().string();
    if (!folder.empty()) {
        CheckNoSeparator(folder, "the cover folder");
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone counts as present
        // and has to pass the directory check instead of being taken for a folder still to be
        // made.
        const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(folder, ec));
        if (!(how.createFolder && missing) && !LvxIsDirectory(Wide(folder)))
            throw HostError("the cover folder " + folder + " is not a folder");
    }
    struct Read {
        CString path;
        LvxTrackFile info;
    };
    const auto stopIfCancelled = [&] {
        if (how.cancelled && how.cancelled())
            throw WorkCancelled();
    };
    std::vector<Read> read;
    for (const std::string& file : files) {
        stopIfCancelled();
        // Stored absolute: publishing copies the file long after this
        // command's working folder is forgotten.
        const std::string path = std::filesystem::absolute(file).lexically_normal().string();
        CheckNoSeparator(path, "the audio file");
        Read r{Wide(path), {}};
        CString error;
        if (!LvxReadTrackFile(r.path, r.info, error))
            throw HostError(Narrow(error));
        if (how.warnings && !r.info.coverWarning.IsEmpty())
            how.warnings->push_back(Narrow(r.info.coverWarning));
        read.push_back(std::move(r));
    }
    std::vector<CString> paths;
    for (const Read& r : read)
        paths.push_back(r.path);
    const std::vector<LvxLoudnessResult> loudness =
        LvxMeasureLoudnessAll(paths, how.progress, 0, {}, how.cancelled);
    // The last point where a cancel counts: from here on the folder and covers are written without
    // asking again.
    stopIfCancelled();
    // Without any embedded cover no folder is made, so none is left behind empty.
    if (how.createFolder && !folder.empty() &&
        std::any_of(read.begin(), read.end(), [](const Read& r) { return !r.info.cover.empty(); })) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            throw CoverWriteError("cannot create the cover folder " + folder + ": " + ec.message() + ".");
    }
    std::vector<CString> records;
    for (size_t i = 0; i < read.size(); ++i) {
        const Read& r = read[i];
        CString cover, glow;
        if (!r.info.cover.empty()) {
            CString error;
            if (!LvxWriteCover(r.path, Wide(folder), r.info, cover, error))
                throw CoverWriteError(Narrow(error));
            glow = LvxGlowFromImage(r.info.cover);
        }
        // An empty field still gets its "|", because fields are known by position: a file with
        // only the title A gives "/m/a.mp3|A||||||".
        CString record = r.path;
        for (const CString* field :
             std::initializer_list<const CString*>{&r.info.title, &r.info.artist, &cover, &glow,
                                                   &r.info.genre, &r.info.bpm, &r.info.duration}) {
            record += u'|';
            record += *field;
        }
        if (loudness[i].measured) {
            record += u'|';
            record += LvxLoudnessFieldText(loudness[i].loudness);
            // Peaks are added only behind a loudness field; on their own they would land in its
            // position.
            if (!loudness[i].peaks.empty()) {
                record += u'|';
                record += LvxPeaksFieldText(loudness[i].peaks);
            }
        } else if (how.warnings) {
            how.warnings->push_back(Narrow(loudness[i].error) + " It plays at its own level.");
        }
        records.push_back(record);
    }
    return records;
}

std::vector<CString> RecordTracks(const std::vector<BYTE>& record) {
    const std::vector<RecordItem> items = ReadRecordItems(record);
    // kRecordTracksItem counts from one, the vector from zero.
    const CStringArray& list = items[kRecordTracksItem - 1].list;
    std::vector<CString> out;
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(list[i]);
    return out;
}

std::vector<CString> SampleTracks(const ElementModule& module) {
    // Reading the samples back out of a stored new element gives them the same form as any
    // record's list, which the comparison in AddTracksToRecord relies on.
    return RecordTracks(StoreRecordBytes(*module.Create()));
}

std::vector<BYTE> AddTracksToRecord(const std::vector<BYTE>& record, const std::vector<CString>& tracks,
                                    const std::vector<CString>& samples) {
    std::vector<RecordItem> items = ReadRecordItems(record);
    CStringArray& list = items[kRecordTracksItem - 1].list;
    // Count, order and text must all match. With samples {A, B}, adding C to {A, B} leaves {C},
    // but adding it to {A} gives {A, C}. Adding nothing keeps the samples.
    if (!tracks.empty() && RecordTracks(record) == samples)
        list.RemoveAll();
    for (const CString& t : tracks)
        list.Add(t);
    return WriteRecordItems(items);
}
