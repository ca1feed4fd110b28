// Publishing with the page's own fonts: the font found on the system and
// converted, the web-font service left out, and a missing font only warned about.
#include "host/cli.h"
#include "host/local_fonts.h"
#include "host/record_items.h"
#include "platform/font/font_match.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Runs the host's publish command as a separate process and reads back the site it wrote; the
// conversion count, the CSS quoting and the link test are checked by calling the font functions
// directly. Tests that need a real font ask the system for it first and skip when there is none. A
// player with another font is made by saving the default record and rewriting one item of it, and
// that file reaches publish through --record. The checks then read the written files, the text of
// index.html, the warnings and the exit status together.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LocalFontsTest : ::testing::Test {
    // gtest builds a new fixture for each test, so each starts with a folder of its own and names
    // such as "site" can repeat between tests.
    const TempFolder base{"lvx-fonts"};

    // A record of the default player with another font name.
    fs::path RecordWithFont(const std::string& family) {
        const fs::path rec = base / "player.lvxr";
        // The ASSERT macros return without a value, which a function that returns a path cannot
        // do, so a failed save is recorded with EXPECT.
        EXPECT_EQ(RunHost("save '" + rec.string() + "'").status, 0);
        const std::string bytes = ReadAll(rec);
        std::vector<RecordItem> items = ReadRecordItems(std::vector<BYTE>(bytes.begin(), bytes.end()));
        // The item is addressed by its position: index 2 is the one whose text publish takes as
        // the font family. A change in the order of a record's items must be followed here.
        items[2].text = Wide(family);
        const std::vector<BYTE> out = WriteRecordItems(items);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a host process is given its path.
        std::ofstream(rec, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
        return rec;
    }
};

