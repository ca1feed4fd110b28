// Opening the product manual from either property page.
#include "dialogs/help.h"
#include "extension/BrixelExtension.h"

CString LvxManualPathFor(const CString& modulePath) {
    CString path = modulePath;
    // ".brx64" first: replacing ".brx" first would leave "64" behind ".pdf".
    path.Replace(u".brx64", u".pdf");
    path.Replace(u".brx", u".pdf");
    path.Replace(u".ubrx", u".pdf");
    return path;
}

void LvxOpenManual(CWnd* owner) {
    char16_t buffer[260] = {};
    GetModuleFileNameW(LvxModuleHandle(), buffer, 260);
    const CString manual = LvxManualPathFor(CString(buffer));
    // The platform's shell stays silent when the file is missing; here the
    // user learns why nothing opened.
    const std::intptr_t result = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, u"open", manual, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32)
        return;
    const CString text = result == SE_ERR_FNF
                             ? CString(u"The manual was not found:\n") + manual
                             : CString(u"The manual could not be opened because no viewer could be started "
                                       u"(xdg-open is missing):\n") +
                                   manual;
    if (owner)
        owner->MessageBox(text, nullptr, MB_ICONWARNING);
    else
        AfxMessageBox(text, MB_ICONWARNING);
}

BOOL LvxHandleHelpNotify(LPARAM l) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    // The notification comes from the sheet, which owns the message, if any.
    if (nm && nm->code == PSN_HELP)
        LvxOpenManual(CWnd::FromHandle(nm->hwndFrom));
    return FALSE;
}
