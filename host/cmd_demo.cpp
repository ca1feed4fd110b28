// demo and serve: publish a ready-to-play page with media the host makes
// itself, and serve a published folder on 127.0.0.1.
#include "host/media.h"
#include "host/page.h"
#include "host/server.h"
#include "host/session.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
OptionRegistration optPort({"--port", "N",
                            "demo, serve: port on 127.0.0.1, 0 to 65535 (default 0: a free one)"});
OptionRegistration optNoServe({"--no-serve", nullptr, "demo: publish only, do not serve"});

// Checked before anything is published or bound: a port out of range would
// otherwise wrap around to another one.
int PortOption(const Options& o) {
    const std::string text = o.Get("--port", "0");
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno == ERANGE || n < 0 || n > 65535)
        throw UsageError("--port needs a number from 0 to 65535, not '" + text + "'");
    return int(n);
}

std::atomic<bool> g_stop{false};
extern "C" void OnSignal(int) { g_stop = true; }

void Serve(const std::string& dir, int port, const std::string& what) {
    StaticServer server(dir, port);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\nServing %s at %s (press Ctrl+C to stop)\n", what.c_str(), dir.c_str(), server.Url().c_str());
    std::fflush(stdout);
    server.Run(g_stop);
    std::printf("stopped\n");
}

// The demo's own page around the player: the runtime stylesheet's backdrop
// classes, with the theme's accent colours given here since the page lies
// outside the player element that defines them.
PageContent DemoPage() {
    PageContent c;
    c.title = "Lumivox demo";
    c.description = "The Lumivox glass music player with five short pieces made on this machine: play, "
                    "shuffle, repeat, search the playlist or fold the player into its mini dock.";
    c.style = "html, body { margin: 0; min-height: 100%; background: #0a0d14; }\r\n"
              ".lvx-demo { --lvx-accent: #f9c74f; --lvx-accent-2: #f8961e; --lvx-stroke: rgba(255,255,255,.16);"
              " --lvx-muted: rgba(255,255,255,.68); position: relative; box-sizing: border-box; min-height: 100vh;"
              " color: #fff; font: 500 16px/1.5 Inter, ui-sans-serif, system-ui, sans-serif; }\r\n";
    c.body = "<main class=\"lvx-page lvx-demo\">\r\n"
             "<div class=\"lvx-hero\">\r\n"
             "<span class=\"lvx-badge\">Lumivox demo &middot; music made on this machine</span>\r\n"
             "<h1 class=\"lvx-heading\">Glass music player</h1>\r\n"
             "<p class=\"lvx-subtitle\">Five short pieces, each with its own cover. Press play, open the playlist"
             " to search or filter by genre, shuffle or repeat, or fold the player into its mini dock.</p>\r\n"
             "</div>\r\n</main>\r\n";
    return c;
}

std::string DefaultDemoDir() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/lumivox-demo";
}

int RunDemo(HostContext& ctx) {
    if (ctx.options.args.size() > 1)
        throw UsageError("demo takes at most one DIR");
    const int port = PortOption(ctx.options);
    const std::string dir =
        std::filesystem::absolute(ctx.options.args.empty() ? DefaultDemoDir() : ctx.options.args[0]).string();
    const std::string media = dir + "/media", site = dir + "/site";
    WriteDemoMedia(media);

    auto e = PrepareElement(ctx);
    // The sample tracks point at a web server; the designer's own files take
    // their place through the asset list, as a host's "replace asset" does.
    const auto& tracks = DemoTracks();
    const int n = e->GetAssetCount() / 2;
    for (int i = 0; i < n; ++i) {
        const DemoTrack& t = tracks[size_t(i) % tracks.size()];
        e->SetAssetFileName(i, Wide(media + "/" + t.file));
        e->SetAssetFileName(n + i, Wide(media + "/" + t.cover));
    }
    std::vector<std::string> folders = PublishFolderEntries(ctx.options);
    if (folders.empty())
        folders = DefaultPublishFolders();
    std::vector<PagePlayer> players{{e.get(), ElementId(ctx.options)}};
    PageContent content = DemoPage();
    content.localFonts = ctx.options.Has("--local-fonts");
    const std::string page = PublishWithWarnings(players, folders, site + "/", content, MediaFoldersOf(ctx.options));
    if (ctx.options.Has("--no-serve")) {
        std::printf("Published %s\n", page.c_str());
        return 0;
    }
    Serve(site, port, "Published " + page);
    return 0;
}

int RunServe(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("serve needs one DIR");
    const int port = PortOption(ctx.options);
    if (!std::filesystem::is_directory(ctx.options.args[0]))
        throw HostError("not a folder: " + ctx.options.args[0]);
    Serve(std::filesystem::absolute(ctx.options.args[0]).string(), port, "");
    return 0;
}

CommandRegistration
    demo({"demo", "demo [DIR]", "publish the demo player with local music and serve it",
          "Makes five short pieces of music and their covers in DIR/media, puts them in place of\n"
          "the sample tracks (SetAssetFileName), publishes the page into DIR/site and serves it\n"
          "on 127.0.0.1 until interrupted (open the address it prints in a browser). DIR\n"
          "defaults to $TMPDIR/lumivox-demo. --no-serve stops after publishing; --record,\n"
          "--project and --player choose the player's settings; --local-fonts publishes the\n"
          "player's font with the page instead of linking a web-font service.\n\n"
          "Examples:\n  lumivox-host demo ~/lumivox-demo --port 8080\n"
          "  lumivox-host demo ~/lumivox-demo --no-serve && lumivox-host serve ~/lumivox-demo/site",
          RunDemo});
CommandRegistration serve({"serve", "serve DIR", "serve a published folder on 127.0.0.1",
                           "Serves the files below DIR (index.html for folders, byte ranges for audio, text\n"
                           "compressed when the browser asks) on 127.0.0.1 only, to requests that name\n"
                           "127.0.0.1, localhost or [::1], until interrupted; --port N (0 to 65535) picks\n"
                           "the port.\n\n"
                           "Example:\n  lumivox-host publish out && lumivox-host serve out --port 8080",
                           RunServe});
} // namespace
