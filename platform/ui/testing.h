// Hooks and drivers for tests of the dialogs: modal dialogs run a script once
// shown, the system dialogs answer from a hook, and the drivers act on the real
// controls the way a user's click or key does.
#pragma once
#include "platform/ui/controls.h"
#include <functional>
#include <optional>

// Starts the toolkit when the process has no application object yet; safe to
// call again. False when no display can be opened.
bool LvxUiStartup();

// The next modal dialog or sheet that opens runs script once it is showing
// (first in, first out; a nested dialog takes the next script).
void LvxPushModalScript(std::function<void(CWnd* dialog)> script);
void LvxClearModalScripts();
size_t LvxPendingModalScripts();
// The system dialogs answer from these hooks instead of showing; an empty
// answer means the user cancelled.
void LvxSetFileDialogHook(std::function<std::optional<CString>(const CFileDialog&)> hook);
void LvxSetColorDialogHook(std::function<std::optional<COLORREF>(COLORREF initial, DWORD flags)> hook);
void LvxSetMessageBoxHook(std::function<int(const CString& text, UINT type)> hook);

// Drivers: each sends what the toolkit's control sends when the user acts.
void LvxClickButton(CWnd* dialog, int id);
void LvxSetEditText(CWnd* dialog, int id, const char16_t* text);
void LvxTypeChar(CWnd* dialog, int id, char16_t ch); // appends at the end as typed
void LvxSelectComboItem(CWnd* dialog, int id, int index);
void LvxSetCheck(CWnd* dialog, int id, bool on);
bool LvxGetCheck(CWnd* dialog, int id);
void LvxSelectListRows(CListCtrl& list, std::initializer_list<int> rows); // replaces the selection
void LvxDoubleClickList(CListCtrl& list);                                 // activates the focused row
void LvxPressEnterInList(CListCtrl& list); // what the toolkit sends for Enter on a row
void LvxKeyDown(CWnd* window, UINT vk);
// A key pressed while control id of the dialog has the focus (arrow keys, Enter, Escape).
void LvxKeyDownInControl(CWnd* dialog, int id, UINT vk);
void LvxMouseMove(CWnd* window, int x, int y);  // client coordinates
void LvxMouseUp(CWnd* window, int x, int y);    // client coordinates
void LvxMouseClick(CWnd* window, int x, int y); // press and release
void LvxActivateApp(CWnd* window, bool active);
// Runs pending events and paints.
void LvxPumpEvents();
// Calls tick on the window's thread every ms milliseconds, from whatever
// message loop is running, until it returns false: a test's way to see that
// the loop is not held up.
void LvxEvery(int ms, std::function<bool()> tick);
// Id of the control that has the keyboard focus, or 0.
int LvxFocusedControlId();
// The spin button's arrow: +1 up, -1 down, as a click on it does.
void LvxSpinStep(CWnd* dialog, int spinId, int delta);
