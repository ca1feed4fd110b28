// Player markup (placeholder until the markup generator lands).
#include "extension/BrixelExtension.h"

CString CBrixelExtension::GetHtml(const char16_t*) { return CString(); }