TEST_F(LocalFontsTest, ThePlayersFontIsPublishedAsWoff2AndTheServiceIsLeftOut) {
    if (LvxFindFontFile("Inter", 500, false).file.empty())
        GTEST_SKIP() << "the Inter font is not installed (Debian fonts-inter, tools/setup.sh)";
    const fs::path site = base / "site";
    const HostRun r = RunHost("publish '" + site.string() + "' --local-fonts");
    ASSERT_EQ(r.status, 0) << r.err;
    // The new player's sample tracks are warned about; the fonts add no warning.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "");
    // An empty error text would pass the check above as well, so this one proves that the single
    // line is there and is the expected warning.
    EXPECT_NE(r.err.find("lumivox1 still holds the sample tracks"), std::string::npos) << r.err;
    const std::string page = ReadAll(site / "index.html");
    EXPECT_EQ(page.find("fonts.googleapis.com"), std::string::npos);
    // The search is cut at the closing head tag, so that links in the body do not count.
    EXPECT_EQ(page.substr(0, page.find("</head>")).find("https://"), std::string::npos)
        << "the head loads nothing from another site";
    // Each weight in two files: the Latin characters, named last so that they win where both
    // apply, and the rest of the face, which a browser loads only for other scripts.
    for (int weight : kLocalFontWeights) {
        // For weight 500 the two names are fonts/inter-500.woff2 and fonts/inter-500-latin.woff2.
        const std::string rest = "fonts/inter-" + std::to_string(weight) + ".woff2";
        const std::string latin = "fonts/inter-" + std::to_string(weight) + "-latin.woff2";
        // WOFF2 files begin with these four bytes. ReadAll gives an empty string for a file it
        // cannot open, so this also fails when the file was not written.
        EXPECT_EQ(ReadAll(site / rest).substr(0, 4), "wOF2") << rest;
        EXPECT_EQ(ReadAll(site / latin).substr(0, 4), "wOF2") << latin;
        EXPECT_LT(fs::file_size(site / latin), fs::file_size(site / rest)) << latin;
        // The text is compared byte for byte, with the page's CRLF line ends and indentation, and
        // stops after the opening quote of the url so that either file name can follow.
        const std::string face =
            "font-weight: " + std::to_string(weight) + ";\r\n   font-display: swap;\r\n   src: url(\"";
        // This rule closes right after its format, which shows that it has no unicode-range and
        // applies to every character, while the Latin rule below must go on with one.
        const size_t restRule = page.find(face + rest + "\") format(\"woff2\");\r\n}");
        const size_t latinRule =
            page.find(face + latin + "\") format(\"woff2\");\r\n   unicode-range: U+0000-00FF, ");
        EXPECT_NE(restRule, std::string::npos) << rest;
        EXPECT_NE(latinRule, std::string::npos) << latin;
        // Where two rules of the same family and weight both cover a character, CSS takes the
        // later one. A missing Latin rule would give npos, larger than every position, so this
        // order means something only beside the two checks above.
        EXPECT_LT(restRule, latinRule) << weight;
    }
    EXPECT_NE(page.find("font-family: \"Inter\";"), std::string::npos);

    // Without the choice the page is as it always was.
    const fs::path plain = base / "plain";
    ASSERT_EQ(RunHost("publish '" + plain.string() + "'").status, 0);
    EXPECT_NE(ReadAll(plain / "index.html")
                  .find("<link rel=\"stylesheet\" href=\"https://fonts.googleapis.com/css2"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(plain / "fonts"));
}

// Every page of a site publishes the same fonts: they are converted once, and
// each page's site folder gets the same bytes.
TEST_F(LocalFontsTest, EachFaceIsConvertedOncePerProcessWhateverThePagesThatTakeIt) {
    if (LvxFindFontFile("Inter", 500, false).file.empty())
        GTEST_SKIP() << "the Inter font is not installed (Debian fonts-inter, tools/setup.sh)";
    fs::create_directories(base / "one");
    fs::create_directories(base / "two");
    // The counter runs for the whole process, so the test works with differences from this value
    // and not with totals.
    const size_t before = LocalFontConversions();
    const LocalFonts first = PublishLocalFonts({"Inter"}, (base / "one").string());
    const size_t converted = LocalFontConversions() - before;
    // gtest evaluates the message only when the assertion fails, so warnings[0] is read only when
    // there is a warning.
    ASSERT_TRUE(first.warnings.empty()) << first.warnings[0];
    ASSERT_FALSE(first.files.empty());
    // This holds only while no earlier test in this process has converted Inter. The other tests
    // publish through the host, and conversions made in that process are not counted here.
    EXPECT_GT(converted, 0u);
    // One conversion per weight is the upper limit, although each weight ends up as two files.
    EXPECT_LE(converted, std::size(kLocalFontWeights));
    const LocalFonts second = PublishLocalFonts({"Inter"}, (base / "two").string());
    EXPECT_EQ(LocalFontConversions() - before, converted) << "the second page converted the faces again";
    EXPECT_EQ(second.css, first.css);
    // The loop below uses the first list for both folders, so the lists must be equal before it
    // starts.
    ASSERT_EQ(second.files, first.files);
    for (const std::string& f : first.files) {
        // The names are relative to the site folder, so the same one leads to both copies. Two
        // missing files would compare equal as empty strings; the signature check after this rules
        // that out.
        EXPECT_EQ(ReadAll(base / "two" / f), ReadAll(base / "one" / f)) << f;
        EXPECT_EQ(ReadAll(base / "two" / f).substr(0, 4), "wOF2") << f;
    }
}

TEST_F(LocalFontsTest, AFontThatIsNotInstalledIsWarnedAboutAndThePageStillPublishes) {
    const fs::path rec = RecordWithFont("No Such Family Anywhere");
    const fs::path site = base / "site";
    const HostRun r =
        RunHost("publish '" + site.string() + "' --local-fonts --record '" + rec.string() + "'");
    // A missing font is a warning and not an error, so the exit status stays 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: the font No Such Family Anywhere is not installed"), std::string::npos)
        << r.err;
    const std::string page = ReadAll(site / "index.html");
    EXPECT_EQ(page.find("@font-face"), std::string::npos);
    // The service is not brought back as a replacement for the missing font; the page relies on
    // the font stack alone.
    EXPECT_EQ(page.find("fonts.googleapis.com"), std::string::npos);
    EXPECT_NE(page.find("\"No Such Family Anywhere\", Inter, Arial, sans-serif"), std::string::npos);
}

// Links planted in the site are not written through: a link at a font's file
// name is replaced by the font, and a link at the fonts folder is not entered
// but reported, as for any published file, with a failing exit.
TEST_F(LocalFontsTest, FontsAreNotWrittenThroughLinksPlantedInTheSite) {
    if (LvxFindFontFile("Inter", 500, false).file.empty())
        GTEST_SKIP() << "the Inter font is not installed (Debian fonts-inter, tools/setup.sh)";
    const fs::path outside = base / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "precious") << "precious";

    const fs::path atFile = base / "at-file";
    fs::create_directories(atFile / "fonts");
    // The link must have a name that publish really writes, here the Latin file of weight 500.
    // Under another name it would never be touched and the checks would prove nothing.
    fs::create_symlink(outside / "precious", atFile / "fonts/inter-500-latin.woff2");
    HostRun r = RunHost("publish '" + atFile.string() + "' --local-fonts");
    EXPECT_EQ(r.status, 0) << r.err;
    // A plain comparison keeps a failure message short; EXPECT_EQ would print the whole file,
    // which would be font data if the link had been followed.
    EXPECT_TRUE(ReadAll(outside / "precious") == "precious") << "the linked file was written through";
    EXPECT_FALSE(fs::is_symlink(atFile / "fonts/inter-500-latin.woff2"));
    EXPECT_EQ(ReadAll(atFile / "fonts/inter-500-latin.woff2").substr(0, 4), "wOF2");

    const fs::path atFolder = base / "at-folder";
    fs::create_directories(atFolder);
    fs::create_directory_symlink(outside, atFolder / "fonts");
    r = RunHost("publish '" + atFolder.string() + "' --local-fonts");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find((atFolder / "fonts").string() + " is a symbolic link"), std::string::npos) << r.err;
    std::vector<std::string> inside;
    // The folder is listed through its real path. Anything beside the one file made above would
    // have come in through the fonts link.
    for (const auto& f : fs::directory_iterator(outside))
        inside.push_back(f.path().filename().string());
    EXPECT_EQ(inside, std::vector<std::string>{"precious"});
}

