// The system clipboard's text, as the platform's CF_UNICODETEXT holds it:
// what one program copies another pastes, also after the copying window closed
// when the desktop keeps the clipboard.
#pragma once
#include "platform/core/afx.h"

// Replaces what the clipboard holds by the text; FALSE when the clipboard
// cannot be opened.
BOOL LvxSetClipboardText(const CString& text);
// The clipboard's text; FALSE, leaving text alone, when it holds none.
BOOL LvxGetClipboardText(CString& text);
