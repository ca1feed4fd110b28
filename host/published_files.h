// What a publish must have put on disk, read back from the page itself: every
// local address a player's markup and head text link, and the file that must
// now be there. The element's CopyFiles reports nothing, so the host looks.
#pragma once
#include "host/extension_interface.h"
#include "host/module.h"
#include <map>
#include <string>
#include <vector>

// A publish that wrote the page but not every file it links. The message lists
// each file that did not land, one a line.
struct PublishIncomplete : HostError {
    PublishIncomplete(const std::string& page, const std::vector<std::string>& failures);
    std::string page;
    std::vector<std::string> failures;
};

// Where the players' media files go and how the page addresses them: the
// site's root folder (empty: the published folder) and the prefix in front of
// media addresses (SetRootFolder, SetSharedFolder).
struct MediaFolders {
    std::string root;
    std::string shared;
};

class PublishedFiles {
  public:
    // Reads what each element links, before CopyFiles, and remembers the state
    // of every target so that a copy that failed is told from one that landed.
    void Expect(IBrixelElement& element, const std::string& dir, const MediaFolders& media);
    // A file the host writes itself (a font), told before it is written: it is
    // checked like the others and must hold size bytes (-1: not known).
    void ExpectWritten(const std::string& base, const std::string& relative, long long size);
    // After CopyFiles: one line per linked file that is missing, stale,
    // incomplete or reached through a link.
    std::vector<std::string> Check() const;
    // The source that CopyFiles is to copy onto path, or empty.
    std::string SourceCopiedOnto(const std::string& path) const;
    // Sources that are not regular files: left off the page, not failures.
    const std::vector<std::string>& Warnings() const { return m_warnings; }

  private:
    struct Target {
        std::string base;    // the folder the host named; links below it are refused
        std::string source;  // empty for a runtime file
        std::string shown;   // the address as the page writes it
        long long size = -1; // what a file the host writes itself must hold
        bool existed = false;
        long long device = 0, inode = 0, changed = 0;
    };
    void Add(const std::string& base, const std::string& relative, const std::string& source,
             const std::string& shown);
    std::map<std::string, Target> m_targets;
    std::vector<std::string> m_warnings, m_conflicts;
};
