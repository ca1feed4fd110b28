// Long work off the window's thread, as a program on the platform runs it on a
// worker thread behind a modal progress dialog: the message loop keeps
// running (windows paint and answer), and the result comes back to the
// window's thread when the call returns.
#pragma once
#include "platform/ui/window.h"
#include <atomic>
#include <functional>

// What the work sees of its progress window. Both may be called from any thread.
class CWorkProgress {
  public:
    // How far the work has come, shown in the window's bar.
    virtual void SetProgress(size_t done, size_t total) = 0;
    // True once the user pressed Cancel (or Escape, or closed the window).
    bool IsCancelled() const { return m_cancelled.load(); }

  protected:
    ~CWorkProgress() = default;
    std::atomic<bool> m_cancelled{false};
};

// Runs work on a thread of its own while a modal progress window over parent
// (caption, a line of text, a bar and Cancel; the pointer busy) runs the
// message loop. Returns once the work has returned: IDOK when it was not
// cancelled, IDCANCEL when the user cancelled (the work should watch
// IsCancelled and stop soon). What the work threw is thrown again here. The
// work must touch no window: it works on copies, and the caller applies what
// it found after the return, on the window's thread.
INT_PTR LvxDoModalWork(CWnd* parent, const char16_t* caption, const char16_t* text,
                       const std::function<void(CWorkProgress&)>& work);
