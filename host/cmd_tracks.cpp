// add-tracks: audio files become tracks of a player, each with its own tags,
// length, cover and glow, in the order given.
#include "host/project.h"
#include "host/session.h"
#include "host/tracks.h"
#include <cstdio>

namespace {
OptionRegistration optCovers(
    {"--covers", "DIR",
     "add-tracks writes embedded covers into DIR (default: NAME-covers beside the project or record NAME)"});

int RunAddTracks(HostContext& ctx) {
    const Options& o = ctx.options;
    if (o.args.empty())
        throw UsageError("add-tracks needs one or more audio FILEs");
    if (o.Has("--record") == o.Has("--project"))
        throw UsageError("add-tracks needs --record FILE or --project FILE (with --player ID), not both");
    // The target is checked before any file is read, so that a wrong target
    // leaves no cover files behind.
    std::string target;
    std::vector<BYTE> record;
    Project project;
    ProjectPlayer* player = nullptr;
    if (o.Has("--record")) {
        target = o.Get("--record");
        record = ReadWholeFile(target);
        LoadRecordBytes(*ctx.module.Create(), record, target);
    } else {
        target = o.Get("--project");
        project = LoadProject(target, &ctx.module);
        player = &ProjectPlayerFor(project, o);
        record = player->record;
        target += " (player " + player->id + ")";
    }
    std::vector<CString> tracks;
    std::vector<std::string> warnings;
    TrackReading how;
    // Beside the project or record, never in the music's own folders.
    how.coverFolder = o.Has("--covers")
                          ? o.Get("--covers")
                          : CoversFolderFor(o.Get(o.Has("--record") ? "--record" : "--project"));
    how.createFolder = !o.Has("--covers");
    how.warnings = &warnings;
    const TerminalProgress line("Measuring loudness");
    how.progress = line.Report();
    try {
        tracks = TrackRecordsFromFiles(o.args, how);
    } catch (const CoverWriteError& e) {
        throw HostError(std::string(e.what()) + " Give --covers DIR for a folder that takes the covers.");
    }
    for (const std::string& w : warnings)
        std::fprintf(stderr, "lumivox-host: warning: %s\n", TerminalText(w).c_str());
    record = AddTracksToRecord(record, tracks, SampleTracks(ctx.module));
    LoadRecordBytes(*ctx.module.Create(), record, target);
    if (player) {
        player->record = record;
        SaveProject(o.Get("--project"), project);
    } else {
        WriteFileAtomically(o.Get("--record"), record);
    }
    for (const CString& t : tracks) {
        CString title, duration, loudness;
        AfxExtractSubString(title, t, 1, u'|');
        AfxExtractSubString(duration, t, 7, u'|');
        AfxExtractSubString(loudness, t, 8, u'|');
        std::printf("  %6s  %-30s  %s\n", TerminalText(Narrow(duration)).c_str(),
                    TerminalText(Narrow(title)).c_str(),
                    loudness.IsEmpty() ? "not measured" : TerminalText(Narrow(loudness)).c_str());
    }
    std::printf("%s: added %zu track(s)\n", TerminalText(target).c_str(), tracks.size());
    return 0;
}

CommandRegistration
    cmdAddTracks({"add-tracks", "add-tracks FILE... --record R | --project P --player ID",
                  "add audio files as tracks, with their tags, covers and glow",
                  "Reads each audio file (MP3, M4A/AAC, Ogg Vorbis or Opus, FLAC, WAV) and appends it\n"
                  "to the player's track list in the order given (a new player's sample tracks make\n"
                  "way for the first ones added): title, artist, genre and BPM from\n"
                  "its tags (the file name when it has no title), its length as m:ss, and its\n"
                  "embedded cover, written into a folder beside the project or record (site.lvxp keeps\n"
                  "them in site-covers/; --covers DIR names another; never over a different file and\n"
                  "never into the music's own folder) with the track's glow taken from the cover's\n"
                  "colours. A damaged\n"
                  "or non-audio file is refused and the track list is left as it was.\n"
                  "Each file is then decoded and its loudness measured (EBU R 128), on all cores,\n"
                  "for the gain that plays every track at -18 LUFS with its true peak at most\n"
                  "-1 dBTP, and the same decode gives the waveform the progress slider draws; a file\n"
                  "that cannot be measured is added with a warning and plays at its own level.\n\n"
                  "Example:\n  lumivox-host add-tracks ~/Music/*.flac --project site.lvxp --player lumivox1",
                  RunAddTracks});
} // namespace
