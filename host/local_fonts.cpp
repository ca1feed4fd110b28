#include "host/local_fonts.h"
#include "host/module.h"
#include "host/process.h"
#include "host/published_files.h"
#include "host/record_files.h"
#include "host/record_items.h"
#include "platform/font/font_match.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {
// Items 1-3 of the record: version, id, font name.
constexpr size_t kRecordFontNameItem = 3;

// A converter run quietly, with its arguments as they are; true when it succeeded.
bool Run(const std::vector<std::string>& argv) {
    return RunProgram(argv, true) == 0;
}

// The split script's answer for a face that holds none of the Latin range.
constexpr int kNoLatinStatus = 3;
enum class Split { Done, NoLatin, Failed };

// The characters of Western European text, the part of a face that nearly
// every page needs; the rest of the face goes into a second file that a
// browser loads only for a page that uses one of its characters.
const char* const kLatinRange = "U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, "
                                "U+2000-206F, U+2074, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, "
                                "U+FEFF, U+FFFD";

// Splits one face with fontTools into two WOFF2 files, the Latin part and the
// rest (which may not be written when the face has nothing beyond Latin).
Split SplitToWoff2(const LvxFontMatch& face, const fs::path& latin, const fs::path& rest) {
    static const char* const script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools import subset\n"
        "src, index, latin_out, rest_out, ranges = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], "
        "sys.argv[5]\n"
        "latin = set()\n"
        "for part in ranges.replace('U+', '').split(','):\n"
        "    lo, _, hi = part.strip().partition('-')\n"
        "    latin.update(range(int(lo, 16), int(hi or lo, 16) + 1))\n"
        "codes = set(TTFont(src, fontNumber=index).getBestCmap() or {})\n"
        "def save(chars, out):\n"
        "    font = TTFont(src, fontNumber=index)\n"
        "    options = subset.Options()\n"
        "    options.flavor = 'woff2'\n"
        "    options.layout_features = ['*']\n"
        "    options.name_IDs = ['*']\n"
        "    options.notdef_outline = True\n"
        "    s = subset.Subsetter(options)\n"
        "    s.populate(unicodes=chars)\n"
        "    s.subset(font)\n"
        "    font.flavor = 'woff2'\n"
        "    font.save(out)\n"
        "if not codes & latin:\n"
        "    sys.exit(3)\n"
        "save(codes & latin, latin_out)\n"
        "if codes - latin:\n"
        "    save(codes - latin, rest_out)\n";
    // Debian's python3-fonttools serves the system's interpreter, which another
    // python3 earlier on the PATH may not be.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::optional<int> status =
            RunProgram({python, "-c", script, face.file, std::to_string(face.index), latin.string(),
                        rest.string(), kLatinRange},
                       true);
        if (status == kNoLatinStatus)
            return Split::NoLatin;
        if (status == 0 && fs::is_regular_file(latin))
            return Split::Done;
    }
    return Split::Failed;
}

// Without fontTools, the whole face in one file (woff2_compress reads only
// single faces, not collections).
bool WholeToWoff2(const LvxFontMatch& face, const fs::path& out, const fs::path& work) {
    if (face.index != 0)
        return false;
    std::error_code ec;
    // The converter names its output after its input: the face's extension is
    // kept, and a file without one is converted under a name without one.
    const fs::path copy = work / ("face" + fs::path(face.file).extension().string());
    fs::copy_file(face.file, copy, fs::copy_options::overwrite_existing, ec);
    fs::path made = copy;
    made.replace_extension(".woff2");
    if (ec || !Run({"woff2_compress", copy.string()}) || !fs::is_regular_file(made))
        return false;
    fs::rename(made, out, ec);
    return !ec;
}

