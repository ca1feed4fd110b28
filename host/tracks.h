// Tracks made from audio files, for add-tracks and for files dropped onto a
// player in the studio: each file's tags, length, embedded cover and glow.
#pragma once
#include "host/session.h"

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
std::vector<CString> TrackRecordsFromFiles(const std::vector<std::string>& files,
                                           const std::string& coverFolder = "",
                                           std::vector<std::string>* warnings = nullptr);

// The element record with the tracks appended to its track list; the rest
// of the record stays byte for byte.
std::vector<BYTE> AppendTracks(const std::vector<BYTE>& record, const std::vector<CString>& tracks);
