// The Tracks page of the property sheet.
#include "dialogs/tracks_page.h"
#include "dialogs/control_ids.h"
#include "dialogs/help.h"
#include "dialogs/track_editor.h"
#include "extension/BrixelExtension.h"

namespace {
// The eight fields of a track, then the loudness it was measured at and its
// waveform (a column of no width, as the image's: the row carries it).
constexpr int kColumns = kTrackPeaks + 1;

// What the list shows for an empty glow, genre, bpm or duration field; once
// the sheet is accepted these become the stored values.
const char16_t* Substitute(int field) {
    // These texts equal the initial field values of CAddMediaDlg, which treats them as not filled
    // in. A row showing "120" can therefore still take its tempo from the tags of a newly chosen
    // audio file; keep both places the same.
    switch (field) {
    case kTrackGlow:
        return u"Ready";
    case kTrackGenre:
        return u"Audio";
    case kTrackBpm:
        return u"120";
    case kTrackDuration:
        return u"--:--";
    default:
        return u"";
    }
}
} // namespace

CLumivoxDlg::CLumivoxDlg() : CPropertyPage(IDD) {}
CLumivoxDlg::~CLumivoxDlg() = default;

void CLumivoxDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_TRACKS_LIST, m_list);
}

// Copies m_tracks into the list control, which from then on is the working state: the buttons
// change rows only, and m_tracks stays as it was until OnOK rebuilds it.
BOOL CLumivoxDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (CWnd* add = GetDlgItem(IDC_TRACKS_ADD))
        add->SetWindowText(u"Add...");

    RECT client;
    m_list.GetClientRect(&client);
    const int border = GetSystemMetrics(SM_CXBORDER);
    // The three text columns share the visible width: a client area of 604 with a border of 1
    // gives 200 each. The fixed columns, 434 together, are reached by scrolling.
    const int w = (client.right - client.left - 4 * border) / 3;
    struct Column {
        const char16_t* heading;
        int width;
    };
    // Column numbers are TrackField values, so this order must follow the enum. The columns of
    // width 0 are still needed: without them a row could not hold its cover and waveform, and OnOK
    // would lose both.
    const Column columns[kColumns] = {{u"Filename", w},   {u"Title", w},   {u"Artist", w}, {u"Image", 0},
                                      {u"Mood", 70},      {u"Genre", 70},  {u"BPM", 44},   {u"Duration", 60},
                                      {u"Loudness", 190}, {u"Waveform", 0}};
    for (int c = 0; c < kColumns; ++c)
        m_list.InsertColumn(c, columns[c].heading, LVCFMT_LEFT, columns[c].width);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    for (int i = 0; i < m_tracks.GetSize(); ++i) {
        const CString& record = m_tracks[i];
        // Inserting sets column 0 only. Row i must stay record i for the calls below, so the
        // control must not sort.
        m_list.InsertItem(i, LvxTrackField(record, kTrackSource));
        for (int f = kTrackTitle; f < kTrackFieldCount; ++f) {
            CString value = LvxTrackField(record, f);
            if (value.IsEmpty())
                value = Substitute(f);
            m_list.SetItemText(i, f, value);
        }
        // No substitute here: an empty text means not measured. Text after the eight fields that
        // is not a valid measurement also reads as empty, so it is gone from the record after OK.
        m_list.SetItemText(i, kTrackLoudness, LvxTrackLoudness(record));
        m_list.SetItemText(i, kTrackPeaks, LvxTrackPeaks(record));
    }
    return TRUE;
}

