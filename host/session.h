// What every command shares: an element made ready from the common options
// (record, breakpoint, folders, identifier) and the record file operations.
#pragma once
#include "host/cli.h"
#include "host/page.h"
#include "host/record_files.h"
#include <functional>

// Creates an element and applies, in this order: the record (--record, or the
// --player of --project with its bounds), the breakpoint (--breakpoint, else
// the project's), the identifier (--id, else --player), the root, shared and
// publish folders (--root, --shared, --folder EXT=DIR).
ElementModule::Element PrepareElement(HostContext& ctx);

// The element identifier that replaces "$ID$" (--id, else --player, default "lumivox1").
std::string ElementId(const Options& o);

// The publish folder table from --folder EXT=DIR options, as entries
// "ext|dir/". Empty when none is given.
std::vector<std::string> PublishFolderEntries(const Options& o);

// The --root and --shared options as the players were given them.
MediaFolders MediaFoldersOf(const Options& o);
// A progress line on stderr ("\rDOING: 3 of 12"), cleared when the work is
// done, only where someone watches it: on a terminal. Anywhere else (a pipe, a
// log) nothing, and Report is empty. A line still standing when this ends (the
// work stopped early) is cleared, so that the error starts a line of its own.
class TerminalProgress {
  public:
    explicit TerminalProgress(std::string doing);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    const std::function<void(size_t done, size_t total)>& Report() const { return m_report; }

  private:
    std::string m_doing;
    bool m_standing = false;
    std::function<void(size_t, size_t)> m_report;
};

// PublishPage at the page's breakpoints, printing each warning to stderr, also
// when the publish turns out incomplete. --replace lets it replace a page
// that is not its own; without it such a page stops it with HostError.
std::string PublishWithWarnings(const std::vector<PagePlayer>& players,
                                const std::vector<std::string>& folderTable, const std::string& outDir,
                                const PageContent& content, const MediaFolders& media);

// PublishSite, printing each warning to stderr as PublishWithWarnings does.
std::vector<std::string> PublishSiteWithWarnings(const std::vector<SitePage>& pages,
                                                 const std::vector<std::string>& folderTable,
                                                 const std::string& outDir, const PageContent& base,
                                                 const MediaFolders& media);
// What the published pages' runtime may do (PageContent::site): both, less
// what --no-page-swap and --no-resume turn off.
std::string SiteSwitches(const Options& o);

struct Project;
struct ProjectPage;
struct ProjectPlayer;
// The page that --page names (with or without ".html"), else the first one.
ProjectPage& ProjectPageFor(Project& p, const Options& o);
// The player that --player names in the project (on --page, else the first
// page that has it), or the only player of that page.
ProjectPlayer& ProjectPlayerFor(Project& p, const Options& o);
// Writes the element's record back where it came from: the --project player
// or the --record file.
void StoreElementBack(HostContext& ctx, IBrixelElement& e);
