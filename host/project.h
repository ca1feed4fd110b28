// The host's project file (.lvxp): the players of a page with their
// identifiers, bounds and object records, and the breakpoint being designed.
#pragma once
#include "host/session.h"

struct ProjectPlayer {
    std::string id;
    RECT bounds{0, 0, 0, 0};
    std::vector<BYTE> record; // the element's Serialize output
    bool evenLoudness = true; // the page plays its tracks at their measured gains
};

struct Project {
    int breakpoint = -1;
    std::vector<ProjectPlayer> players;

    ProjectPlayer* Find(const std::string& id);
    // The next free identifier of the form lumivoxN.
    std::string NextId() const;
};

// File layout: "LVXP", format version (int), breakpoint (int), player count,
// then per player: identifier (string), left, top, right, bottom (ints),
// record length (DWORD) and the record bytes. Lengths frame every record, so
// a damaged one is found before any player is touched. Format 2 adds, after
// each record, the player's page settings (int: bit 0 set when even loudness
// is off); a project that needs none is still written as format 1, so hosts
// that read only format 1 keep opening it.
constexpr int kProjectFormatVersion = 2;

// Reads the whole file; throws HostError naming the file and what is wrong
// (not a project, newer version, truncated, a record that does not load).
// The caller's project is only replaced when everything loaded.
Project LoadProject(const std::string& path, const ElementModule* verifyWith = nullptr);
std::vector<BYTE> EncodeProject(const Project& p);
Project DecodeProject(const std::vector<BYTE>& bytes, const std::string& what);
// Writes a temporary file and renames it over the old one.
void SaveProject(const std::string& path, const Project& p);
