// The track editor dialog. A "|" separates the fields of a stored record and
// has no escape, so OK refuses a field that holds one instead of letting it
// shift every later field of the record.
#include "dialogs/track_editor.h"

const char16_t* const CAddMediaDlg::kAudioFilter =
    u"Audio Files (*.mp3, *.m4a)|*.mp3;*.m4a|All Files (*.*)|*.*||";
const char16_t* const CAddMediaDlg::kImageFilter =
    u"Images (*.jpg, *.gif, *.png)|*.jpg;*.gif;*.png|All Files (*.*)|*.*||";

CAddMediaDlg::CAddMediaDlg() : CDialog(IDD, nullptr) {}
CAddMediaDlg::~CAddMediaDlg() = default;

void CAddMediaDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, 5022, m_source);
    DDX_Text(dx, 5025, m_cover);
    DDX_Text(dx, 5024, m_title);
    DDX_Text(dx, 5027, m_artist);
    DDX_Text(dx, 5118, m_glow);
    DDX_Text(dx, 5119, m_genre);
    DDX_Text(dx, 5120, m_bpm);
    DDX_Text(dx, 5121, m_duration);
}

BOOL CAddMediaDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

BOOL CAddMediaDlg::OnCommand(WPARAM w, LPARAM l) {
    if (HIWORD(w) == BN_CLICKED) {
        if (LOWORD(w) == 5023) {
            Browse(m_source, kAudioFilter);
            return TRUE;
        }
        if (LOWORD(w) == 5026) {
            Browse(m_cover, kImageFilter);
            return TRUE;
        }
    }
    return CDialog::OnCommand(w, l);
}

void CAddMediaDlg::Browse(CString& target, const char16_t* filter) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOVALIDATE, filter, this, 0, TRUE);
    if (dlg.DoModal() != IDOK)
        return;
    // Keep what has been typed into the other fields so far.
    UpdateData(TRUE);
    target = dlg.GetPathName();
    UpdateData(FALSE);
}

void CAddMediaDlg::OnOK() {
    static const int kEdits[] = {5022, 5025, 5024, 5027, 5119, 5120, 5121};
    for (int id : kEdits) {
        CWnd* edit = GetDlgItem(id);
        if (edit && edit->GetWindowText().Find(u'|') >= 0) {
            AfxMessageBox(u"A track field cannot contain the character \"|\": it separates the fields of a "
                          u"track. Please remove it.",
                          MB_ICONWARNING);
            CDataExchange dx(this, TRUE);
            dx.PrepareEditCtrl(id);
            try {
                dx.Fail();
            } catch (const CUserException&) {
            }
            return;
        }
    }
    CDialog::OnOK();
}
