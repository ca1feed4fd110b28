// The track editor dialog. A "|" separates the fields of a stored record and
// has no escape, so OK refuses a field that holds one instead of letting it
// shift every later field of the record; texts taken from a file's tags have
// it replaced before they reach a field.
#include "dialogs/track_editor.h"
#include "dialogs/control_ids.h"
#include "platform/media/loudness.h"
#include "platform/media/media.h"
#include "platform/media/peaks.h"

const char16_t* const CAddMediaDlg::kAudioFilter =
    u"Audio Files (*.mp3, *.m4a)|*.mp3;*.m4a|All Files (*.*)|*.*||";
const char16_t* const CAddMediaDlg::kImageFilter =
    u"Images (*.jpg, *.gif, *.png)|*.jpg;*.gif;*.png|All Files (*.*)|*.*||";

CAddMediaDlg::CAddMediaDlg() : CDialog(IDD, nullptr) {}
CAddMediaDlg::~CAddMediaDlg() = default;

void CAddMediaDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_TRACK_SOURCE, m_source);
    DDX_Text(dx, IDC_TRACK_COVER, m_cover);
    DDX_Text(dx, IDC_TRACK_TITLE, m_title);
    DDX_Text(dx, IDC_TRACK_ARTIST, m_artist);
    DDX_Text(dx, IDC_TRACK_GLOW, m_glow);
    DDX_Text(dx, IDC_TRACK_GENRE, m_genre);
    DDX_Text(dx, IDC_TRACK_BPM, m_bpm);
    DDX_Text(dx, IDC_TRACK_DURATION, m_duration);
}

BOOL CAddMediaDlg::OnInitDialog() {
    m_loudnessOf = m_source;
    CDialog::OnInitDialog();
    return TRUE;
}

BOOL CAddMediaDlg::OnCommand(WPARAM w, LPARAM l) {
    if (HIWORD(w) == BN_CLICKED &&
        (LOWORD(w) == IDC_TRACK_BROWSE_SOURCE || LOWORD(w) == IDC_TRACK_BROWSE_COVER)) {
        const bool audio = LOWORD(w) == IDC_TRACK_BROWSE_SOURCE;
        CString path;
        if (!Browse(audio ? kAudioFilter : kImageFilter, path))
            return TRUE;
        // Keep what has been typed into the other fields so far.
        UpdateData(TRUE);
        if (audio) {
            if (!FillFromAudioFile(path))
                return TRUE;
            m_source = path;
        } else {
            m_cover = path;
            FillGlowFromCover(nullptr);
        }
        UpdateData(FALSE);
        return TRUE;
    }
    return CDialog::OnCommand(w, l);
}

bool CAddMediaDlg::Browse(const char16_t* filter, CString& path) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOVALIDATE, filter, this, 0, TRUE);
    if (dlg.DoModal() != IDOK)
        return false;
    path = dlg.GetPathName();
    return true;
}

namespace {
// A field the user has not filled: empty, or still the editor's own default.
bool Unset(const CString& field, const char16_t* placeholder = nullptr) {
    CString t = field;
    t.Trim();
    return t.IsEmpty() || (placeholder && t == placeholder);
}
} // namespace

bool CAddMediaDlg::FillFromAudioFile(const CString& path) {
    // The picker accepts typed names of files that are not there (yet); such
    // a path is taken as it is, with nothing to read from it.
    if (!LvxFileExists(path))
        return true;
    LvxTrackFile info;
    CString error;
    if (!LvxReadTrackFile(path, info, error)) {
        MessageBox(error, nullptr, MB_ICONWARNING);
        return false;
    }
    if (Unset(m_title))
        m_title = info.title;
    if (Unset(m_artist) && !info.artist.IsEmpty())
        m_artist = info.artist;
    if (Unset(m_genre, u"Audio") && !info.genre.IsEmpty())
        m_genre = info.genre;
    if (Unset(m_bpm, u"120") && !info.bpm.IsEmpty())
        m_bpm = info.bpm;
    if (Unset(m_duration, u"--:--"))
        m_duration = info.duration;
    MeasureAudioFile(path);
    if (Unset(m_cover) && !info.cover.empty()) {
        CString written;
        const CString folder = LvxUserCoversFolder(error);
        bool saved = !folder.IsEmpty() && LvxWriteCover(path, folder, info, written, error);
        if (!saved) {
            // A folder that cannot take the cover (no data folder, a name
            // taken): the user chooses where it goes, or goes without it.
            MessageBox(error + u" Choose a folder for the cover, or Cancel to add the track without it.",
                       nullptr, MB_ICONWARNING);
            CFolderPickerDialog picker(nullptr, 0, this);
            while (!saved && picker.DoModal() == IDOK) {
                saved = LvxWriteCover(path, picker.GetFolderPath(), info, written, error);
                if (!saved)
                    MessageBox(error, nullptr, MB_ICONWARNING);
            }
        }
        if (saved) {
            m_cover = written;
            FillGlowFromCover(&info.cover);
        }
        return true;
    }
    FillGlowFromCover(nullptr);
    return true;
}

void CAddMediaDlg::MeasureAudioFile(const CString& path) {
    // Measured whatever the other fields hold: the loudness and the waveform
    // are the file's. A long file decodes for a good while, so the decode runs
    // off the window's thread and the dialog and the host behind it stay alive.
    LvxLoudness loudness;
    std::vector<uint8_t> peaks;
    CString why;
    bool measured = false;
    const CString name = path.Mid(path.ReverseFind(u'/') + 1);
    const INT_PTR ended = LvxDoModalWork(
        this, u"Measuring the track", u"Measuring the loudness and the waveform of " + name + u"...",
        [&](CWorkProgress& progress) {
            measured = LvxMeasureLoudness(path, loudness, why, {}, &peaks, [&](double share) {
                progress.SetProgress(size_t(share * 1000), 1000);
                return !progress.IsCancelled() && (!m_measureProceed || m_measureProceed(share));
            });
        });
    // A cancelled measurement leaves the fields as they were: they still
    // belong to m_loudnessOf, and OK empties them if that is not the source.
    if (ended != IDOK)
        return;
    m_loudnessOf = path;
    if (measured) {
        m_loudness = LvxLoudnessFieldText(loudness);
        m_peaks = peaks.empty() ? CString() : LvxPeaksFieldText(peaks);
    } else {
        m_loudness.Empty();
        m_peaks.Empty();
        AfxMessageBox(why + u" The track plays at its own level.", MB_ICONWARNING);
    }
}

void CAddMediaDlg::FillGlowFromCover(const std::vector<BYTE>* embedded) {
    if (!Unset(m_glow, u"Ready"))
        return;
    const CString glow = embedded ? LvxGlowFromImage(*embedded) : LvxGlowFromImageFile(m_cover);
    if (!glow.IsEmpty())
        m_glow = glow;
}

void CAddMediaDlg::OnOK() {
    static const int kEdits[] = {IDC_TRACK_SOURCE, IDC_TRACK_COVER, IDC_TRACK_TITLE,   IDC_TRACK_ARTIST,
                                 IDC_TRACK_GENRE,  IDC_TRACK_BPM,   IDC_TRACK_DURATION};
    for (int id : kEdits) {
        CWnd* edit = GetDlgItem(id);
        if (edit && edit->GetWindowText().Find(u'|') >= 0) {
            MessageBox(u"A track field cannot contain the character \"|\": it separates the fields of a "
                       u"track. Please remove it.",
                       nullptr, MB_ICONWARNING);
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
    if (m_source != m_loudnessOf) {
        m_loudness.Empty();
        m_peaks.Empty();
    }
}
