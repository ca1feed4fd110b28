// The progress window of LvxDoModalWork and the worker thread behind it.
#include "platform/ui/worker.h"
#include "platform/ui/internal.h"
#include <exception>
#include <thread>
#include <wx/gauge.h>
#include <wx/utils.h>

using namespace lvxui;

namespace {

class ProgressWindow final : public wxDialog, public CWorkProgress {
  public:
    ProgressWindow(wxWindow* parent, const CString& caption, const CString& text)
        : wxDialog(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize, wxCAPTION) {
        StyleTopLevel(this);
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* what = new wxStaticText(this, wxID_ANY, ToWx(text));
        what->Wrap(360);
        top->Add(what, 0, wxLEFT | wxRIGHT | wxTOP, 14);
        m_gauge = new wxGauge(this, wxID_ANY, kScale, wxDefaultPosition, wxSize(360, -1));
        top->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 14);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddStretchSpacer();
        // The platform's id, so that the layer's drivers and scripts find it.
        m_cancel = new wxButton(this, IDCANCEL, "Cancel");
        row->Add(m_cancel, 0);
        top->Add(row, 0, wxEXPAND | wxALL, 14);
        SetSizerAndFit(top);
        CentreOnParent();
        m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
        // Escape and closing cancel too; the window itself ends only when the
        // work has, since the work may still use what the caller lent it.
        SetEscapeId(wxID_NONE);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            if (e.CanVeto())
                e.Veto();
            Cancel();
        });
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_ESCAPE)
                Cancel();
            else
                e.Skip();
        });
        // Moving before the first report, so that a slow start does not look
        // like a program that hangs.
        m_gauge->Pulse();
    }

    void SetProgress(size_t done, size_t total) override {
        m_done = done;
        m_total = total;
        // One update waiting at a time, however fast the reports come.
        if (!m_updatePending.exchange(true))
            CallAfter([this] {
                m_updatePending = false;
                const size_t d = m_done, t = m_total;
                if (t > 0)
                    m_gauge->SetValue(int(std::min(d, t) * kScale / t));
            });
    }

    // The work's last act, from its thread: the window's thread ends the window.
    void PostFinished() {
        CallAfter([this] { Finish(); });
    }

  private:
    static constexpr int kScale = 1000;

    void Cancel() {
        m_cancelled = true;
        m_cancel->Disable();
    }

    void Finish() {
        // The work may end before the modal loop has begun: then once it runs.
        if (!IsModal())
            return PostFinished();
        EndModal(IsCancelled() ? IDCANCEL : IDOK);
    }

    wxGauge* m_gauge = nullptr;
    wxButton* m_cancel = nullptr;
    std::atomic<size_t> m_done{0}, m_total{0};
    std::atomic<bool> m_updatePending{false};
};

} // namespace

INT_PTR LvxDoModalWork(CWnd* parent, const char16_t* caption, const char16_t* text,
                       const std::function<void(CWorkProgress&)>& work) {
    if (!LvxUiStartup())
        return -1;
    wxWindow* owner = parent && parent->m_hWnd ? wxGetTopLevelParent(Wx(parent->m_hWnd)) : nullptr;
    ProgressWindow window(owner, CString(caption ? caption : u"Lumivox"), CString(text ? text : u""));
    // The object that the layer's scripts and message boxes see for the window.
    CWnd object;
    lvxui::Bind(&window, &object);
    std::exception_ptr failure;
    int result = IDCANCEL;
    {
        wxBusyCursor busy;
        std::thread worker([&] {
            try {
                work(window);
            } catch (...) {
                failure = std::current_exception();
            }
            window.PostFinished();
        });
        ArmModalScript(&window, &object);
        {
            RunningModal running(&window);
            result = window.ShowModal();
        }
        // The work has posted its end, so it is leaving; the window outlives it.
        worker.join();
    }
    lvxui::Unbind(&window);
    object.m_hWnd = nullptr;
    if (failure)
        std::rethrow_exception(failure);
    return result == IDOK ? IDOK : IDCANCEL;
}
