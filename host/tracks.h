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
// written. Embedded covers go into coverFolder (CoverWriteError when that
// fails), which createFolder makes when a cover needs it; an empty folder
// puts them beside their audio file.
std::vector<CString> TrackRecordsFromFiles(const std::vector<std::string>& files,
                                           const std::string& coverFolder = "", bool createFolder = false);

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
