// The track editor: the eight fields of one track record, with file pickers
// for the audio file and the cover image, and the loudness and waveform
// measured when an audio file is chosen.
#pragma once
#include "dialogs/control_ids.h"
#include "platform/media/loudness.h"
#include "platform/ui/afxwin.h"
#include <vector>

class CAddMediaDlg : public CDialog {
  public:
    enum { IDD = IDD_TRACK_EDITOR };
    CAddMediaDlg();
    ~CAddMediaDlg() override;

    CString m_source;
    CString m_cover;
    CString m_title;
    CString m_artist;
    CString m_glow = u"Ready";
    CString m_genre = u"Audio";
    CString m_bpm = u"120";
    CString m_duration = u"--:--";
    // The track's loudness field (no control of its own): measured when
    // Browse picks the audio, emptied on OK when the source was changed
    // by hand, since it then belongs to another file.
    CString m_loudness;
    // The track's waveform field, measured and emptied with the loudness.
    CString m_peaks;
    // Asked with the progress window's Cancel while Browse's measurement
    // decodes (on the decoding thread): how tests hold a decode in progress.
    LvxDecodeProceed m_measureProceed;

    static const char16_t* const kAudioFilter;
    static const char16_t* const kImageFilter;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM w, LPARAM l) override;
    void OnOK() override;

  private:
    // The chosen file's full path, or nothing when the picker was cancelled.
    bool Browse(const char16_t* filter, CString& path);
    // Fills the fields still empty (or at their defaults) from the audio
    // file's own tags, length and cover. False, after telling the user, when
    // the file is refused: then nothing changes.
    bool FillFromAudioFile(const CString& path);
    void FillGlowFromCover(const std::vector<BYTE>* embedded);
    // Measures the loudness and waveform behind a progress window with
    // Cancel; a file that cannot be measured is reported and clears both.
    void MeasureAudioFile(const CString& path);

    CString m_loudnessOf; // the source m_loudness was measured from
};
