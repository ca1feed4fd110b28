// The module's five exported functions, in their fixed order (1 to 5).
#pragma once
#include "extension/BrixelExtension.h"

extern "C" {
LVX_EXPORT HBITMAP GetToolbarBitmap();                              // 1
LVX_EXPORT int GetToolbarText(char16_t* buffer, unsigned capacity); // 2
LVX_EXPORT CBrixelExtension* CreateExtensionObject();               // 3
LVX_EXPORT void DeleteExtensionObject(CBrixelExtension* object);    // 4
LVX_EXPORT int GetDescription(char16_t* buffer, unsigned capacity); // 5
}
