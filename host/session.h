// What every command shares: an element made ready from the common options
// (record, breakpoint, folders, identifier) and the record file operations.
#pragma once
#include "host/cli.h"
#include "host/page.h"

// Creates an element and applies, in this order: the record (--record, or the
// --player of --project with its bounds), the breakpoint (--breakpoint, else
// the project's), the identifier (--id, else --player), the root, shared and
// publish folders (--root, --shared, --folder EXT=DIR).
ElementModule::Element PrepareElement(HostContext& ctx);

// A folder as the module expects it: ending with "/".
std::string WithSlash(std::string dir);

// The element identifier that replaces "$ID$" (--id, else --player, default "lumivox1").
std::string ElementId(const Options& o);
// The number SetID receives for an identifier: its trailing digits, else 1.
int ElementNumber(const std::string& id);

// The publish folder table from --folder EXT=DIR options, as entries
// "ext|dir/". Empty when none is given.
std::vector<std::string> PublishFolderEntries(const Options& o);

// The --root and --shared options as the players were given them.
MediaFolders MediaFoldersOf(const Options& o);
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

// Reads a record into the element; a short or malformed record becomes
// HostError "bad project record at byte N".
void LoadRecordFile(IBrixelElement& e, const std::string& path);
void LoadRecordBytes(IBrixelElement& e, const std::vector<BYTE>& bytes, const std::string& what);
std::vector<BYTE> StoreRecordBytes(IBrixelElement& e);
// Writes a temporary file next to the target and renames it over the old one.
void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes);
// Reads a record or project file. A file that is not a regular file (a pipe,
// a device) or larger than kMaxInputFileSize is refused at once with HostError;
// with magic, a file that does not start with it is refused with
// HostError(path + notMagic) after reading only its first block.
constexpr unsigned long long kMaxInputFileSize = 256ull << 20;
std::vector<BYTE> ReadWholeFile(const std::string& path, const std::string& magic = "",
                                const std::string& notMagic = "");
