// Long work off the window's thread (a publish with its font conversion, many
// dropped files read and measured), with a progress dialog that can cancel it:
// the window keeps painting and answering while the work runs.
#pragma once
#include <atomic>
#include <functional>
#include <string>

class wxWindow;

// What the work sees of its dialog. Report and Cancelled may be called from
// any thread.
class BackgroundWork {
  public:
    // How far the work has come, shown in the dialog's bar.
    virtual void Report(size_t done, size_t total) = 0;
    // True once the user pressed Cancel (or closed the dialog).
    bool Cancelled() const { return m_cancelled.load(); }

  protected:
    ~BackgroundWork() = default;
    std::atomic<bool> m_cancelled{false};
};

// The name the progress dialog carries, so that a scripted session can tell it
// from a dialog that waits for an answer.
inline constexpr const char* kProgressDialogName = "lumivox-progress";

// Runs work on a thread of its own while a modal progress dialog over parent
// says what is done (text) and offers Cancel, the pointer busy over the
// window. Returns once the work has ended; what the work threw is thrown
// again here, on the window's thread. The work must touch no window and no
// part of the document: it gets copies, and the caller applies the results
// after this returns.
void RunInBackground(wxWindow* parent, const std::string& title, const std::string& text,
                     const std::function<void(BackgroundWork&)>& work);
