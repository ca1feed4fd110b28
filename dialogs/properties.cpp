// The property sheet (placeholder).
#include "extension/BrixelExtension.h"

void CBrixelExtension::Properties(HWND) {}