BOOL CLumivoxDlg::OnCommand(WPARAM w, LPARAM l) {
    if (HIWORD(w) == BN_CLICKED) {
        switch (LOWORD(w)) {
        case IDC_TRACKS_ADD:
            OnAdd();
            return TRUE;
        case IDC_TRACKS_EDIT:
            OnEdit();
            return TRUE;
        case IDC_TRACKS_REMOVE:
            OnRemove();
            return TRUE;
        case IDC_TRACKS_REMOVE_ALL:
            OnRemoveAll();
            return TRUE;
        case IDC_TRACKS_MOVE_UP:
            OnMoveUp();
            return TRUE;
        case IDC_TRACKS_MOVE_DOWN:
            OnMoveDown();
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(w, l);
}

BOOL CLumivoxDlg::OnNotify(WPARAM w, LPARAM l, LRESULT* result) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    // A double-click below the last row may arrive with nothing selected; OnEdit then returns
    // without opening the editor.
    if (nm && nm->idFrom == IDC_TRACKS_LIST && nm->code == NM_DBLCLK) {
        OnEdit();
        *result = 0;
        return TRUE;
    }
    LvxHandleHelpNotify(l);
    return CPropertyPage::OnNotify(w, l, result);
}

// Rebuilds a record from what the row holds, including texts put in by Substitute. The fields are
// joined without an escape, so a cell must not contain "|"; the track editor refuses one on OK.
CString CLumivoxDlg::RowRecord(int row) const {
    CString fields[kTrackFieldCount];
    for (int c = 0; c < kTrackFieldCount; ++c)
        fields[c] = m_list.GetItemText(row, c);
    return LvxJoinTrack(fields, m_list.GetItemText(row, kTrackLoudness),
                        m_list.GetItemText(row, kTrackPeaks));
}

int CLumivoxDlg::SelectedRow() const {
    // Starting at -1 includes row 0 in the search. The result is the topmost selected row, or -1
    // when there is none.
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

void CLumivoxDlg::OnAdd() {
    CAddMediaDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // The sample tracks play from a server that is not the designer's: their
    // first own track takes the place of the untouched sample list.
    CStringArray rows;
    // Compares the rows as they are now, not m_tracks, which does not yet know of edits made since
    // the page opened. This happens after the editor's OK, so cancelling never clears the samples.
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        rows.Add(RowRecord(r));
    if (LvxIsSampleTrackList(rows))
        m_list.DeleteAllItems();
    // Counted after the possible clearing: the new track becomes row 0 in place of the samples, or
    // row 3 behind three existing tracks.
    const int row = m_list.GetItemCount();
    m_list.InsertItem(row, dlg.m_source);
    // Columns 1 to 9 in TrackField order, which is not the order of the dialog's members; column 0
    // is already set, hence the c - 1 below.
    const CString* values[] = {&dlg.m_title, &dlg.m_artist,   &dlg.m_cover,    &dlg.m_glow, &dlg.m_genre,
                               &dlg.m_bpm,   &dlg.m_duration, &dlg.m_loudness, &dlg.m_peaks};
    for (int c = 1; c < kColumns; ++c)
        m_list.SetItemText(row, c, *values[c - 1]);
}

void CLumivoxDlg::OnEdit() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    CAddMediaDlg dlg;
    // One table serves both directions, so loading and storing cannot disagree. Loudness and
    // waveform travel along although they have no control: the editor keeps them while the source
    // is unchanged and empties them on OK when it was changed by hand.
    CString* fields[kColumns] = {&dlg.m_source, &dlg.m_title, &dlg.m_artist,   &dlg.m_cover,    &dlg.m_glow,
                                 &dlg.m_genre,  &dlg.m_bpm,   &dlg.m_duration, &dlg.m_loudness, &dlg.m_peaks};
    for (int c = 0; c < kColumns; ++c)
        *fields[c] = m_list.GetItemText(row, c);
    if (dlg.DoModal() != IDOK)
        return;
    for (int c = 0; c < kColumns; ++c)
        m_list.SetItemText(row, c, *fields[c]);
}

void CLumivoxDlg::OnRemove() {
    // Searches afresh after every deletion because the rows below move up. With rows 1 and 3
    // selected, deleting 1 turns 3 into 2, which the next search finds.
    for (int row = SelectedRow(); row >= 0; row = SelectedRow())
        m_list.DeleteItem(row);
}

void CLumivoxDlg::OnRemoveAll() {
    m_list.DeleteAllItems();
}

// The target index counts after the removal. Moving row 2 to 3 deletes row 2, the old row 3
// becomes 2, and the insertion at 3 lands behind it. All columns are saved first, since deleting
// the row discards the hidden ones too.
void CLumivoxDlg::MoveRow(int from, int to) {
    CString texts[kColumns];
    for (int c = 0; c < kColumns; ++c)
        texts[c] = m_list.GetItemText(from, c);
    m_list.DeleteItem(from);
    m_list.InsertItem(to, texts[0]);
    for (int c = 1; c < kColumns; ++c)
        m_list.SetItemText(to, c, texts[c]);
    // The inserted row starts unselected; selecting it lets the user press the same move button
    // again.
    m_list.SetItemState(to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CLumivoxDlg::OnMoveUp() {
    const int row = SelectedRow();
    // Covers both no selection (-1) and the top row (0).
    if (row <= 0)
        return;
    MoveRow(row, row - 1);
}

void CLumivoxDlg::OnMoveDown() {
    const int row = SelectedRow();
    // The last row has nowhere to go: with four rows, row 3 stays.
    if (row < 0 || row >= m_list.GetItemCount() - 1)
        return;
    MoveRow(row, row + 1);
}

void CLumivoxDlg::OnOK() {
    // Emptied first, or the rows would be appended to the old records. The new order is the list's
    // row order.
    m_tracks.RemoveAll();
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        m_tracks.Add(RowRecord(row));
    CPropertyPage::OnOK();
}
