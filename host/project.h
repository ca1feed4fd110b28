// The host's project file (.lvxp): a site of pages, each with its file name,
// title, an HTML fragment of the designer's and its players (identifiers,
// bounds and object records), and the breakpoint being designed.
#pragma once
#include "host/record_files.h"

struct ProjectPlayer {
    std::string id;
    RECT bounds{0, 0, 0, 0};
    std::vector<BYTE> record; // the element's Serialize output
    bool evenLoudness = true; // the page plays its tracks at their measured gains
};

struct ProjectPage {
    std::string name = "index.html"; // the file it is published as
    std::string title = "Lumivox player";
    // An HTML fragment file the designer names, placed in the page's main
    // landmark; relative to the project file's folder. Empty: none.
    std::string content;
    std::vector<ProjectPlayer> players;

    ProjectPlayer* Find(const std::string& id);
    // The next free identifier of the form lumivoxN.
    std::string NextId() const;
};

struct Project {
    int breakpoint = -1;
    // Never empty: the first page is the site's home page.
    std::vector<ProjectPage> pages{ProjectPage{}};

    ProjectPage* Page(const std::string& name);
    // The player of that identifier on the first page that has one.
    ProjectPlayer* Find(const std::string& id);
};

// A page's file name: lower-case letters, digits, '-' and '_', then ".html",
// 64 characters at most, so that it is the same file on every system and a
// link the host writes needs no escaping. NAME without ".html" gets it.
bool IsValidPageName(const std::string& name);
std::string PageFileName(std::string name);

// File layout: "LVXP", format version (int), breakpoint (int), page count,
// then per page: name, title, content (strings), player count, then per player:
// identifier (string), left, top, right, bottom (ints), record length (DWORD)
// and the record bytes. Lengths frame every record, so a damaged one is found
// before any player is touched. Format 1 has no page fields and one page;
// format 3 adds, after each record, the player's page settings (int: bit 0
// set when even loudness is off), and is written only when a player has
// one, so that a project without them stays format 2.
constexpr int kProjectFormatVersion = 3;

// Reads the whole file; throws HostError naming the file and what is wrong
// (not a project, newer version, truncated, a record that does not load).
// The caller's project is only replaced when everything loaded.
Project LoadProject(const std::string& path, const ElementModule* verifyWith = nullptr);
std::vector<BYTE> EncodeProject(const Project& p);
Project DecodeProject(const std::vector<BYTE>& bytes, const std::string& what);
// Writes a temporary file and renames it over the old one.
void SaveProject(const std::string& path, const Project& p);
// The page's fragment file as publishing reads it: relative to the project's folder.
std::string PageContentPath(const std::string& projectPath, const ProjectPage& page);
struct SitePage;
// The page as publishing takes it (page.h): its file, title and fragment, read
// from the fragment file; the caller adds the players.
SitePage SitePageOf(const std::string& projectPath, const ProjectPage& page);
