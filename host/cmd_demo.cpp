// demo and serve: publish a ready-to-play page with media the host makes
// itself, and serve a published folder on 127.0.0.1.
#include "host/media.h"
#include "host/page.h"
#include "host/record_items.h"
#include "host/server.h"
#include "host/session.h"
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
OptionRegistration optPort({"--port", "N",
                            "demo, serve: port on 127.0.0.1, 0 to 65535 (default 0: a free one)"});
// Options are registered for the whole host, not per command, so the parser also accepts this one
// after serve, where RunServe does not look at it.
OptionRegistration optNoServe({"--no-serve", nullptr, "demo: publish only, do not serve"});

// Checked before anything is published or bound: a port out of range would
// otherwise wrap around to another one.
int PortOption(const Options& o) {
    const std::string text = o.Get("--port", "0");
    // Digits only: strtol would also take a leading space or sign.
    long n = 0;
    for (char c : text)
        n = c >= '0' && c <= '9' && n <= 65535 ? n * 10 + (c - '0') : LONG_MAX;
    if (text.empty() || n > 65535)
        throw UsageError("--port needs a number from 0 to 65535, not '" + text + "'");
    return int(n);
}

// Shared by the signal handler, which sets it, and the server loop, which is handed it in Serve.
// Nothing here sets it back to false, so a second Serve in the same process would start with the
// stop already requested.
std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) {
    g_stop = true;
}

void Serve(const std::string& dir, int port, const std::string& what) {
    StaticServer server(dir, port);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\nServing %s at %s (press Ctrl+C to stop)\n", TerminalText(what).c_str(),
                TerminalText(dir).c_str(), server.Url().c_str());
    std::fflush(stdout);
    server.Run(g_stop);
    std::printf("stopped\n");
}

// The demo's own site around the player: three pages that share it, so that
// a visitor hears it go on from page to page. The runtime stylesheet's
// backdrop classes, with the theme's accent colours given here since the page
// lies outside the player element that defines them.
PageContent DemoPage() {
    PageContent c;
    c.description = "The Lumivox glass music player with five short pieces made on this machine: play, "
                    "shuffle, repeat, search the playlist or fold the player into its mini dock.";
    c.style =
        "html, body { margin: 0; min-height: 100%; background: #0a0d14; color: #fff; }\r\n"
        ".lvx-demo { --lvx-accent: #f9c74f; --lvx-accent-2: #f8961e; --lvx-stroke: rgba(255,255,255,.16);"
        " --lvx-muted: rgba(255,255,255,.68); position: relative; box-sizing: border-box; min-height: 100vh;"
        " color: #fff; font: 500 16px/1.5 Inter, ui-sans-serif, system-ui, sans-serif; }\r\n"
        ".lvx-site-nav { font: 500 16px/1.5 Inter, ui-sans-serif, system-ui, sans-serif; }\r\n";
    return c;
}

std::vector<SitePage> DemoPages(IBrixelElement& e, const std::string& id) {
    const auto page = [&](const char* file, const char* title, const char* badge, const char* heading,
                          const char* text) {
        SitePage p;
        p.file = file;
        p.title = title;
        p.mainClass = "lvx-page lvx-demo";
        p.fragment = std::string("<div class=\"lvx-hero\">\r\n<span class=\"lvx-badge\">") + badge +
                     "</span>\r\n<h1 class=\"lvx-heading\">" + heading +
                     "</h1>\r\n<p class=\"lvx-subtitle\">" + text + "</p>\r\n</div>\r\n";
        p.players = {{&e, id}};
        return p;
    };
    return {
        page("index.html", "Home", "Lumivox demo &middot; music made on this machine", "Glass music player",
             "Five short pieces, each with its own cover. Press play, open the playlist to search or filter "
             "by "
             "genre, shuffle or repeat, or fold the player into its mini dock."),
        page("tour.html", "Tour", "Lumivox demo &middot; the tour", "A tour of the player",
             "Start a piece, then follow the links above: the music goes on from page to page, and so do the "
             "playlist, the volume and the mini dock."),
        page("about.html", "About", "Lumivox demo &middot; about", "About this demo",
             "The pieces and their covers were made on this machine when the demo was published; nothing on "
             "these pages comes from another site. Leave and come back: the player waits where you left it."),
    };
}