// A face without a single Latin character, in a file without an extension,
// is warned about and the page keeps the font stack.
TEST_F(LocalFontsTest, AFontWithoutLatinCharactersIsWarnedAboutAndLeftToTheFontStack) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(dejavu))
        GTEST_SKIP() << "DejaVu Sans is not installed (Debian fonts-dejavu-core)";
    const fs::path fonts = base / "fontdir";
    fs::create_directories(fonts);
    // The script cuts DejaVu Sans down to U+0391 to U+03C9, as Python's range leaves out its end.
    // Keeping all name records lets the loop rename the family and full names, by which the font
    // is then looked up; the PostScript name, number 6, may not contain spaces.
    const std::string make = "from fontTools.ttLib import TTFont\n"
                             "from fontTools import subset\n"
                             "import sys\n"
                             "f = TTFont(sys.argv[1])\n"
                             "o = subset.Options()\n"
                             "o.name_IDs = ['*']\n"
                             "s = subset.Subsetter(o)\n"
                             "s.populate(unicodes=range(0x391, 0x3CA))\n"
                             "s.subset(f)\n"
                             "for r in f['name'].names:\n"
                             "    if r.nameID in (1, 4, 16): r.string = 'Lvx Greek Only'\n"
                             "    if r.nameID == 6: r.string = 'LvxGreekOnly'\n"
                             "f.save(sys.argv[2])\n";
    if (std::system(("/usr/bin/python3 -c " + ShellQuote(make) + " " + dejavu + " " +
                     ShellQuote((fonts / "greekface").string()) + " 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "fontTools is not installed (Debian python3-fonttools)";
    const fs::path conf = base / "fonts.conf";
    // The system's configuration is included, so installed fonts stay visible beside the new
    // folder. The cache goes to the temporary folder, which keeps the test's font out of the
    // user's own cache.
    std::ofstream(conf) << "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
                           "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include><dir>"
                        << fonts.string() << "</dir><cachedir>" << (base / "cache").string()
                        << "</cachedir></fontconfig>";
    const fs::path rec = RecordWithFont("Lvx Greek Only");
    const fs::path site = base / "site";
    // env sets the variable for the host process alone; font lookups made in this test process
    // keep the system's configuration.
    const HostRun r = RunHost("publish '" + site.string() + "' --local-fonts --record '" + rec.string() + "'",
                              HostStderr::Separate, "env FONTCONFIG_FILE=" + ShellQuote(conf.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: the font Lvx Greek Only (" + (fonts / "greekface").string() +
                         ") has no Latin characters"),
              std::string::npos)
        << r.err;
    const std::string page = ReadAll(site / "index.html");
    EXPECT_EQ(page.find("@font-face"), std::string::npos);
    EXPECT_NE(page.find("\"Lvx Greek Only\", Inter, Arial, sans-serif"), std::string::npos);
}

// Each special character becomes a backslash, its code in hex and a space. The space ends the
// escape: a quote is 22 in hex, and without the space the b of a"b would be read as a further hex
// digit. The angle brackets are escaped because an HTML parser ends a style element at its closing
// tag even inside a CSS string.
TEST(LocalFonts, FamilyNamesCannotLeaveTheirCssStringOrStyleElement) {
    struct Case {
        const char* family;
        const char* css;
    } cases[] = {
        {"Inter", "\"Inter\""},
        {"Open Sans", "\"Open Sans\""},
        {"a\"b", "\"a\\22 b\""},
        {"</style><script>", "\"\\3c /style\\3e \\3c script\\3e \""},
        {"back\\slash", "\"back\\5c slash\""},
        {"line\nbreak", "\"line\\a break\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CssString(c.family), c.css) << c.family;
}

TEST(LocalFonts, OnlyTheWebFontServicesLinkIsRecognised) {
    EXPECT_TRUE(IsWebFontLink(
        "<link rel=\"stylesheet\" "
        "href=\"https://fonts.googleapis.com/css2?family=Inter:wght@500;700;900&display=swap\">"));
    // Each refused line has one half of what is looked for: the first is a stylesheet link to the
    // site's own file, the second names the service's host but is a script.
    EXPECT_FALSE(IsWebFontLink("<link rel=\"stylesheet\" href=\"css/lumivox.css\">"));
    EXPECT_FALSE(IsWebFontLink("<script src=\"https://fonts.googleapis.com/x.js\"></script>"));
}
} // namespace
