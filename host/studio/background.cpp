#include "host/studio/background.h"
#include <exception>
#include <thread>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

class ProgressDialog final : public wxDialog, public BackgroundWork {
  public:
    ProgressDialog(wxWindow* parent, const std::string& title, const std::string& text)
        : wxDialog(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize, wxCAPTION,
                   kProgressDialogName) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* what = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text));
        what->Wrap(420);
        top->Add(what, 0, wxLEFT | wxRIGHT | wxTOP, 18);
        m_gauge = new wxGauge(this, wxID_ANY, kScale, wxDefaultPosition, wxSize(420, -1));
        top->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 18);
        m_count = new wxStaticText(this, wxID_ANY, "Starting...");
        top->Add(m_count, 0, wxLEFT | wxRIGHT | wxTOP, 18);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddStretchSpacer();
        m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
        row->Add(m_cancel, 0);
        top->Add(row, 0, wxEXPAND | wxALL, 18);
        SetSizerAndFit(top);
        CentreOnParent();
        m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
        // Escape and the window's close button cancel as well; the dialog
        // itself ends only when the work has.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            if (e.CanVeto())
                e.Veto();
            Cancel();
        });
        SetEscapeId(wxID_NONE);
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_ESCAPE)
                Cancel();
            else
                e.Skip();
        });
        // The bar moves even before the first report, so that a long first
        // step does not look like a window that hangs.
        m_gauge->Pulse();
    }

    void Report(size_t done, size_t total) override {
        m_done = done;
        m_total = total;
        // One repaint waiting at a time, however fast the reports come.
        if (!m_shownPending.exchange(true))
            CallAfter([this] {
                m_shownPending = false;
                ShowCount();
            });
    }

    // From the work's thread, as its last act: the window's thread ends the dialog.
    void PostFinished() {
        CallAfter([this] { Finish(); });
    }

  private:
    static constexpr int kScale = 1000;

    void Cancel() {
        m_cancelled = true;
        m_cancel->Disable();
        m_count->SetLabel("Cancelling...");
    }

    void ShowCount() {
        const size_t done = m_done, total = m_total;
        if (total == 0)
            return;
        m_gauge->SetValue(int(std::min(done, total) * kScale / total));
        if (!Cancelled())
            m_count->SetLabel(wxString::Format("%zu of %zu", std::min(done, total), total));
    }

    void Finish() {
        // The work may end before the dialog's loop has begun: then once it runs.
        if (!IsModal())
            return PostFinished();
        EndModal(Cancelled() ? wxID_CANCEL : wxID_OK);
    }

    wxGauge* m_gauge = nullptr;
    wxStaticText* m_count = nullptr;
    wxButton* m_cancel = nullptr;
    std::atomic<size_t> m_done{0}, m_total{0};
    std::atomic<bool> m_shownPending{false};
};

} // namespace

void RunInBackground(wxWindow* parent, const std::string& title, const std::string& text,
                     const std::function<void(BackgroundWork&)>& work) {
    ProgressDialog dialog(parent, title, text);
    std::exception_ptr failure;
    wxBusyCursor busy;
    std::thread worker([&] {
        try {
            work(dialog);
        } catch (...) {
            failure = std::current_exception();
        }
        dialog.PostFinished();
    });
    dialog.ShowModal();
    // The work has posted its end, so it is leaving; the dialog outlives it.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
