// The module as the host sees it: loaded with dlopen, driven through the
// host's own declaration of the interface.
#include "host/module.h"
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace {

// Loads the built module from LVX_MODULE_PATH and drives it as a host would. The fixture opens the
// module afresh for each test, and the tests create elements from it, set and read their
// properties, and pass records through archives in both directions. Elements are declared inside
// the test body and so are gone before the fixture's module is. Two further tests do without the
// fixture: one lists the exported symbols, the other opens files that are no modules.
struct Loaded : ::testing::Test {
    ElementModule module{LVX_MODULE_PATH};
};

TEST_F(Loaded, OperationsAnswerThroughTheMirrorTable) {
    auto e = module.Create();
    EXPECT_EQ(e->GetVersion(), 11);
    EXPECT_EQ(e->GetDisplayMode(), 3);
    int w = 0, h = 0;
    e->GetMinimumSize(w, h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(e->GetAssetCount(), 10);
    EXPECT_TRUE(e->GetAssetFileName(0).Find(u"audio-demo-01.mp3") > 0);
    e->SetAssetFileName(5, u"cover.png");
    EXPECT_EQ(e->GetAssetFileName(5), CString(u"cover.png"));
    // With ten assets the last index is 9, so 10 is the first one out of range. The handler has to
    // recognise a type thrown inside the module, which needs matching type information on both
    // sides.
    EXPECT_THROW(e->GetAssetFileName(10), CInvalidArgException) << "exceptions cross the module boundary";
    EXPECT_EQ(e->GetTheme(), CString());
    EXPECT_EQ(e->GetDocumentReadyScript(), CString());
    EXPECT_EQ(e->GetHtml(u"a"), e->GetHtml(u"completely different"));
}

TEST_F(Loaded, SharedBodiesAnswerAsTheirGroup) {
    auto e = module.Create();
    CStringArray list;
    list.Add(u"x");
    const CString empties[] = {
        e->GetBeginOfBodyHTML(), e->GetBkColor(), e->GetBkImage(), e->GetEndOfBodyHTML(), e->GetFontLibrary(),
        e->GetStartofPageHTML(), e->GetURL(0),    e->GetURL(-5),   e->GetUniqueName()};
    for (const CString& s : empties)
        EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(e->UseDIV(), 0);
    EXPECT_EQ(e->GetURLCount(), 0);
    EXPECT_EQ(e->IncludePngFix(), 0);
    e->IncludeFonts(list);
    e->IncludeResource(list);
    e->SetSiteStructure(u"s");
    e->SetStyleSheet(u"s");
    e->SetURL(1, u"u");
    e->SetUniqueName(u"n");
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_EQ(e->GetVersion(), 11) << "the no-op bodies left the object intact";
}

TEST_F(Loaded, RecordsCrossTheBoundaryInBothDirections) {
    auto e = module.Create();
    e->SetID(12);
    e->LoadBreakpointData(768, 0);
    CMemFile f;
    {
        // The inner scope destroys the archive before the bytes of f are used below.
        CArchive ar(&f, CArchive::store);
        e->Serialize(ar);
    }
    auto e2 = module.Create();
    {
        CMemFile in(f.Data());
        CArchive ar(&in, CArchive::load);
        e2->Serialize(ar);
    }
    CMemFile again;
    {
        CArchive ar(&again, CArchive::store);
        e2->Serialize(ar);
    }
    // Comparing bytes needs no list of fields: a stored value that loading changed makes the
    // second record differ from the first.
    EXPECT_EQ(again.Data(), f.Data());
    std::vector<BYTE> cut(f.Data().begin(), f.Data().begin() + 100);
    CMemFile in(cut);
    CArchive ar(&in, CArchive::load);
    EXPECT_THROW(e2->Serialize(ar), CArchiveException);
}

TEST_F(Loaded, ToolbarPictureAndTexts) {
    EXPECT_EQ(module.GetToolbarText(), u"Lumivox");
    EXPECT_EQ(module.GetDescription().rfind(u"Lumivox is a configurable glassmorphism audio player", 0), 0u);
    char16_t buf[4];
    // Room for four units holds three characters and the terminating zero, so the text is cut to
    // "Lum" and is still terminated.
    EXPECT_EQ(module.m_toolbarText(buf, 4), 4);
    EXPECT_EQ(std::u16string(buf), u"Lum");
    HBITMAP b = module.GetToolbarBitmap();
    ASSERT_NE(b, nullptr);
    const LvxBitmap* px = LvxBitmapOf(b);
    EXPECT_EQ(px->width, 16);
    EXPECT_EQ(px->height, 16);
    DeleteObject(b);
    module.m_delete(nullptr);
}

TEST(ModuleFile, ExportsOnlyTheFiveFunctionsAndTheClass) {
    std::string cmd = std::string("nm -D --defined-only '") + LVX_MODULE_PATH + "' | c++filt";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> plain;
    std::array<char, 4096> line;
    int classSymbols = 0;
    while (fgets(line.data(), line.size(), p)) {
        std::string s(line.data());
        // A line of nm reads address, type letter, name. Cutting after the second space leaves the
        // whole name, including spaces in a demangled signature, and pop_back then removes the
        // newline that fgets keeps. "0000 T GetDescription" becomes "GetDescription".
        s = s.substr(s.find(' ', s.find(' ') + 1) + 1);
        s.pop_back();
        if (s.find("CBrixelExtension") != std::string::npos)
            ++classSymbols;
        else
            plain.insert(s);
    }
    pclose(p);
    EXPECT_EQ(plain, (std::set<std::string>{"CreateExtensionObject", "DeleteExtensionObject",
                                            "GetDescription", "GetToolbarBitmap", "GetToolbarText"}));
    EXPECT_GT(classSymbols, 41);
}

TEST(ModuleFile, MissingOrForeignFilesGiveClearErrors) {
    try {
        ElementModule m("/nonexistent/lumivox.brx64");
        FAIL();
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("module not found"), std::string::npos);
    }
    try {
        // This file exists but is a program, so the failure comes from loading it and not from the
        // lookup, as above.
        ElementModule m("/bin/true");
        FAIL();
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load module"), std::string::npos) << e.what();
    }
}

} // namespace
