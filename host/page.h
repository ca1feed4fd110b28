// Page assembly as the design application does it when it publishes: the
// players' head texts, styles (breakpoints in media queries) and markup, with
// "$ID$" replaced, in one HTML5 page, followed by each player's CopyFiles.
// Shared by the command-line host and the desktop host.
#pragma once
#include "host/extension_interface.h"
#include "host/published_files.h"
#include <functional>
#include <string>
#include <vector>

// One player placed on the page, with the identifier that replaces "$ID$".
struct PagePlayer {
    IBrixelElement* element;
    std::string id;
    // The designer's choice for this player on this page: off publishes no
    // track's gain, so every track plays at its own level as before.
    bool evenLoudness = true;
};

// The player's markup without the tracks' gains (the data-gain attributes).
std::string WithoutTrackGains(const std::string& markup);

// The one rule for a player identifier, from whatever way it comes in (--id,
// a project file, the studio): it becomes an HTML id, a CSS selector and a
// global script variable ("var ID = new Lumivox('#ID')"), so it must be a
// letter or '_' followed by letters, digits or '_', and not a word the script
// cannot declare or must not overwrite (a reserved word, window, location...).
bool IsValidElementId(const std::string& id);
// Throws HostError "WHERE: the player identifier 'ID' is not allowed; ..."
void CheckElementId(const std::string& id, const std::string& where);
// The number SetID receives for an identifier: its trailing digits, else 1.
int ElementNumber(const std::string& id);

// Replaces every "$ID$" in the text by the identifier.
std::string ReplaceId(const std::string& text, const std::string& id);

// The audio types that tracks are made of (add-tracks, drops, the track
// editor) and that browsers play, and the image types of covers: what the
// default table sends to audio/ and images/.
inline constexpr const char* kAudioFileExtensions[] = {"mp3",  "m4a", "m4b",  "aac", "ogg",  "oga",
                                                       "opus", "spx", "flac", "wav", "webm", "weba"};
inline constexpr const char* kImageFileExtensions[] = {"jpg",  "jpeg", "png", "gif",
                                                       "webp", "avif", "svg", "bmp"};

// The publish folder table used when the user names none: scripts, styles,
// audio and images each in a folder of their own ("ext|folder").
std::vector<std::string> DefaultPublishFolders();

// The breakpoint keys that an element's stored record holds, in record order.
std::vector<int> RecordBreakpoints(IBrixelElement& element);

// The breakpoints a page is published with: the common widths 768 and 480 and
// every breakpoint any player's record holds, except -1 (the default view,
// which the plain stylesheet serves); widest first, each once.
std::vector<int> PageBreakpoints(const std::vector<PagePlayer>& players);

// What the designer's page holds besides the players: its title, a style
// sheet of its own and body content placed before the players.
struct PageContent {
    std::string title = "Lumivox player";
    // The page's summary for search engines and link previews.
    std::string description = "A page with a Lumivox audio player: play the tracks, browse the playlist, "
                              "search it and filter it by genre.";
    std::string style;
    // Content before the players. Left empty, the page gets a main landmark
    // with the title as its heading, so that even a bare page has a structure.
    std::string body;
    // Publish the players' font into the site (fonts/) instead of linking the
    // web-font service; fontFaces holds the @font-face rules that PublishPage
    // makes. What could not be published is a warning.
    bool localFonts = false;
    std::string fontFaces;
    // The track list a new player starts with (SampleTracks): a player that
    // still holds it is published with a warning that its tracks are
    // placeholders. Empty: not looked at.
    std::vector<CString> sampleTracks;
    // Replace an index.html that this host did not publish (see ForeignPage).
    bool replaceForeignPage = false;
    // The files of the site's other pages (PublishSite): no copied track or
    // cover may take their place either.
    std::vector<std::string> siteFiles;
    // The file the page is published as, inside the output folder.
    std::string file = "index.html";
    // What the runtime may do on the site's pages, as the head's
    // <meta name="lumivox-site"> tells it: "swap" keeps the players playing
    // from page to page, "resume" cues a player where the visitor left it.
    // Empty: neither, and no such line.
    std::string site = "swap resume";
};

