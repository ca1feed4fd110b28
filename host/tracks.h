// Tracks made from audio files, for add-tracks and for files dropped onto a
// player in the studio: each file's tags, length, embedded cover and glow,
// and its loudness with the gain that evens it out.
#pragma once
#include "host/record_files.h"
#include <functional>

// A cover that its folder cannot take; what else to do is the caller's to say.
struct CoverWriteError : HostError {
    using HostError::HostError;
};

// One track record per file, in the order given. Every file is read before
// anything is written; the first file refused (missing, damaged, no audio,
// a "|" in its path) throws HostError naming it, and then nothing has been
// written. Embedded covers go into coverFolder (CoverWriteError when that
// fails), which createFolder makes when a cover needs it; an empty folder
// puts them beside their audio file. A cover left out (too costly to decode)
// is a line in warnings, when given.
//
// Every file is then decoded and measured, in parallel, and its track gets
// the loudness field after the eight of old, then its waveform; a file that
// cannot be measured is still added, without them (it plays as before), and why goes into
// warnings. progress, when given, hears (done, total) as files are measured,
// one call at a time but from the measuring threads. cancelled, when given, is
// asked between files: true stops the reading with WorkCancelled before any
// cover is written.
struct TrackReading {
    std::string coverFolder;
    bool createFolder = false;
    std::vector<std::string>* warnings = nullptr;
    std::function<void(size_t, size_t)> progress;
    std::function<bool()> cancelled;
};
std::vector<CString> TrackRecordsFromFiles(const std::vector<std::string>& files,
                                           const TrackReading& how = {});

// Where the covers of a project's tracks are kept unless told otherwise: a
// folder beside the project file named after it ("site.lvxp" keeps them in
// "site-covers"), never the folders the music came from.
std::string CoversFolderFor(const std::string& projectFile);

// The track list of an element record.
std::vector<CString> RecordTracks(const std::vector<BYTE>& record);
// The track list a new element starts with: sample tracks on a web server
// that is not the designer's, placeholders for their own.
std::vector<CString> SampleTracks(const ElementModule& module);

// The element record with the tracks added to its track list: they take the
// place of a list that is still exactly the samples, else they are appended.
// The rest of the record stays byte for byte.
std::vector<BYTE> AddTracksToRecord(const std::vector<BYTE>& record, const std::vector<CString>& tracks,
                                    const std::vector<CString>& samples);