std::string FontFace(const std::string& family, int weight, const std::string& file, const char* range) {
    std::string css = "@font-face {\r\n   font-family: " + CssString(family) +
                      ";\r\n   font-style: normal;\r\n   font-weight: " + std::to_string(weight) +
                      ";\r\n   font-display: swap;\r\n   src: url(\"" + file + "\") format(\"woff2\");\r\n";
    if (range)
        css += std::string("   unicode-range: ") + range + ";\r\n";
    return css + "}\r\n";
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

size_t LocalFontSteps(const std::vector<std::string>& families) {
    std::set<std::string> distinct;
    for (const std::string& f : families)
        if (!f.empty())
            distinct.insert(f);
    return distinct.size() * std::size(kLocalFontWeights);
}

LocalFonts PublishLocalFonts(const std::vector<std::string>& families, const std::string& siteDir,
                             const std::string& folder, PublishedFiles* readBack,
                             const std::function<void()>& faceDone) {
    LocalFonts out;
    std::set<std::string> done, stems;
    char workTemplate[] = "/tmp/lumivox-fonts-XXXXXX";
    const char* workDir = ::mkdtemp(workTemplate);
    if (!workDir) {
        out.warnings.push_back("cannot make a work folder for the fonts: " +
                               std::string(std::strerror(errno)));
        return out;
    }
    // The converters write into the work folder only; what they made is then
    // put into the site the way media files are, into a folder opened once
    // without following links, each file renamed into place.
    const fs::path work = workDir;
    const RemovedAtEnd removeWork(work.string());
    const std::string site = WithSlash(siteDir);
    std::optional<LvxFolder> target;
    const auto place = [&](const fs::path& made, const std::string& fileName) {
        if (!target)
            target = LvxFolder::OpenBelow(Wide(site), Wide(folder), true);
        const std::string relative = folder + "/" + fileName;
        std::error_code ec;
        const auto size = fs::file_size(made, ec);
        if (readBack)
            readBack->ExpectWritten(site, relative, ec ? -1 : (long long)size);
        if (!target->CopyFileIn(Wide(made.string()), Wide(fileName)) && !readBack)
            out.warnings.push_back("cannot write " + site + relative + ": " +
                                   std::strerror(target->Error() ? target->Error() : EIO));
        out.files.push_back(relative);
    };
    for (const std::string& family : families) {
        if (family.empty() || !done.insert(family).second)
            continue;
        std::string stem = FileStem(family);
        for (int n = 2; stems.count(stem); ++n)
            stem = FileStem(family) + "-" + std::to_string(n);
        stems.insert(stem);
        std::set<std::string> files;
        int published = 0;
        // One face of the family: false when it is not published.
        const auto publishFace = [&](int weight) {
            const LvxFontMatch face = LvxFindFontFile(family, weight, false);
            if (face.file.empty() || !files.insert(face.file + "#" + std::to_string(face.index)).second)
                return false;
            const std::string name = stem + "-" + std::to_string(face.weight);
            const fs::path latin = work / (name + "-latin.woff2"), rest = work / (name + ".woff2");
            const Split split = SplitToWoff2(face, latin, rest);
            if (split == Split::Done) {
                // The whole range first: for a character both cover, the face named last wins.
                if (fs::is_regular_file(rest)) {
                    place(rest, name + ".woff2");
                    out.css += FontFace(family, face.weight, out.files.back(), nullptr);
                }
                place(latin, name + "-latin.woff2");
                out.css += FontFace(family, face.weight, out.files.back(), kLatinRange);
            } else if (split == Split::NoLatin) {
                out.warnings.push_back("the font " + family + " (" + face.file +
                                       ") has no Latin characters; the page uses its font stack instead");
                return false;
            } else if (WholeToWoff2(face, rest, work)) {
                place(rest, name + ".woff2");
                out.css += FontFace(family, face.weight, out.files.back(), nullptr);
            } else {
                out.warnings.push_back("the font " + family + " (" + face.file +
                                       ") could not be converted to WOFF2");
                return false;
            }
            return true;
        };
        for (int weight : kLocalFontWeights) {
            if (publishFace(weight))
                ++published;
            if (faceDone)
                faceDone();
        }
        if (published == 0 && files.empty())
            out.warnings.push_back(
                "the font " + family +
                " is not installed on this system; the page uses the system's fonts instead");
    }
    return out;
}
