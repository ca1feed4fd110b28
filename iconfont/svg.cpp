// Glyph outlines as SVG path data (placeholder).
#include "extension/BrixelExtension.h"

CString CBrixelExtension::GetIconSVG(const char16_t*) { return CString(); }
