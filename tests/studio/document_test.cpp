// The studio's document without a window: every change is one step that
// undo puts back exactly, the saved state is known, and the recent list.
#include "host/record_items.h"
#include "host/studio/document.h"
#include "host/studio/recent.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Drives StudioDocument and the small helpers around it with no window, comparing whole states
// before and after each step. The module is loaded on the first call and shared by the documents
// the tests build. Insert and Remove record their own undo steps; a move or a property edit has to
// take StateOf first, make the change, then hand both states to Record. Take turns the current
// page into a Snapshot, so undo and redo are checked by value. The later tests cover pages,
// saving, publishing, the dock hint, titles and the recent list.
const ElementModule& Module() {
    static ElementModule m(LVX_MODULE_PATH);
    return m;
}

// The three lists run in parallel, one entry per player in page order, so a player that returns at
// another position also makes two snapshots differ.
struct Snapshot {
    std::vector<std::string> ids;
    std::vector<RECT> bounds;
    std::vector<std::vector<BYTE>> records;
    bool operator==(const Snapshot& o) const {
        // The number of bounds is compared here too, so the loop below can index both lists with
        // one counter.
        if (ids != o.ids || records != o.records || bounds.size() != o.bounds.size())
            return false;
        for (size_t i = 0; i < bounds.size(); ++i)
            if (bounds[i].left != o.bounds[i].left || bounds[i].top != o.bounds[i].top ||
                bounds[i].right != o.bounds[i].right || bounds[i].bottom != o.bounds[i].bottom)
                return false;
        return true;
    }
};

// Copies ids, bounds and record bytes instead of keeping pointers, so a snapshot stays usable
// after the document removes its players or makes their elements again.
Snapshot Take(StudioDocument& d) {
    Snapshot s;
    for (StudioPlayer& p : d.Players()) {
        s.ids.push_back(p.id);
        s.bounds.push_back(p.bounds);
        s.records.push_back(StoreRecordBytes(*p.element));
    }
    return s;
}

// What the property sheet's OK does to an element, done through its record:
// a new mini label, a larger font, and the six sizes stored as the record of
// the breakpoint being designed.
void EditAsTheSheetWould(StudioPlayer& p, const char* label, int breakpoint) {
    // Items are addressed by their position in the record, so these indexes must follow any change
    // to the record's field order.
    std::vector<RecordItem> items = ReadRecordItems(StoreRecordBytes(*p.element));
    items[63].text = CString::FromUtf8(label); // m_labelMini
    // This comes before the sizes are formatted, so the breakpoint's entry holds the enlarged font
    // size too.
    items[3].number += 2;                      // m_fontSize
    CString sizes;
    // font size, padding, gap, small gap, icon size, cover size
    sizes.Format(u"%d|%d|%d|%d|%d|%d", items[3].number, items[12].number, items[15].number, items[16].number,
                 items[13].number, items[11].number);
    CString key;
    key.Format(u"%d", breakpoint);
    auto& map = items[69].map;
    // Any entry for this breakpoint goes first, so the map ends up with one entry per key.
    std::erase_if(map, [&](const auto& kv) { return kv.first == key; });
    map.emplace_back(key, sizes);
    // The edited record replaces the element's data as a whole; the next call then brings up the
    // sizes stored for the breakpoint, so the element shows what was just edited.
    LoadRecordBytes(*p.element, WriteRecordItems(items), "test");
    p.element->LoadBreakpointData(breakpoint, 0);
}

