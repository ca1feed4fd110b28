// Work behind the layer's progress window: how it ends (by itself, by Cancel,
// by throwing) reaches the caller on the window's thread, and the call
// returns only once the work has.
#include "fixture.h"
#include "platform/ui/afxwin.h"
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

class WorkerTest : public DialogTest {};

// Polls until the work is cancelled, for at most a few seconds.
bool AwaitCancel(CWorkProgress& p) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!p.IsCancelled() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p.IsCancelled();
}

TEST_F(WorkerTest, HowTheWorkEndsReachesTheCaller) {
    struct Case {
        const char* what;
        bool pressCancel;
        INT_PTR result;
    } cases[] = {
        {"the work ends by itself", false, IDOK},
        {"the user presses Cancel", true, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool sawCancel = false, ended = false, cancelShown = false;
        std::thread::id workThread;
        if (c.pressCancel)
            LvxPushModalScript([&](CWnd* w) {
                cancelShown = w->GetDlgItem(IDCANCEL) != nullptr;
                LvxClickButton(w, IDCANCEL);
            });
        const INT_PTR result =
            LvxDoModalWork(nullptr, u"Working", u"Working on it...", [&](CWorkProgress& p) {
                workThread = std::this_thread::get_id();
                p.SetProgress(1, 2);
                sawCancel = c.pressCancel ? AwaitCancel(p) : p.IsCancelled();
                ended = true;
            });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(ended) << "the call returns after the work";
        EXPECT_EQ(sawCancel, c.pressCancel);
        EXPECT_EQ(cancelShown, c.pressCancel);
        EXPECT_NE(workThread, std::this_thread::get_id());
        EXPECT_EQ(LvxPendingModalScripts(), 0u);
    }
}

TEST_F(WorkerTest, WhatTheWorkThrowsIsThrownToTheCaller) {
    EXPECT_THROW(LvxDoModalWork(nullptr, u"Working", u"Working on it...",
                                [](CWorkProgress&) { throw std::runtime_error("the disk went away"); }),
                 std::runtime_error);
}

} // namespace
