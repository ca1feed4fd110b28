// Page assembly as the design application does it when it publishes: the
// players' head texts, styles (breakpoints in media queries) and markup, with
// "$ID$" replaced, in one HTML5 page, followed by each player's CopyFiles.
// Shared by the command-line host and the desktop host.
#pragma once
#include "host/extension_interface.h"
#include "host/published_files.h"
#include <string>
#include <vector>

// One player placed on the page, with the identifier that replaces "$ID$".
struct PagePlayer {
    IBrixelElement* element;
    std::string id;
};

// The one rule for a player identifier, from whatever way it comes in (--id,
// a project file, the studio): it becomes an HTML id, a CSS selector and a
// global script variable ("var ID = new Lumivox('#ID')"), so it must be a
// letter or '_' followed by letters, digits or '_', and not a word the script
// cannot declare or must not overwrite (a reserved word, window, location...).
bool IsValidElementId(const std::string& id);
// Throws HostError "WHERE: the player identifier 'ID' is not allowed; ..."
void CheckElementId(const std::string& id, const std::string& where);

// Replaces every "$ID$" in the text by the identifier.
std::string ReplaceId(const std::string& text, const std::string& id);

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
    // The file the page is published as, inside the output folder.
    std::string file = "index.html";
    // What the runtime may do on the site's pages, as the head's
    // <meta name="lumivox-site"> tells it: "swap" keeps the players playing
    // from page to page, "resume" cues a player where the visitor left it.
    // Empty: neither, and no such line.
    std::string site = "swap resume";
};

// One page of a site: its file, its title (the navigation's text too), the
// designer's HTML fragment for its main landmark and its players.
struct SitePage {
    std::string file = "index.html";
    std::string title;
    std::string fragment;
    std::string mainClass = "lvx-page";
    std::vector<PagePlayer> players;
};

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

// Gives every player the publish folder table, writes outDir/index.html (the
// folder is created when missing) and calls CopyFiles on every player with
// outDir. Returns the page's path. Throws HostError when the page cannot be
// written, and PublishIncomplete, once every player has copied its files,
// when a file the page links did not land. media names the players' root
// folder and shared prefix, as they were set; warnings, when given, receives
// the sources that were left off the page.
std::string PublishPage(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                        const std::vector<std::string>& folderTable, const std::string& outDir,
                        const PageContent& content = {}, const MediaFolders& media = {},
                        std::vector<std::string>* warnings = nullptr);

// Publishes every page of the site into outDir as PublishPage does, each as
// its own file with base's style, description, site switches and fonts, its
// own title and SitePageBody. Returns the pages' paths. A file that did not
// land makes PublishIncomplete once all pages are written.
std::vector<std::string> PublishSite(const std::vector<SitePage>& pages,
                                     const std::vector<std::string>& folderTable, const std::string& outDir,
                                     const PageContent& base = {}, const MediaFolders& media = {},
                                     std::vector<std::string>* warnings = nullptr);