// The demo's own pieces in place of the sample tracks, with the names,
// tempo and length of the music made here, and measured as added tracks are,
// so that the demo plays them at one loudness and draws their waveforms; the
// rest of the record stays.
void UseDemoTracks(IBrixelElement& e, const std::string& media) {
    std::vector<RecordItem> items = ReadRecordItems(StoreRecordBytes(e));
    CStringArray& tracks = items[kRecordTracksItem - 1].list;
    tracks.RemoveAll();
    std::vector<CString> files;
    for (const DemoTrack& t : DemoTracks())
        files.push_back(Wide(media + "/" + t.file));
    const std::vector<LvxLoudnessResult> measured = LvxMeasureLoudnessAll(files);
    for (size_t i = 0; i < DemoTracks().size(); ++i) {
        CString record = Wide(DemoTrackRecord(DemoTracks()[i], media));
        if (measured[i].measured) {
            record += u"|" + LvxLoudnessFieldText(measured[i].loudness);
            if (!measured[i].peaks.empty())
                record += u"|" + LvxPeaksFieldText(measured[i].peaks);
        }
        tracks.Add(record);
    }
    LoadRecordBytes(e, WriteRecordItems(items), "the demo's track list");
}

int RunDemo(HostContext& ctx) {
    if (ctx.options.args.size() > 1)
        throw UsageError("demo takes at most one DIR");
    const int port = PortOption(ctx.options);
    const std::string dir =
        std::filesystem::absolute(ctx.options.args.empty() ? DefaultDemoFolder() : ctx.options.args[0])
            .string();
    const std::string media = dir + "/media", site = dir + "/site";
    WriteDemoMedia(media);

    auto e = PrepareElement(ctx);
    // The sample tracks point at a web server and name music that is not
    // there; the demo's own pieces take their place.
    UseDemoTracks(*e, media);
    std::vector<std::string> folders = PublishFolderEntries(ctx.options);
    if (folders.empty())
        folders = DefaultPublishFolders();
    PageContent content = DemoPage();
    content.localFonts = ctx.options.Has("--local-fonts");
    content.replaceForeignPage = ctx.options.Has("--replace");
    content.site = SiteSwitches(ctx.options);
    const std::string page = PublishSiteWithWarnings(DemoPages(*e, ElementId(ctx.options)), folders,
                                                     site + "/", content, MediaFoldersOf(ctx.options))
                                 .front();
    if (ctx.options.Has("--no-serve")) {
        std::printf("Published %s\n", TerminalText(page).c_str());
        return 0;
    }
    Serve(site, port, "Published " + page);
    return 0;
}

int RunServe(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("serve needs one DIR");
    const int port = PortOption(ctx.options);
    // Tested before the server is created, so a mistyped path ends in a clear message. Unlike
    // demo, serve creates no folder and has no default one.
    if (!std::filesystem::is_directory(ctx.options.args[0]))
        throw HostError("not a folder: " + ctx.options.args[0]);
    Serve(std::filesystem::absolute(ctx.options.args[0]).string(), port, "");
    return 0;
}

CommandRegistration
    demo({"demo", "demo [DIR]", "publish the demo player with local music and serve it",
          "Makes five short pieces of music and their covers in DIR/media, puts them with\n"
          "their titles, tempo and length in place of the sample tracks, publishes a site of\n"
          "three pages (index.html, tour.html, about.html) with the player on each into\n"
          "DIR/site and serves it on 127.0.0.1 until interrupted (open the address it\n"
          "prints in a browser). DIR defaults to $XDG_DATA_HOME/lumivox/demo (else\n"
          "~/.local/share/lumivox/demo).\n"
          "--no-serve stops after publishing; --record, --project and --player choose the\n"
          "player's settings (its tracks are the demo's); --local-fonts publishes the player's\n"
          "font with the page instead of linking a web-font service.\n\n"
          "Examples:\n  lumivox-host demo ~/lumivox-demo --port 8080\n"
          "  lumivox-host demo ~/lumivox-demo --no-serve && lumivox-host serve ~/lumivox-demo/site",
          RunDemo});
// Only the folder and the port matter to this command: RunServe prepares no element, so player
// options on the same line change nothing.
CommandRegistration serve({"serve", "serve DIR", "serve a published folder on 127.0.0.1",
                           "Serves the files below DIR (index.html for folders, byte ranges for audio, text\n"
                           "compressed when the browser asks) on 127.0.0.1 only, to requests that name\n"
                           "127.0.0.1, localhost or [::1], until interrupted; --port N (0 to 65535) picks\n"
                           "the port.\n\n"
                           "Example:\n  lumivox-host publish out && lumivox-host serve out --port 8080",
                           RunServe});
} // namespace
