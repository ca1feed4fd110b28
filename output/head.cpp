// Page head text and script hooks (placeholder).
#include "extension/BrixelExtension.h"

CString CBrixelExtension::GetHeaderHtml() { return CString(); }
CString CBrixelExtension::GetDocumentReadyScript() { return CString(); }
