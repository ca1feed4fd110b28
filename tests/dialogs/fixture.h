// Shared set-up of the dialog tests: the toolkit on the test display, hooks
// that record message boxes, and a watchdog so a dialog left open fails the
// test instead of hanging it.
#pragma once
#include "dialogs/settings_page.h"
#include "dialogs/tracks_page.h"
#include "extension/BrixelExtension.h"
#include "platform/ui/testing.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Properties with a script for the sheet; further scripts (for
    // nested dialogs) are queued by the caller before.
    void RunSheet(CBrixelExtension& e, std::function<void(CPropertySheet&)> script);
    static CLumivoxDlg& TracksOf(CPropertySheet& s) { return *dynamic_cast<CLumivoxDlg*>(s.GetPage(0)); }
    static CSettingsPage& SettingsOf(CPropertySheet& s) {
        s.SetActivePage(1);
        return *dynamic_cast<CSettingsPage*>(s.GetPage(1));
    }
    static std::string Utf8(const CString& s) { return s.ToUtf8(); }

    std::vector<CString> m_messages;
};

// A text of a dialog's control.
CString ControlText(CWnd* dialog, int id);