TEST(StudioHistory, EveryChangeUndoesAndRedoesExactly) {
    StudioDocument d(Module());
    // These two inserts create lumivox1 and lumivox2, which the changes below look up by id. Each
    // round ends with an undo, so every change starts from the same two players.
    d.Insert();
    d.Insert();
    struct Change {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Change> changes = {
        {"Insert Player", [&] { d.Insert(); }},
        {"Delete Player", [&] { d.Remove("lumivox1"); }},
        {"Move",
         [&] {
             StudioPlayer& p = *d.Find("lumivox2");
             const PlayerState before = d.StateOf(p, false);
             RECT r = p.bounds;
             // Opposite edges move by the same amount, 30 across and 12 down, so the size stays
             // the same.
             r.left += 30, r.right += 30, r.top += 12, r.bottom += 12;
             d.SetBounds(p, r);
             // SetBounds has already moved the player; Record only adds the step that lets undo
             // and redo switch between the two states.
             d.Record({"Move", {{p.id, before, d.StateOf(p, false)}}});
         }},
        {"Properties",
         [&] {
             StudioPlayer& p = *d.Find("lumivox1");
             const PlayerState before = d.StateOf(p, true);
             EditAsTheSheetWould(p, "Dock", -1);
             d.Record({"Properties", {{p.id, before, d.StateOf(p, true)}}});
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take(d);
        c.run();
        const Snapshot after = Take(d);
        // Without this check, a change that did nothing would make the undo comparison pass for no
        // reason.
        ASSERT_FALSE(before == after);
        ASSERT_TRUE(d.CanUndo());
        EXPECT_EQ(d.UndoName(), c.name);
        d.Undo();
        EXPECT_TRUE(Take(d) == before);
        EXPECT_EQ(d.RedoName(), c.name);
        d.Redo();
        EXPECT_TRUE(Take(d) == after);
        d.Undo();
    }
}

TEST(StudioHistory, DeletingTheOnlyPlayerIsAChangeAndUndoBringsItBackWhereItWas) {
    StudioDocument d(Module());
    d.Insert();
    d.Insert();
    d.Insert();
    const TempFolder dir("lvx-history");
    const fs::path file = dir / "site.lvxp";
    d.Save(file.string());
    EXPECT_FALSE(d.Dirty());
    // The middle player goes first, then the first, then the last. Undo runs backwards: lumivox3
    // returns alone, lumivox1 goes in before it and lumivox2 between them, so each step must
    // remember its position.
    d.Remove("lumivox2");
    d.Remove("lumivox1");
    d.Remove("lumivox3");
    EXPECT_TRUE(d.Players().empty());
    EXPECT_TRUE(d.Dirty()) << "a page whose players were all deleted has unsaved changes";
    d.Undo();
    d.Undo();
    d.Undo();
    ASSERT_EQ(d.Players().size(), 3u);
    EXPECT_EQ(d.Players()[0].id, "lumivox1");
    EXPECT_EQ(d.Players()[1].id, "lumivox2");
    EXPECT_EQ(d.Players()[2].id, "lumivox3");
    EXPECT_FALSE(d.Dirty()) << "undone back to what was saved";
    // One step away from the saved state is enough to count as unsaved again.
    d.Redo();
    EXPECT_TRUE(d.Dirty());
}

TEST(StudioHistory, PropertiesUndoRestoresTheRecordAtTheBreakpointBeingDesigned) {
    StudioDocument d(Module());
    StudioPlayer& p = d.Insert();
    // The breakpoint is chosen before the state is taken, so the step records the element as it
    // was at 768.
    d.SelectBreakpoint(768);
    const std::vector<BYTE> at768 = StoreRecordBytes(*p.element);
    const PlayerState before = d.StateOf(p, true);
    EditAsTheSheetWould(p, "Small", 768);
    d.Record({"Properties", {{p.id, before, d.StateOf(p, true)}}});
    // Undo is run from the desktop view although the step was made at 768, so restoring must not
    // depend on which breakpoint is showing.
    d.SelectBreakpoint(-1);
    d.Undo();
    // The element made again from the record shows the desktop's sizes, and
    // at 768 it is the element as it was before OK.
    StudioDocument fresh(Module());
    StudioPlayer& q = fresh.Insert();
    EXPECT_EQ(StoreRecordBytes(*d.Find(p.id)->element), StoreRecordBytes(*q.element));
    d.SelectBreakpoint(768);
    EXPECT_EQ(StoreRecordBytes(*d.Find(p.id)->element), at768);
}

TEST(StudioHistory, ANewStepDropsRedoAndAnUnchangedOneIsNoStep) {
    StudioDocument d(Module());
    StudioPlayer& p = d.Insert();
    // Both states are equal, so nothing is added and the insert remains the latest step.
    d.Record({"Move", {{p.id, d.StateOf(p, false), d.StateOf(p, false)}}});
    EXPECT_EQ(d.UndoName(), "Insert Player");
    d.Insert();
    d.Undo();
    EXPECT_TRUE(d.CanRedo());
    // The undone insert is waiting for redo here; a new step makes it unreachable.
    d.Remove("lumivox1");
    EXPECT_FALSE(d.CanRedo());
    // Two steps are already in the history, so this brings the total to seven more than the limit,
    // and only the limit's number can be undone.
    for (size_t i = 0; i < StudioDocument::kHistoryLimit + 5; ++i)
        d.Insert();
    size_t undone = 0;
    while (d.CanUndo()) {
        d.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, StudioDocument::kHistoryLimit);
}

// The canvas's dock hint stands where the runtime stylesheet puts the dock:
// the numbers are read from the stylesheet the module publishes.
TEST(StudioPages, EachPageKeepsItsPlayersAndItsOwnUndoSteps) {
    StudioDocument d(Module());
    d.New();
    d.Insert("hero");
    const Snapshot home = Take(d);
    // Adding a page also makes it the current one, so the inserts that follow land on the tour.
    d.AddPage("tour", "Tour & more");
    EXPECT_EQ(d.CurrentPage(), 1u);
    EXPECT_TRUE(d.Players().empty()) << "a new page starts empty";
    EXPECT_FALSE(d.CanUndo()) << "its history is its own";
    d.Insert("lumivox1");
    d.Insert("lumivox2");
    const Snapshot tour = Take(d);
    d.SwitchPage(0);
    EXPECT_TRUE(Take(d) == home);
    EXPECT_EQ(d.UndoName(), "Insert Player");
    // Home's insert is undone while the tour keeps its own two steps, and it is still there to
    // redo after undo and redo on the tour.
    d.Undo();
    EXPECT_TRUE(d.Players().empty());
    d.SwitchPage(1);
    EXPECT_TRUE(Take(d) == tour);
    d.Undo();
    EXPECT_EQ(d.Players().size(), 1u) << "undo on the tour undoes the tour's last step only";
    d.Redo();
    d.SwitchPage(0);
    d.Redo();
    EXPECT_TRUE(Take(d) == home);

    const TempFolder t("lvx-studio-pages");
    const std::string path = (t.path / "site.lvxp").string();
    // The name is given without an extension and stored as the-tour.html. The players of the page
    // are not touched.
    d.RenamePage(1, "the-tour", "The tour");
    d.Save(path);
    EXPECT_FALSE(d.Dirty());
    // The file is read without a StudioDocument, so this checks what was written and not what the
    // document still holds in memory.
    const Project saved = LoadProject(path);
    ASSERT_EQ(saved.pages.size(), 2u);
    EXPECT_EQ(saved.pages[0].players.size(), 1u);
    EXPECT_EQ(saved.pages[1].name, "the-tour.html");
    EXPECT_EQ(saved.pages[1].title, "The tour");
    EXPECT_EQ(saved.pages[1].players.size(), 2u);

    StudioDocument e(Module());
    e.Open(path);
    EXPECT_TRUE(Take(e) == home);
    e.SwitchPage(1);
    EXPECT_TRUE(Take(e) == tour);
    EXPECT_FALSE(e.Dirty()) << "switching pages changes nothing";
    e.Insert("third");
    // The edited page is left before asking, so Dirty has to look at the pages that are not
    // showing as well.
    e.SwitchPage(0);
    EXPECT_TRUE(e.Dirty()) << "a step on a page not shown still counts";
}

TEST(StudioPages, ThePageListRefusesWhatWouldBreakTheSite) {
    StudioDocument d(Module());
    d.New();
    // A project keeps at least one page. The refused calls here throw HostError and leave both the
    // list and the saved state alone.
    EXPECT_THROW(d.RemovePage(0), HostError);
    // New already made a page called index. The next two fail on the name itself: one climbs out
    // of the folder, the other has a capital letter.
    EXPECT_THROW(d.AddPage("index", ""), HostError);
    EXPECT_THROW(d.AddPage("../up", ""), HostError);
    EXPECT_THROW(d.AddPage("Tour", ""), HostError);
    EXPECT_EQ(d.Pages().size(), 1u);
    EXPECT_FALSE(d.Dirty());
    // A name that already ends in .html is kept as given, and an empty title is filled from the
    // name without its extension.
    d.AddPage("about.html", "");
    EXPECT_EQ(d.Pages()[1].title, "about");
    EXPECT_TRUE(d.Dirty());
    EXPECT_THROW(d.RenamePage(1, "index", "x"), HostError);
    EXPECT_EQ(d.Pages()[1].name, "about.html");
    d.Insert("p1");
    // Removing the page being designed designs the one before it.
    d.RemovePage(1);
    EXPECT_EQ(d.Pages().size(), 1u);
    EXPECT_EQ(d.CurrentPage(), 0u);

    // A new project forgets the pages of the one before.
    const TempFolder t("lvx-studio-pages");
    const std::string path = (t.path / "site.lvxp").string();
    // The second page is saved and opened again, then New and a save to the same path must leave a
    // single page in the file.
    d.AddPage("tour", "Tour");
    d.Save(path);
    d.Open(path);
    d.New();
    d.Save(path);
    EXPECT_EQ(LoadProject(path).pages.size(), 1u);
}

TEST(StudioPages, PublishingWritesEveryPage) {
    StudioDocument d(Module());
    d.New();
    d.Insert("lumivox1");
    d.AddPage("tour", "Tour");
    // The same id is used on both pages, so ids need to be unique only within a page.
    d.Insert("lumivox1");
    // The tour is not the page being shown when publishing starts, so its file proves that more
    // than the current page is written.
    d.SwitchPage(0);
    const TempFolder t("lvx-studio-pages");
    const std::string first = d.Publish((t.path / "site").string());
    EXPECT_EQ(first, (t.path / "site" / "index.html").string());
    std::ifstream in(t.path / "site" / "tour.html");
    const std::string tour{std::istreambuf_iterator<char>(in), {}};
    // The navigation must mark the link to the page itself as current, under the page's title.
    EXPECT_NE(tour.find("aria-current=\"page\">Tour</a>"), std::string::npos) << tour;
    EXPECT_NE(tour.find("id=\"lumivox1\""), std::string::npos);
}

TEST(StudioDockHint, PlacementIsTheRuntimeStylesheets) {
    std::ifstream in(std::string(LVX_SOURCE_DIR) + "/web/lumivox.css");
    const std::string css{std::istreambuf_iterator<char>(in), {}};
    // The search text includes the line break and the indent, so reformatting the stylesheet
    // breaks this test even when the numbers stay the same.
    const size_t wide = css.find(".lvx-shell {\n  position: fixed;");
    ASSERT_NE(wide, std::string::npos);
    const std::string rule = css.substr(wide, css.find('}', wide) - wide);
    const DockPlacement d = PublishedDockPlacement(1200);
    EXPECT_NE(rule.find("bottom: " + std::to_string(d.bottom) + "px;"), std::string::npos) << rule;
    EXPECT_NE(rule.find("width: min(" + std::to_string(d.maxWidth) + "px, calc(100vw - " +
                        std::to_string(d.sideSpace) + "px));"),
              std::string::npos)
        << rule;
    const size_t media = css.find("@media (max-width: 560px) {");
    ASSERT_NE(media, std::string::npos);
    // The search starts at the media query; from the top it would find the wide rule again.
    const size_t narrow = css.find(".lvx-shell {", media);
    const std::string small = css.substr(narrow, css.find('}', narrow) - narrow);
    // The query includes 560 itself, so that is the widest narrow page, and 561 below must already
    // get the wide placement.
    for (int w : {560, 480, 320}) {
        const DockPlacement p = PublishedDockPlacement(w);
        EXPECT_NE(small.find("bottom: " + std::to_string(p.bottom) + "px;"), std::string::npos) << small;
        EXPECT_NE(small.find("width: calc(100vw - " + std::to_string(p.sideSpace) + "px);"),
                  std::string::npos)
            << small;
        // The narrow rule has no upper limit on the width, so the hint's limit must never be
        // smaller than the page.
        EXPECT_GE(p.maxWidth, w);
    }
    EXPECT_EQ(PublishedDockPlacement(561).bottom, d.bottom);
}

// The title names the project's file, not its folders, and marks unsaved
// changes in front, where a shortened title keeps it.
TEST(StudioTitle, NameOfTheProjectThenTheProgramWithTheUnsavedMarkInFront) {
    // An empty path stands for a project that has not been saved yet, and it can carry the unsaved
    // mark as well.
    struct Case {
        const char* path;
        bool dirty;
        const char* title;
    } const cases[] = {
        {"", false, "New project \u2014 Lumivox Studio"},
        {"", true, "\u2022 New project \u2014 Lumivox Studio"},
        {"/home/ann/sites/band.lvxp", false, "band.lvxp \u2014 Lumivox Studio"},
        {"/home/ann/sites/band.lvxp", true, "\u2022 band.lvxp \u2014 Lumivox Studio"},
        {"relative.lvxp", true, "\u2022 relative.lvxp \u2014 Lumivox Studio"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowTitle(c.path, c.dirty), c.title) << c.path << " " << c.dirty;
}

TEST(StudioStatus, CountsSpeakPlainly) {
    EXPECT_EQ(Counted(1, "track", "tracks"), "1 track");
    // Only 1 takes the singular, so zero reads as a plural. A page with no players gets a sentence
    // of its own instead of a count.
    EXPECT_EQ(Counted(0, "track", "tracks"), "0 tracks");
    EXPECT_EQ(Counted(12, "track", "tracks"), "12 tracks");
    EXPECT_EQ(PageSummary(1), "1 player; double-click a player to edit it");
    EXPECT_EQ(PageSummary(3), "3 players; double-click a player to edit it");
    EXPECT_EQ(PageSummary(0), "No players yet: insert one with Insert player (Ctrl+I)");
}

// Only the last part of the path counts, so the dot in my.dir is no extension. A trailing dot is
// replaced instead of doubled, and a leading one belongs to the name: .site becomes .site.lvxp.
// Another extension such as .v2 stays.
TEST(StudioSaveAs, ExtensionIsAddedOnlyWhenTheNameHasNone) {
    struct Case {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/p/site", "/p/site.lvxp"},  {"/p/site.lvxp", "/p/site.lvxp"},
        {"/p/site.v2", "/p/site.v2"}, {"/p/my.dir/site", "/p/my.dir/site.lvxp"},
        {"/p/site.", "/p/site.lvxp"}, {"/p/.site", "/p/.site.lvxp"},
        {"site", "site.lvxp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithProjectExtension(c.chosen), c.saved) << c.chosen;
}

TEST(StudioRecent, NewestFirstOnceEachAtMostEightAndKeptInTheFile) {
    const TempFolder dir("lvx-recent");
    // The test does not make the lumivox folder itself, so the first Add has to.
    const std::string file = (dir / "lumivox" / "recent-projects").string();
    {
        RecentProjects r(file);
        EXPECT_TRUE(r.Paths().empty());
        for (int i = 1; i <= 10; ++i)
            ASSERT_TRUE(r.Add("/p/site" + std::to_string(i) + ".lvxp"));
        // The path is tidied to /p/site4.lvxp before comparing, so the entry moves to the front
        // instead of appearing twice. Of the ten added, 10 down to 3 were left, which gives 4, 10,
        // 9, 8, 7, 6, 5, 3.
        ASSERT_TRUE(r.Add("/p/./site4.lvxp"));
        // A name with a line break is refused and leaves the list as it was.
        EXPECT_FALSE(r.Add("/p/bad\nname.lvxp"));
    }
    // A second object on the same file sees only what was stored, not what the first one held in
    // memory.
    RecentProjects again(file);
    const std::vector<std::string> want = {"/p/site4.lvxp", "/p/site10.lvxp", "/p/site9.lvxp",
                                           "/p/site8.lvxp", "/p/site7.lvxp",  "/p/site6.lvxp",
                                           "/p/site5.lvxp", "/p/site3.lvxp"};
    EXPECT_EQ(again.Paths(), want);
    again.Remove("/p/site9.lvxp");
    // Another fresh reader finds seven entries, so Remove writes the file at once.
    EXPECT_EQ(RecentProjects(file).Paths().size(), 7u);
    // The folder is the one the XDG rules name.
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    EXPECT_EQ(RecentProjects::DefaultFile(), file);
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and .config under HOME is used
    // instead.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(RecentProjects::DefaultFile(), "/home/ann/.config/lumivox/recent-projects");
}

} // namespace
