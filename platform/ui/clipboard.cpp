#include "platform/ui/clipboard.h"
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {
// Opens the clipboard for the life of the object, as OpenClipboard and
// CloseClipboard pair up.
struct OpenedClipboard {
    const bool open = wxTheClipboard && wxTheClipboard->Open();
    ~OpenedClipboard() {
        if (open)
            wxTheClipboard->Close();
    }
};
} // namespace

BOOL LvxSetClipboardText(const CString& text) {
    OpenedClipboard cb;
    if (!cb.open)
        return FALSE;
    // GTK's CLIPBOARD selection, not the primary one that a mouse selection sets.
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.ToUtf8()))))
        return FALSE;
    // Hands the text to the desktop's clipboard keeper, where there is one,
    // so that it outlives this program.
    wxTheClipboard->Flush();
    return TRUE;
}

BOOL LvxGetClipboardText(CString& text) {
    OpenedClipboard cb;
    if (!cb.open)
        return FALSE;
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT))
        return FALSE;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return FALSE;
    text = CString::FromUtf8(data.GetText().ToStdString(wxConvUTF8));
    return TRUE;
}
