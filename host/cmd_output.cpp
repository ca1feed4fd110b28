// html, css, bpcss, head and publish: the texts the module writes for a page,
// and a complete published page with its files.
#include "host/page.h"
#include "host/project.h"
#include "host/session.h"
#include "host/tracks.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {
// Turns elements into page output: html, css, bpcss and head each print one text through
// PrintText, while publish hands elements to the site writer. Publishing takes one of two paths. A
// project without a chosen player or page goes through PublishProjectSite, which creates an
// element for each player of each page; otherwise RunPublish prepares N elements from the same
// options for a single page. On both paths a local vector owns the elements and the page
// structures hold bare pointers to them, so that vector must live until the publish call returns.
OptionRegistration optEvenLoudness({"--no-even-loudness", nullptr,
                                    "publish: every track plays at its own level (no measured gains)"});
OptionRegistration optRaw({"--raw", nullptr, "html, css, bpcss, head: keep the $ID$ placeholder"});
OptionRegistration optPlayers({"--players", "N",
                               "publish: put N players on the page (identifiers counted on)"});
// Registered once here although demo reads it too; the other file only asks for it with Has.
OptionRegistration optLocalFonts({"--local-fonts", nullptr,
                                  "publish, demo: put the player's font into the site (WOFF2) instead of "
                                  "linking a web-font service"});

