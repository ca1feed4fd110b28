// The editing a design tool has, without a window: several players changed
// as one step, the clipboard's text, and the arranging and snapping rules.
#include "host/record_files.h"
#include "host/studio/arrange.h"
#include "host/studio/document.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// One module serves all the tests here: the static local is built on the first call and stays
// until the process ends, so a test's documents are gone before it is.
const ElementModule& Module() {
    static ElementModule m(LVX_MODULE_PATH);
    return m;
}

// The project file the document would save now, byte for byte.
std::string SavedBytes(StudioDocument& d, const TempFolder& dir) {
    // Each call writes over the same file, so a caller that needs an earlier state must keep the
    // returned string.
    const std::filesystem::path file = dir / "now.lvxp";
    d.Save(file.string());
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string. In the command loop below that makes
    // before and after equal, which stops the test instead of passing it.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Box(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Three players apart from one another, the middle one smaller and off to the right.
void ThreePlayers(StudioDocument& d) {
    d.Insert();
    d.Insert();
    d.Insert();
    // The tests count on the three being lumivox1 to lumivox3 in this order. No two share an edge
    // or a centre line, and the gaps are uneven, so every align and distribute command has
    // something to move: distributing vertically takes the middle one's top from 330 to 485, with
    // 245 above and below it.
    d.SetBounds(d.Players()[0], RECT{40, 40, 700, 240});
    d.SetBounds(d.Players()[1], RECT{300, 330, 900, 500});
    d.SetBounds(d.Players()[2], RECT{90, 900, 800, 1100});
}

TEST(StudioEditing, EachCommandIsOneStepThatUndoesAndRedoesToTheSameProjectBytes) {
    const TempFolder dir("lvx-editing");
    StudioDocument d(Module());
    ThreePlayers(d);
    const std::vector<std::string> all = {"lumivox1", "lumivox2", "lumivox3"};
    std::string clipboard;
    struct Change {
        const char* name;
        std::function<void()> run;
    };
    // The names are expected values as well as labels, since UndoName must give exactly this text
    // after the command has run. Every command starts from the same three players, so a new entry
    // may use any of the three ids whatever stands before it.
    const std::vector<Change> changes = {
        {"Cut",
         [&] {
             clipboard = d.CutPlayers({"lumivox1", "lumivox2"});
         }},
        {"Paste",
         [&] {
             // Copying happens inside the command and must add no step of its own, or the single
             // undo below would not reach the earlier state.
             d.PastePlayers(d.CopyPlayers({"lumivox3", "lumivox1"}));
         }},
        {"Duplicate",
         [&] {
             d.DuplicatePlayers({"lumivox2", "lumivox3"});
         }},
        {"Delete",
         [&] {
             d.RemovePlayers({"lumivox1", "lumivox2"});
         }},
        {"Delete",
         [&] {
             // These two stand on either side of the one that stays and are named last first, so
             // undo has to put players back around a survivor.
             d.RemovePlayers({"lumivox3", "lumivox1"});
         }},
        {"Nudge", [&] { d.MovePlayers(all, 10, -1, "Nudge"); }},
        {"Move",
         [&] {
             // lumivox1 starts at left 40, so the page edge lets the pair go only 40 of the 100 to
             // the left. A shortened move must still be one whole step.
             d.MovePlayers({"lumivox1", "lumivox3"}, -100, 7, "Move");
         }},
        {"Align Left", [&] { d.AlignPlayers(all, Alignment::Left); }},
        {"Align Centre", [&] { d.AlignPlayers(all, Alignment::Centre); }},
        {"Align Right", [&] { d.AlignPlayers(all, Alignment::Right); }},
        {"Align Top", [&] { d.AlignPlayers(all, Alignment::Top); }},
        {"Align Middle", [&] { d.AlignPlayers(all, Alignment::Middle); }},
        {"Align Bottom", [&] { d.AlignPlayers(all, Alignment::Bottom); }},
        {"Distribute Horizontally", [&] { d.DistributePlayers(all, Axis::Horizontal); }},
        {"Distribute Vertically", [&] { d.DistributePlayers(all, Axis::Vertical); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const std::string before = SavedBytes(d, dir);
        // The name of the step beneath the command. Seeing it again after one undo shows that the
        // command left no second step behind.
        const std::string undoBefore = d.UndoName();
        c.run();
        const std::string after = SavedBytes(d, dir);
        // Compared as a truth: a project's bytes make an unreadable failure.
        ASSERT_TRUE(before != after) << "the command changed nothing";
        EXPECT_EQ(d.UndoName(), c.name);
        d.Undo();
        EXPECT_TRUE(SavedBytes(d, dir) == before) << "one undo puts the whole command back";
        EXPECT_EQ(d.UndoName(), undoBefore) << "the command was more than one step";
        d.Redo();
        EXPECT_TRUE(SavedBytes(d, dir) == after) << "redo gives the command's project again";
        // Takes the redone command back, so that the next entry finds all three players in place
        // under their first ids.
        d.Undo();
    }
}

TEST(StudioEditing, APlayerPastedIntoAnotherProjectKeepsItsRecordAndPageSettingUnderAFreshName) {
    StudioDocument from(Module());
    from.Insert();
    from.Insert();
    // The reference is read again at the end for the comparison, so this player has to stay in its
    // document until then.
    StudioPlayer& source = *from.Find("lumivox2");
    source.evenLoudness = false;
    from.SetBounds(source, RECT{60, 300, 760, 520});
    const std::string text = from.CopyPlayers({"lumivox2"});

    StudioDocument to(Module());
    // Two players take the names lumivox1 and lumivox2 here, so the copied lumivox2 clashes and
    // the paste has to give it the next free name, lumivox3.
    to.Insert();
    to.Insert();
    const std::vector<std::string> ids = to.PastePlayers(text);
    ASSERT_EQ(ids, std::vector<std::string>{"lumivox3"});
    const StudioPlayer& pasted = *to.Find("lumivox3");
    // Every edge is 20 further on than in the source, 60 to 80 and 300 to 320, so the size stays
    // 700 by 220.
    EXPECT_EQ(Box(pasted.bounds), "80,320,780,540");
    EXPECT_FALSE(pasted.evenLoudness);
    // The record is the copied one but for the identifier it carries.
    auto expected = Module().Create();
    LoadRecordBytes(*expected, StoreRecordBytes(*source.element), "test");
    // The number has to match the one in the pasted player's name, lumivox3. With it set, any
    // other difference between the two records fails the comparison.
    expected->SetID(3);
    EXPECT_EQ(StoreRecordBytes(*pasted.element), StoreRecordBytes(*expected));
    EXPECT_EQ(to.Players().size(), 3u);
}

TEST(StudioEditing, PastingAgainCascadesSoThatNoCopyHidesAnother) {
    StudioDocument d(Module());
    d.Insert();
    const std::string text = d.CopyPlayers({"lumivox1"});
    const RECT b = d.Players()[0].bounds;
    d.PastePlayers(text);
    d.PastePlayers(text);
    const std::vector<std::string> third = d.DuplicatePlayers({"lumivox1"});
    ASSERT_EQ(d.Players().size(), 4u);
    // Player 0 is the original. Copy i lies i offsets from it, so the second paste of the same
    // text and the duplicate each go one offset beyond the copy before.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.Players()[size_t(i)].id, "lumivox" + std::to_string(i + 1));
        EXPECT_EQ(d.Players()[size_t(i)].bounds.left, b.left + i * StudioDocument::kPasteOffset);
        EXPECT_EQ(d.Players()[size_t(i)].bounds.top, b.top + i * StudioDocument::kPasteOffset);
    }
}

TEST(StudioEditing, TextThatIsNotPlayersChangesNothing) {
    StudioDocument d(Module());
    d.Insert();
    const std::string good = d.CopyPlayers({"lumivox1"});
    // The record's hex digits are the last field of the player line, so they begin after the last
    // space. This holds because the text has one player. From here to the end the text also
    // includes the closing newline, which the cases below reuse.
    const size_t hex = good.rfind(' ') + 1;
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text spoils one thing. Cutting the record to 20 digits leaves ten whole bytes, so the
    // hex is still valid and only the record itself can be refused. The empty box has left and
    // right both at 50. In the last case a valid player comes before the bad one, so a paste must
    // take all players or none.
    const Case cases[] = {
        {"empty", ""},
        {"other text", "hello world\n"},
        {"header only", std::string(kClipboardHeader) + "\n"},
        {"odd hex", good.substr(0, good.size() - 2) + "\n"},
        {"not hex", good.substr(0, hex) + "zz" + good.substr(hex + 2)},
        {"record cut short", good.substr(0, hex + 20) + "\n"},
        {"negative box", std::string(kClipboardHeader) + "\nplayer x -5 0 100 100 1 " + good.substr(hex)},
        {"empty box", std::string(kClipboardHeader) + "\nplayer x 50 50 50 100 1 " + good.substr(hex)},
        {"even not 0 or 1", std::string(kClipboardHeader) + "\nplayer x 0 0 100 100 7 " + good.substr(hex)},
        {"good then bad", good + "player y 0 0 10 10 1 00\n"},
    };
    const std::vector<BYTE> record = StoreRecordBytes(*d.Players()[0].element);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(d.PastePlayers(c.text), HostError);
        EXPECT_EQ(d.Players().size(), 1u);
        // The newest step is still the insertion, so a refused paste leaves nothing to undo.
        EXPECT_EQ(d.UndoName(), "Insert Player");
    }
    EXPECT_EQ(d.PastePlayers(good).size(), 1u) << "the good text itself pastes";
}

TEST(StudioEditing, AGroupMovedTowardsThePageEdgeStopsTogether) {
    StudioDocument d(Module());
    ThreePlayers(d);
    // Both boxes could not go the full way: the first has only 40 to spare at the left and the
    // top, so the whole group moves by -40, -40 and the second keeps its distance from it.
    d.MovePlayers({"lumivox1", "lumivox2"}, -50, -45, "Nudge");
    EXPECT_EQ(Box(d.Players()[0].bounds), "0,0,660,200");
    EXPECT_EQ(Box(d.Players()[1].bounds), "260,290,860,460") << "moved as far as the first, not squashed";
}

TEST(StudioArrange, AlignLinesUpTheChosenEdgeOrCentreOfTheSelectionsBox) {
    const std::vector<RECT> boxes = {{10, 20, 110, 70}, {200, 5, 260, 45}, {50, 100, 81, 131}};
    struct Case {
        Alignment how;
        const char* expected;
    };
    // The selection's box is 10,5,260,131, so its centre is at x 135 and its middle at y 68. The
    // third box is 31 each way, which tests the rounding: 135 less 15.5 gives 119 and 68 less 15.5
    // gives 52, both rounded down. Sizes and list order stay as they were.
    const Case cases[] = {
        {Alignment::Left, "10,20,110,70 10,5,70,45 10,100,41,131"},
        {Alignment::Right, "160,20,260,70 200,5,260,45 229,100,260,131"},
        {Alignment::Centre, "85,20,185,70 105,5,165,45 119,100,150,131"},
        {Alignment::Top, "10,5,110,55 200,5,260,45 50,5,81,36"},
        {Alignment::Bottom, "10,81,110,131 200,91,260,131 50,100,81,131"},
        {Alignment::Middle, "10,43,110,93 200,48,260,88 50,52,81,83"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (const RECT& r : AlignRects(boxes, c.how))
            got += (got.empty() ? "" : " ") + Box(r);
        EXPECT_EQ(got, c.expected) << "alignment " << int(c.how);
    }
}

TEST(StudioArrange, DistributeEvensTheGapsBetweenTheOuterTwo) {
    struct Case {
        const char* name;
        std::vector<RECT> boxes;
        Axis axis;
        const char* expected;
    };
    // The free space between the outer two is shared out as equal gaps. Three across: 400 less the
    // 50 of the inner box leaves 350, so it starts at 100 + 175 = 275. Four down: 70 over three
    // gaps gives 24, 23 and 23, with the odd pixel in the first. Overlapping: the space is -150,
    // so each gap is -75 and the inner box starts at 25.
    const Case cases[] = {
        // Out of order in the list: the order along the axis counts.
        {"three across",
         {{0, 0, 100, 10}, {500, 0, 600, 10}, {120, 0, 170, 10}},
         Axis::Horizontal,
         "0,0,100,10 500,0,600,10 275,0,325,10"},
        {"four down, uneven split",
         {{0, 0, 10, 10}, {0, 12, 10, 22}, {0, 14, 10, 24}, {0, 100, 10, 110}},
         Axis::Vertical,
         "0,0,10,10 0,34,10,44 0,67,10,77 0,100,10,110"},
        {"overlapping",
         {{0, 0, 100, 10}, {10, 0, 110, 10}, {50, 0, 150, 10}},
         Axis::Horizontal,
         "0,0,100,10 25,0,125,10 50,0,150,10"},
        {"two stay", {{0, 0, 10, 10}, {90, 0, 100, 10}}, Axis::Horizontal, "0,0,10,10 90,0,100,10"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (const RECT& r : DistributeRects(c.boxes, c.axis))
            got += (got.empty() ? "" : " ") + Box(r);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(StudioArrange, SnappingFindsTheNearestLineOfThePageOrAnotherBox) {
    const std::vector<RECT> others = {{100, 200, 400, 300}};
    struct Case {
        const char* name;
        RECT box;
        bool resize;
        int dx, dy;
        // The guides are where the box's lines meet others after the move, not where they were
        // before it.
        std::vector<int> xs, ys;
    };
    // Across, the lines to meet are 0, 600 and 1200 of the page and 100, 250 and 400 of the other
    // box; down, that box gives 200, 250 and 300. A box already in line gets its guides with a
    // move of 0, as in the two lines case. In the first resize the left edge at 3 is nearer to a
    // line than the right edge at 396, yet only the right and bottom edges may snap.
    const Case cases[] = {
        {"left edge to the page", {4, 500, 124, 550}, false, -4, 0, {0}, {}},
        {"right edge to the page", {1000, 500, 1196, 550}, false, 4, 0, {1200}, {}},
        {"centre to the page's centre", {547, 500, 647, 550}, false, 3, 0, {600}, {}},
        {"left to another's right, top to its top", {405, 197, 505, 257}, false, -5, 3, {400}, {200}},
        {"middle to another's middle", {700, 223, 800, 273}, false, 0, 2, {}, {250}},
        {"two lines at once", {100, 302, 400, 352}, false, 0, -2, {100, 250, 400}, {300}},
        {"too far", {420, 600, 480, 650}, false, 0, 0, {}, {}},
        {"exactly the threshold", {406, 600, 466, 650}, false, -6, 0, {400}, {}},
        {"resize: only the far edges", {3, 150, 396, 297}, true, 4, 3, {400}, {300}},
        {"resize: near edge ignored", {2, 150, 50, 180}, true, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1200 is the page width and 6 the greatest distance that still snaps, itself included.
        const Snap s = SnapRect(c.box, others, 1200, 6, c.resize);
        EXPECT_EQ(s.dx, c.dx);
        EXPECT_EQ(s.dy, c.dy);
        EXPECT_EQ(s.xGuides, c.xs);
        EXPECT_EQ(s.yGuides, c.ys);
    }
}

TEST(StudioZoom, StepsGoFromLevelToLevelWithinTheFirstAndTheLast) {
    struct Case {
        double zoom;
        int steps;
        double expected;
    };
    // A zoom outside the levels is first brought to the nearest end and then stepped: 9.0 becomes
    // 4.0 and one step down gives 3.0, while 0.1 becomes 0.25 and one step up gives a third.
    const Case cases[] = {
        {1.0, 1, 1.25},
        {1.0, -1, 0.9},
        {0.9, -1, 0.75},
        {0.75, -2, 0.5},
        {1.0, 3, 2.0},
        {4.0, 1, 4.0},
        {0.25, -1, 0.25},
        {0.5, 1, 2.0 / 3},
        {1.0, 0, 1.0},
        // Between levels (a fitted zoom): the next level in that direction.
        {0.8, 1, 0.9},
        {0.8, -1, 0.75},
        {0.913, 1, 1.0},
        {0.913, -1, 0.9},
        // Outside the levels: into them.
        {9.0, -1, 3.0},
        {0.1, 1, 1.0 / 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ZoomStep(c.zoom, c.steps), c.expected, 1e-9) << c.zoom << " by " << c.steps;
}

TEST(StudioZoom, FitIsTheWidthBesideTheMarginsNeverAboveActualSize) {
    struct Case {
        int width, page;
        double expected;
    };
    // The margin of 32 counts on both sides: 1164 less 64 leaves 1100 for a page of 1200. The last
    // two widths would give 0.11 and a negative zoom, so the result stops at 0.25, the lowest
    // level.
    const Case cases[] = {
        {1164, 1200, 1100.0 / 1200}, {832, 768, 1.0}, {1264, 1200, 1.0}, {200, 1200, 0.25}, {0, 1200, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FitZoom(c.width, c.page, 32), c.expected, 1e-9) << c.width << " for " << c.page;
}

} // namespace
