// lumivox-host: loads the element module as the design application would and
// runs one command against it.
#include "host/cli.h"
#include <algorithm>
#include <cstdio>

namespace {
// Turns a command line into one command's run and an exit code. main answers the version and help
// requests itself, then finds the command in the table from Commands(), loads the element module
// and passes it with the options to the command's run function. The module is loaded last, so help
// and version work where none is installed. Errors arrive as exceptions at the end of main: 2 for
// wrong usage, 1 for other standard exceptions.
OptionRegistration optVersion({"--version", nullptr, "print the program's version and exit"});

void PrintHelp() {
    std::printf("Usage: lumivox-host [options] COMMAND [arguments] [options]\n\n"
                "Loads the Lumivox element module and drives it as the site designer does.\n\n"
                "Commands:\n");
    for (const CommandInfo& c : Commands())
        std::printf("  %-26s %s\n", c.usage, c.summary);
    std::printf("\nOptions:\n");
    for (const OptionInfo& o : KnownOptions()) {
        // Name and value are joined first so that both are padded as one column; value is null for
        // a plain switch such as --version.
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::printf("  %-26s %s\n", left.c_str(), o.help);
    }
    std::printf(
        "\nThe module is --module PATH, else $LUMIVOX_MODULE, else lumivox.brx64 next to this\n"
        "program or in ../lib/lumivox/ (where the package installs it).\n\n"
        "Examples:\n"
        "  lumivox-host demo                       publish a demo page with its own music and serve it\n"
        "  lumivox-host save player.lvxr           write a default player's settings record\n"
        "  lumivox-host properties --record player.lvxr\n"
        "                                          edit it in the property sheet\n"
        "  lumivox-host publish site --record player.lvxr && lumivox-host serve site\n\n"
        "Run 'lumivox-host COMMAND --help' for a command's details and an example.\n"
        "The user manual is lumivox.pdf next to the module.\n");
}
} // namespace

int main(int argc, char** argv) {
    try {
        Options o = ParseCommandLine(argc, argv);
        if (o.Has("--version")) {
            std::printf("lumivox-host %s\n", LUMIVOX_VERSION);
            return 0;
        }
        if (o.command.empty()) {
            PrintHelp();
            // Help is printed either way, but a call with neither a command nor --help counts as
            // wrong usage.
            return o.Has("--help") ? 0 : 2;
        }
        auto c = std::find_if(Commands().begin(), Commands().end(),
                              [&](const CommandInfo& s) { return o.command == s.name; });
        // Tested before --help, so an unknown command with --help still ends with 2.
        if (c == Commands().end())
            throw UsageError("unknown command '" + o.command + "'");
        if (o.Has("--help")) {
            std::printf("Usage: lumivox-host %s [options]\n\n%s\n\n%s\n", c->usage, c->summary, c->help);
            return 0;
        }
        // Must outlive the run: elements are deleted through the module's own function.
        ElementModule module(ElementModule::Locate(o.Get("--module")));
        HostContext ctx{module, o};
        return c->run(ctx);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "lumivox-host: %s\nRun 'lumivox-host --help' for usage.\n",
                     TerminalText(e.what(), true).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumivox-host: %s\n", TerminalText(e.what(), true).c_str());
        return 1;
    }
}