void PrintText(HostContext& ctx, const CString& text) {
    const std::string out = Narrow(text);
    const std::string shown = ctx.options.Has("--raw") ? out : ReplaceId(out, ElementId(ctx.options));
    // Written by length, with no newline added and no terminal escaping, so that redirected output
    // holds the module's text byte for byte.
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

// html, css and head: one text of an element made ready from the options.
template <class Text> int PrintElementText(HostContext& ctx, Text text) {
    // The message takes the command word from the options, so one check serves all three commands.
    if (!ctx.options.args.empty())
        throw UsageError(ctx.options.command + " takes no arguments");
    auto e = PrepareElement(ctx);
    // The callable gets the prepared element and picks the text; the element lives until the text
    // is printed.
    PrintText(ctx, text(*e));
    return 0;
}

int RunHtml(HostContext& ctx) {
    return PrintElementText(ctx, [](auto& e) { return e.GetHtml(u""); });
}

int RunCss(HostContext& ctx) {
    return PrintElementText(ctx, [](auto& e) { return e.GetCSS(); });
}

int RunBpCss(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("bpcss needs one breakpoint number N");
    const std::string& arg = ctx.options.args[0];
    char* end = nullptr;
    const long bp = std::strtol(arg.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "768px" leaves end at 'p' and is
    // refused. An empty argument would leave end at the terminator and pass as 0, hence its own
    // test. The range test keeps the cast to int below from changing the value; a negative number
    // such as "-1" is accepted.
    if (arg.empty() || *end || bp < INT32_MIN || bp > INT32_MAX)
        throw UsageError("bpcss needs an integer breakpoint, not '" + arg + "'");
    auto e = PrepareElement(ctx);
    PrintText(ctx, e->GetBreakPointCSS(0, 0, int(bp), 0));
    return 0;
}

int RunHead(HostContext& ctx) {
    return PrintElementText(ctx, [](auto& e) { return e.GetHeaderHtml(); });
}

// Identifiers for n players: the given one, then its stem with the following
// numbers ("lumivox1", "lumivox2", ...; "player", "player2", ...).
std::vector<std::string> PlayerIds(const std::string& first, int n) {
    // Walks back over the trailing digits: for "player7" stemEnd stops at 6, the stem is "player"
    // and, counting on from 7, the next identifiers are "player8" and "player9". The cast matters
    // because isdigit is undefined for negative char values, which bytes outside ASCII can have.
    size_t stemEnd = first.size();
    while (stemEnd > 0 && std::isdigit((unsigned char)first[stemEnd - 1]))
        --stemEnd;
    const std::string stem = first.substr(0, stemEnd);
    int number = ElementNumber(first);
    // The first identifier is kept exactly as given. Later ones are built with to_string, which
    // does not pad, so leading zeros are not carried on.
    std::vector<std::string> ids = {first};
    while (int(ids.size()) < n)
        ids.push_back(stem + std::to_string(++number));
    return ids;
}

// publish --project without --player: every page of the project, each with
// its own players, into one site.
int PublishProjectSite(HostContext& ctx) {
    // RunPublish has already checked that there is exactly one argument; args[0] below relies on
    // it.
    const Options& o = ctx.options;
    const std::string path = o.Get("--project");
    const Project project = LoadProject(path);
    // The command line wins over the project's breakpoint, and the result applies to every player;
    // -1 means that no breakpoint data is loaded.
    const int breakpoint = o.GetInt("--breakpoint", project.breakpoint);
    std::vector<ElementModule::Element> elements;
    std::vector<SitePage> pages;
    for (const ProjectPage& page : project.pages) {
        SitePage site = SitePageOf(path, page);
        for (const ProjectPlayer& pl : page.players) {
            auto e = ctx.module.Create();
            // The record comes first, then the bounds and the breakpoint data are applied on top
            // of it. The text names the player as well as the file, since one project file holds
            // many records.
            LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
            e->Move(&pl.bounds);
            if (breakpoint != -1)
                e->LoadBreakpointData(breakpoint, 0);
            e->SetID(ElementNumber(pl.id));
            // Create takes no options, so the folder options are applied here to each element.
            if (o.Has("--root"))
                e->SetRootFolder(Wide(WithSlash(o.Get("--root"))));
            if (o.Has("--shared"))
                e->SetSharedFolder(Wide(o.Get("--shared")));
            // Even loudness needs both the player's setting and the absence of the switch, so the
            // switch can only turn it off. The pointer is taken before the move in the next
            // statement, after which e must not be used.
            site.players.push_back({e.get(), pl.id, pl.evenLoudness && !o.Has("--no-even-loudness")});
            elements.push_back(std::move(e));
        }
        pages.push_back(std::move(site));
    }
    // The default folders step in only when the options yield an empty table; they are not merged
    // here with entries that were given.
    std::vector<std::string> table = PublishFolderEntries(o);
    if (table.empty())
        table = DefaultPublishFolders();
    PageContent base;
    base.localFonts = o.Has("--local-fonts");
    base.site = SiteSwitches(o);
    base.replaceForeignPage = o.Has("--replace");
    base.sampleTracks = SampleTracks(ctx.module);
    // The paths are printed after the whole site is published, so none appears when the call
    // throws.
    for (const std::string& page : PublishSiteWithWarnings(pages, table, o.args[0], base, MediaFoldersOf(o)))
        std::printf("%s\n", TerminalText(page).c_str());
    return 0;
}

int RunPublish(HostContext& ctx) {
    const Options& o = ctx.options;
    if (o.args.size() != 1)
        throw UsageError("publish needs one output folder DIR");
    if (o.Has("--raw"))
        throw UsageError("--raw applies to html, css, bpcss and head, not to publish");
    // Any of --player, --players or --page leads to the single page below: "--project site.lvxp
    // --players 2" publishes one page with two players, not the whole project.
    if (o.Has("--project") && !o.Has("--player") && !o.Has("--players") && !o.Has("--page"))
        return PublishProjectSite(ctx);
    const int n = o.GetInt("--players", 1);
    // With at least one player, the identifier given by the options is always among those
    // published.
    if (n < 1 || n > 100)
        throw UsageError("--players needs a number from 1 to 100");

    // Even loudness is the page's setting for the player: the project's
    // player brings it, and the command line can turn it off.
    bool evenLoudness = !o.Has("--no-even-loudness");
    if (o.Has("--project")) {
        Project project = LoadProject(o.Get("--project"));
        // Once --no-even-loudness has made this false, the project cannot turn it back on, and its
        // player is not even looked up.
        evenLoudness = evenLoudness && ProjectPlayerFor(project, o).evenLoudness;
    }
    std::vector<ElementModule::Element> elements;
    std::vector<PagePlayer> players;
    for (const std::string& id : PlayerIds(ElementId(o), n)) {
        elements.push_back(PrepareElement(ctx));
        // Each element is prepared from the same options, so its number has to be set afterwards.
        // It is derived from the same identifier that goes to the page, which keeps the two in
        // step.
        elements.back()->SetID(ElementNumber(id));
        players.push_back({elements.back().get(), id, evenLoudness});
    }
    std::vector<std::string> table = PublishFolderEntries(o);
    if (table.empty())
        table = DefaultPublishFolders();
    PageContent content;
    content.localFonts = o.Has("--local-fonts");
    content.replaceForeignPage = o.Has("--replace");
    content.sampleTracks = SampleTracks(ctx.module);
    content.site = SiteSwitches(o);
    const std::string page = PublishWithWarnings(players, table, o.args[0], content, MediaFoldersOf(o));
    std::printf("%s\n", TerminalText(page).c_str());
    // Failure is not reported through this return value: a publish that goes wrong has to leave by
    // an exception.
    return 0;
}

// Constructing these objects at program start is what adds the commands. The fields are filled by
// position (name, usage, summary, help, run), so two swapped texts would still compile.
CommandRegistration html({"html", "html", "print the player markup (GetHtml)",
                          "Prints the markup the element writes into the page body, with $ID$ replaced by\n"
                          "the element identifier (--id, default lumivox1) unless --raw is given.\n\n"
                          "Example:\n  lumivox-host html --shared ../ --folder mp3=audio",
                          RunHtml});
CommandRegistration css({"css", "css", "print the per-instance stylesheet (GetCSS)",
                         "Prints the element's own stylesheet, with $ID$ replaced unless --raw is given.\n\n"
                         "Example:\n  lumivox-host css --record player.lvxr",
                         RunCss});
CommandRegistration
    bpcss({"bpcss", "bpcss N", "print the stylesheet of breakpoint N (GetBreakPointCSS)",
           "Prints the rules the element gives for breakpoint N (the host places them inside\n"
           "its media query), with $ID$ replaced unless --raw is given.\n\n"
           "Example:\n  lumivox-host bpcss 768 --record player.lvxr",
           RunBpCss});
CommandRegistration head({"head", "head", "print the page head text (GetHeaderHtml)",
                          "Prints the links and the start-up script the element puts into the page head,\n"
                          "with $ID$ replaced unless --raw is given.\n\n"
                          "Example:\n  lumivox-host head --folder css=styles --folder js=scripts",
                          RunHead});
// This help repeats defaults and rules that are set in code elsewhere, such as the folder names
// and identifiers; change both together.
CommandRegistration
    publish({"publish", "publish DIR", "publish a complete page DIR/index.html with its files",
             "Writes an HTML5 page with the head text, the stylesheet, the breakpoint stylesheets\n"
             "(768, 480 and every breakpoint the record holds, each in its media query) and the\n"
             "markup, then lets the element copy its runtime and media files (CopyFiles). Without\n"
             "--folder the files go to js/, css/, audio/ and images/. --players N puts N players\n"
             "on the page with the identifiers lumivox1 .. lumivoxN (or counted on from --id).\n"
             "--local-fonts finds the player's font on this system, writes it as WOFF2 into fonts/\n"
             "and names it in the page, so that the page asks nothing of a web-font service.\n"
             "An index.html already in DIR is replaced only when Lumivox published it (its head\n"
             "names Lumivox as the generator); any other page stops the publish unless --replace\n"
             "is given.\n"
             "Every file the page links is checked afterwards: when one did not land, the list is\n"
             "printed and the exit status is 1. Tracks play at the gains measured when they were\n"
             "added, unless --no-even-loudness is given or the --project's player has even\n"
             "loudness off (see even-loudness). A measured track's waveform goes beside its audio\n"
             "as NAME.peaks, which the page fetches when the track is loaded.\n"
             "--project FILE without --player publishes every page of the project into DIR, each\n"
             "page with its players, its fragment in its main landmark and a navigation list of\n"
             "all pages. A click from page to page keeps the players playing, and a visitor who\n"
             "comes back finds them cued where they left; --no-page-swap and --no-resume turn\n"
             "these off for the site.\n\n"
             "Examples:\n  lumivox-host publish site --record player.lvxr --players 2\n"
             "  lumivox-host publish site --project site.lvxp --no-resume",
             RunPublish});
} // namespace
