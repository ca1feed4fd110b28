// The Help button of the property pages: the PDF manual next to the module.
#pragma once
#include "platform/ui/afxwin.h"

// The manual's path for a module path: ".brx64", then ".brx", then ".ubrx"
// replaced by ".pdf", case-sensitively, everywhere in the path.
CString LvxManualPathFor(const CString& modulePath);
// Opens the manual with the desktop's viewer; a missing manual or viewer is
// reported in a message box owned by owner (or the modal dialog when null).
void LvxOpenManual(CWnd* owner = nullptr);
// The pages' shared notification handler: opens the manual on PSN_HELP.
// FALSE always, so the default handling runs as well.
BOOL LvxHandleHelpNotify(LPARAM l);
