// The Tracks page: the track list with Add, Edit, Remove, Remove All and the
// two moves; it rebuilds the track records from the list when the sheet is
// accepted.
#pragma once
#include "dialogs/control_ids.h"
#include "platform/ui/afxwin.h"

class CLumivoxDlg : public CPropertyPage {
  public:
    enum { IDD = IDD_TRACKS };
    CLumivoxDlg();
    ~CLumivoxDlg() override;

    CStringArray m_tracks; // the working copy of the track list
    CListCtrl m_list;

    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnRemoveAll();
    void OnMoveUp();
    void OnMoveDown();

  protected:
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM w, LPARAM l) override;

  private:
    int SelectedRow() const;
    // The record of a row's eight texts, as OK stores it.
    CString RowRecord(int row) const;
    void MoveRow(int from, int to);
};