// PageContent::site for the two switches: "swap resume", "swap", "resume" or "".
std::string SiteSwitchesText(bool pageSwap, bool resume);

// Every page BuildPage writes carries this line in its head: an index.html
// with it is one of ours and is republished without asking; any other page
// is the designer's own work.
inline constexpr const char* kPageGeneratorMark = "<meta name=\"generator\" content=\"Lumivox\">";

// Publishing stopped before writing anything: the folder holds an index.html
// that this host did not publish (without the generator mark, or not a
// regular file), and the content did not say to replace it.
struct ForeignPage : HostError {
    explicit ForeignPage(const std::string& page);
    std::string page;
};
// Whether the file at path is a page this host published.
bool IsOwnPage(const std::string& path);

// One page of a site: its file, its title (the navigation's text too), the
// designer's HTML fragment for its main landmark and its players.
struct SitePage {
    std::string file = "index.html";
    std::string title;
    std::string fragment;
    std::string mainClass = "lvx-page";
    std::vector<PagePlayer> players;
};

// Throws ForeignPage for the first of the pages' files that outDir holds
// and this host did not publish.
void CheckNoForeignPage(const std::vector<SitePage>& pages, const std::string& outDir);

// The body of page `at` before its players: the site's navigation list (when
// there is more than one page; the current page marked with aria-current),
// then the main landmark with the title as its heading, unless the fragment
// brings its own <h1>, and the fragment.
std::string SitePageBody(const std::vector<SitePage>& pages, size_t at);

// The complete page. Selects each player's default view (breakpoint -1) first,
// so that the plain stylesheet carries the default view's sizes; a caller that
// designs at another breakpoint selects it again afterwards.
std::string BuildPage(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                      const PageContent& content = {});

// How far a publish has come and whether it is to stop: report hears
// (done, total) after each piece of work (a font face converted, a player's
// files copied, a page written); cancelled is asked between them, and true
// stops the publish with WorkCancelled. Either may be empty. Both are
// called on the publishing thread.
struct PublishProgress {
    std::function<void(size_t done, size_t total)> report;
    std::function<bool()> cancelled;
};

// Gives every player the publish folder table, writes outDir/index.html (the
// folder is created when missing) and calls CopyFiles on every player with
// outDir. Returns the page's path. Throws ForeignPage, having written
// nothing, when outDir holds a page of someone else's; HostError when the page cannot be
// written, and PublishIncomplete, once every player has copied its files,
// when a file the page links did not land. media names the players' root
// folder and shared prefix, as they were set; warnings, when given, receives
// the sources that were left off the page.
std::string PublishPage(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                        const std::vector<std::string>& folderTable, const std::string& outDir,
                        const PageContent& content = {}, const MediaFolders& media = {},
                        std::vector<std::string>* warnings = nullptr, const PublishProgress& progress = {});

// Publishes every page of the site into outDir as PublishPage does, each as
// its own file with base's style, description, site switches and fonts, its
// own title and SitePageBody. Returns the pages' paths. A file that did not
// land makes PublishIncomplete once all pages are written.
std::vector<std::string> PublishSite(const std::vector<SitePage>& pages,
                                     const std::vector<std::string>& folderTable, const std::string& outDir,
                                     const PageContent& base = {}, const MediaFolders& media = {},
                                     std::vector<std::string>* warnings = nullptr,
                                     const PublishProgress& progress = {});

// The files of a site that is not complete are never seen: PublishSite into a
// hidden folder inside outDir, then every file moved into place, the pages
// last, so that a publish cancelled or failed before that leaves the site as it
// was, byte for byte. A page of someone else's stops it as in PublishSite.
// What the messages name is where the files land. The media stay in outDir.
std::vector<std::string> PublishSiteStaged(const std::vector<SitePage>& pages,
                                           const std::vector<std::string>& folderTable,
                                           const std::string& outDir, const PageContent& base = {},
                                           std::vector<std::string>* warnings = nullptr,
                                           const PublishProgress& progress = {});
