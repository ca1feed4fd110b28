// Icon font lookups (placeholder).
#include "extension/BrixelExtension.h"

void CBrixelExtension::GetIconFontMap(const char16_t*, CStringArray&) {}
CString CBrixelExtension::GetIconFontGlyph(const char16_t*, const char16_t*) { return CString(); }
CString CBrixelExtension::GetIconFontFileName(const char16_t*) { return CString(); }
CString CBrixelExtension::GetFontAwesomeFileName() { return m_fontAwesomeFolder + u"fontawesome-webfont.ttf"; }
CString CBrixelExtension::GetFamilyName(const char16_t* fontName) { return CString(fontName); }
