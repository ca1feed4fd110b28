// The names of dialogs/control_ids.h against the templates in resources/. The
// templates are data files that give bare numbers, so a number changed on one
// side alone compiles and leaves code talking to a control that is not there.
#include "dialogs/control_ids.h"
#include "platform/ui/dialog.h"
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every control id the templates give, with "file: KIND" of each control
// that carries it; statics (-1) and the platform's IDOK and IDCANCEL aside.
std::multimap<int, std::string> TemplateIds() {
    std::multimap<int, std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator(LVX_SOURCE_DIR "/resources")) {
        if (entry.path().extension() != ".dlg")
            continue;
        const std::string text = Slurp(entry.path());
        const LvxDialogTemplate t = LvxParseDialogTemplate(text.data(), text.size());
        for (const LvxDialogItem& it : t.items)
            if (it.id != -1 && it.id != IDOK && it.id != IDCANCEL)
                ids.emplace(it.id, entry.path().filename().string() + ": " + it.kind.ToUtf8());
    }
    return ids;
}

// The header's names that are given a number; the ranges, given in other
// names, are left out. A line that assigns a name in neither form fails the
// test, so a constant cannot slip past the reading.
std::multimap<int, std::string> HeaderIds() {
    std::multimap<int, std::string> ids;
    std::istringstream in(Slurp(LVX_SOURCE_DIR "/dialogs/control_ids.h"));
    const std::regex numbered(R"(^\s*(IDC_[A-Z0-9_]+) = ([0-9]+),$)");
    const std::regex derived(R"(^\s*IDC_[A-Z0-9_]+ = [A-Z0-9_ +-]*IDC_[A-Z0-9_ +-]+,$)");
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, m, numbered))
            ids.emplace(std::stoi(m[2]), m[1]);
        else if (line.find("IDC_") != std::string::npos && line.find('=') != std::string::npos) {
            EXPECT_TRUE(std::regex_match(line, derived)) << "cannot read: " << line;
        }
    }
    return ids;
}

std::string Names(const std::multimap<int, std::string>& ids, int id) {
    std::string names;
    for (auto [it, end] = ids.equal_range(id); it != end; ++it)
        names += " " + it->second;
    return names;
}

TEST(ControlIds, HeaderAndTemplatesNameTheSameControls) {
    const auto templates = TemplateIds();
    const auto header = HeaderIds();
    ASSERT_FALSE(templates.empty());
    for (const auto& [id, control] : templates) {
        EXPECT_EQ(templates.count(id), 1u)
            << id << " is given to more than one control:" << Names(templates, id);
        EXPECT_EQ(header.count(id), 1u) << control << " " << id << " has these names:" << Names(header, id);
    }
    for (const auto& [id, name] : header)
        EXPECT_EQ(templates.count(id), 1u) << name << " = " << id << " is no template's control";
}

// Every template of the resource script has one name in the header, made of
// its file's name ("track_editor.dlg" is IDD_TRACK_EDITOR), and every such
// name is a template of the script.
TEST(ControlIds, HeaderNamesEachTemplateOfTheResourceScript) {
    std::map<int, std::string> script; // number -> the name its file gives
    std::istringstream rc(Slurp(LVX_SOURCE_DIR "/resources/lumivox.rc"));
    const std::regex dialog(R"(^([0-9]+)\s+DIALOG\s+([a-z0-9_]+)\.dlg$)");
    std::smatch m;
    for (std::string line; std::getline(rc, line);)
        if (std::regex_match(line, m, dialog)) {
            std::string name = "IDD_" + m[2].str();
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_TRUE(script.emplace(std::stoi(m[1]), name).second) << line;
        }
    std::multimap<int, std::string> header;
    std::istringstream h(Slurp(LVX_SOURCE_DIR "/dialogs/control_ids.h"));
    const std::regex named(R"(^\s*(IDD_[A-Z0-9_]+) = ([0-9]+),$)");
    for (std::string line; std::getline(h, line);)
        if (std::regex_match(line, m, named))
            header.emplace(std::stoi(m[2]), m[1]);
    ASSERT_FALSE(script.empty());
    for (const auto& [id, name] : script)
        EXPECT_EQ(Names(header, id), " " + name) << id;
    for (const auto& [id, name] : header)
        EXPECT_EQ(script.count(id), 1u) << name << " = " << id << " is no template of the resource script";
}

// The runs that code walks by index: each member must be a control of the
// kind the run exchanges, so a run that grows over a neighbour fails here.
TEST(ControlIds, RangesCoverControlsOfOneKind) {
    struct Case {
        const char* range;
        int first, count;
        const char* control;
    };
    const Case cases[] = {
        {"IDC_SHOW", IDC_SHOW_FIRST, IDC_SHOW_COUNT, "settings.dlg: CHECKBOX"},
        {"IDC_SHOW2", IDC_SHOW2_FIRST, IDC_SHOW2_COUNT, "settings.dlg: CHECKBOX"},
        {"IDC_LABEL", IDC_LABEL_FIRST, IDC_LABEL_COUNT, "settings.dlg: EDITTEXT"},
    };
    const auto templates = TemplateIds();
    for (const Case& c : cases) {
        EXPECT_GT(c.count, 1) << c.range;
        for (int id = c.first; id < c.first + c.count; ++id)
            EXPECT_EQ(Names(templates, id), std::string(" ") + c.control) << c.range << " " << id;
    }
}
} // namespace
