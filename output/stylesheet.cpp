// Per-instance and per-breakpoint stylesheets (placeholder).
#include "extension/BrixelExtension.h"

CString CBrixelExtension::GetCSS() { return CString(); }
CString CBrixelExtension::GetBreakPointCSS(int, int, int, int) { return CString(); }
