// The dialog tests' fixture.
#include "fixture.h"
#include <unistd.h>

// Brings the toolkit to a known state around a dialog test: no queued scripts, no file or colour
// hooks, and message boxes answered with OK while their texts collect in m_messages. The message
// hook captures this, so TearDown must remove it before the fixture object is destroyed.
void DialogTest::SetUp() {
    // A modal loop that nobody ends would block the whole run.
    alarm(60);
    ASSERT_TRUE(LvxUiStartup()) << "no display: run the tests under xvfb-run";
    LvxClearModalScripts();
    m_messages.clear();
    LvxSetMessageBoxHook([this](const CString& text, UINT) {
        m_messages.push_back(text);
        return IDOK;
    });
    LvxSetFileDialogHook(nullptr);
    LvxSetColorDialogHook(nullptr);
}

void DialogTest::TearDown() {
    LvxClearModalScripts();
    LvxSetMessageBoxHook(nullptr);
    LvxSetFileDialogHook(nullptr);
    LvxSetColorDialogHook(nullptr);
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
}

void DialogTest::RunSheet(CBrixelExtension& e, std::function<void(CPropertySheet&)> script) {
    // Queued before Properties is called, and holding its own copy of script.
    LvxPushModalScript([script](CWnd* w) {
        auto* sheet = dynamic_cast<CPropertySheet*>(w);
        ASSERT_NE(sheet, nullptr);
        script(*sheet);
    });
    e.Properties(nullptr);
}

CString ControlText(CWnd* dialog, int id) {
    CWnd* w = dialog->GetDlgItem(id);
    // A missing control yields a marker text, so the caller's comparison fails readably instead of
    // dereferencing null.
    return w ? w->GetWindowText() : CString(u"<missing>");
}
