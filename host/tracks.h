// Tracks made from audio files, for add-tracks and for files dropped onto a
// player in the studio: each file's tags, length, embedded cover and glow,
// and its loudness with the gain that evens it out.
#pragma once
#include "host/session.h"
#include <functional>

// A cover that its folder cannot take; what else to do is the caller's to say.
struct CoverWriteError : HostError {
    using HostError::HostError;
};

// One track record per file, in the order given. Every file is read before
// anything is written; the first file refused (missing, damaged, no audio,
// a "|" in its path) throws HostError naming it, and then nothing has been
// written. Embedded covers go beside their audio file, or into coverFolder
// (CoverWriteError when that fails). A cover left out (too costly to decode)
// is a line in warnings, when given.
//
// Every file is then decoded and measured, in parallel, and its track gets
// the loudness field after the eight of old; a file that cannot be measured
// is still added, without it (it plays as before), and why goes into
// warnings. progress, when given, hears (done, total) as files are measured,
// one call at a time but from the measuring threads.
struct TrackReading {
    std::string coverFolder;
    std::vector<std::string>* warnings = nullptr;
    std::function<void(size_t, size_t)> progress;
};
std::vector<CString> TrackRecordsFromFiles(const std::vector<std::string>& files,
                                           const TrackReading& how = {});

// The element record with the tracks appended to its track list; the rest
// of the record stays byte for byte.
std::vector<BYTE> AppendTracks(const std::vector<BYTE>& record, const std::vector<CString>& tracks);
