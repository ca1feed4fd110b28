// For hosts that are wxWidgets programs themselves: an HWND is the address of
// a wxWindow. A desktop host passes its frame to Properties with
//     element->Properties(LvxHwndFromWx(frame));
// and the layer then uses the host's running wxApp instead of starting one.
#pragma once
#include "platform/core/types.h"

class wxWindow;

inline HWND LvxHwndFromWx(wxWindow* w) {
    return reinterpret_cast<HWND>(w);
}
inline wxWindow* LvxWxFromHwnd(HWND h) {
    return reinterpret_cast<wxWindow*>(h);
}
