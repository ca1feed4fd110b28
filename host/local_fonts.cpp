#include "host/local_fonts.h"
#include "host/module.h"
#include "host/record_items.h"
#include "host/session.h"
#include "platform/font/font_match.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
extern char** environ;

namespace {
// Items 1-3 of the record: version, id, font name.
constexpr size_t kRecordFontNameItem = 3;

// Runs a program with its arguments as they are (no shell), output dropped.
bool Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// woff2_compress where it is installed, else fontTools (which also reads one
// face of a collection, which WOFF2 files for the web cannot hold).
bool ConvertToWoff2(const LvxFontMatch& face, const fs::path& out, const fs::path& work) {
    std::error_code ec;
    if (face.index == 0) {
        const fs::path copy = work / ("face" + face.file.substr(face.file.find_last_of('.')));
        fs::copy_file(face.file, copy, fs::copy_options::overwrite_existing, ec);
        fs::path made = copy;
        made.replace_extension(".woff2");
        if (!ec && Run({"woff2_compress", copy.string()}) && fs::is_regular_file(made)) {
            fs::rename(made, out, ec);
            return !ec;
        }
    }
    static const char* const script = "import sys\n"
                                      "from fontTools.ttLib import TTFont\n"
                                      "f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))\n"
                                      "f.flavor = 'woff2'\n"
                                      "f.save(sys.argv[3])\n";
    return Run({"python3", "-c", script, face.file, std::to_string(face.index), out.string()}) &&
           fs::is_regular_file(out);
}

// A file name from the family: lower-case letters, digits and '-' only.
std::string FileStem(const std::string& family) {
    std::string out;
    for (unsigned char c : family)
        if (std::isalnum(c))
            out += char(std::tolower(c));
        else if (!out.empty() && out.back() != '-')
            out += '-';
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "font" : out;
}
} // namespace

std::string CssString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%x ", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

bool IsWebFontLink(const std::string& line) {
    return line.rfind("<link ", 0) == 0 && line.find("https://fonts.googleapis.com/") != std::string::npos;
}

std::string ElementFontFamily(IBrixelElement& element) {
    const std::vector<RecordItem> items = ReadRecordItems(StoreRecordBytes(element));
    return items.size() >= kRecordFontNameItem ? Narrow(items[kRecordFontNameItem - 1].text) : std::string();
}

LocalFonts PublishLocalFonts(const std::vector<std::string>& families, const std::string& siteDir,
                             const std::string& folder) {
    LocalFonts out;
    std::set<std::string> done, stems;
    char workTemplate[] = "/tmp/lumivox-fonts-XXXXXX";
    const char* workDir = ::mkdtemp(workTemplate);
    if (!workDir) {
        out.warnings.push_back("cannot make a work folder for the fonts: " +
                               std::string(std::strerror(errno)));
        return out;
    }
    const fs::path work = workDir;
    const fs::path target = fs::path(siteDir) / folder;
    for (const std::string& family : families) {
        if (family.empty() || !done.insert(family).second)
            continue;
        std::string stem = FileStem(family);
        for (int n = 2; stems.count(stem); ++n)
            stem = FileStem(family) + "-" + std::to_string(n);
        stems.insert(stem);
        std::set<std::string> files;
        int published = 0;
        for (int weight : kLocalFontWeights) {
            const LvxFontMatch face = LvxFindFontFile(family, weight, false);
            if (face.file.empty() || !files.insert(face.file + "#" + std::to_string(face.index)).second)
                continue;
            const std::string name = stem + "-" + std::to_string(face.weight) + ".woff2";
            std::error_code ec;
            fs::create_directories(target, ec);
            if (ec || !ConvertToWoff2(face, target / name, work)) {
                out.warnings.push_back("the font " + family + " (" + face.file +
                                       ") could not be converted to WOFF2" +
                                       (ec ? ": " + ec.message() : std::string()));
                continue;
            }
            out.files.push_back(folder + "/" + name);
            out.css += "@font-face {\r\n   font-family: " + CssString(family) +
                       ";\r\n   font-style: normal;\r\n   font-weight: " + std::to_string(face.weight) +
                       ";\r\n   font-display: swap;\r\n   src: url(\"" + folder + "/" + name +
                       "\") format(\"woff2\");\r\n}\r\n";
            ++published;
        }
        if (published == 0 && files.empty())
            out.warnings.push_back(
                "the font " + family +
                " is not installed on this system; the page uses the system's fonts instead");
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return out;
}
