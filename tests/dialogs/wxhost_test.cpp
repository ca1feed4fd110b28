// A host that is a wxWidgets program itself: the layer must use the host's
// running application and take the host's frame as the sheet's parent.
#include "dialogs/control_ids.h"
#include "extension/BrixelExtension.h"
#include "platform/ui/testing.h"
#include "platform/ui/wxhandle.h"
#include <gtest/gtest.h>
#include <wx/wx.h>

namespace {
class StudioApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

TEST(WxHost, SheetRunsInTheHostsApplicationWithItsFrameAsParent) {
    wxApp* app = wxTheApp;
    ASSERT_NE(app, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Studio");
    frame->Show();
    CBrixelExtension e;
    wxWindow* parent = nullptr;
    LvxPushModalScript([&](CWnd* sheet) {
        parent = LvxWxFromHwnd(sheet->m_hWnd)->GetParent();
        static_cast<CPropertySheet*>(sheet)->SetActivePage(1);
        LvxSetEditText(static_cast<CPropertySheet*>(sheet)->GetPage(1), IDC_PADDING, u"61");
        static_cast<CPropertySheet*>(sheet)->PressOK();
    });
    e.Properties(LvxHwndFromWx(frame));
    EXPECT_TRUE(LvxUiStartup());
    EXPECT_EQ(wxTheApp, app);
    EXPECT_EQ(parent, frame);
    EXPECT_EQ(e.m_padding, 61);
    frame->Destroy();
}
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new StudioApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: run the tests under xvfb-run\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
