// The resource chain: each module registers the resources compiled into it,
// found by type and name (text or small integer), names not case-sensitive.
#pragma once
#include "platform/core/string.h"

struct LvxResource {
    LPCWSTR type; // text, or an integer made with MAKEINTRESOURCE
    LPCWSTR name;
    const BYTE* data;
    size_t size;
};

// Adds a module's resource table to the front of the chain (the newest module
// is searched first); the table must outlive the registration.
void AfxRegisterResources(HINSTANCE module, const LvxResource* table, size_t count);
void AfxUnregisterResources(HINSTANCE module);

// The module whose resources hold (name, type), or null.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
HRSRC FindResourceW(HINSTANCE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC res);
DWORD SizeofResource(HINSTANCE module, HRSRC res);
const void* LockResource(HGLOBAL data);
BOOL FreeResource(HGLOBAL data);
