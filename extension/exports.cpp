// The module's exported functions and its load and unload, which link the
// compiled-in resources into the resource chain.
#include "extension/exports.h"
#include <cstring>
#include <new>

const LvxResource* LvxModuleResources(size_t* count);

namespace {
// Any address inside the module serves as its instance handle.
char g_moduleAnchor;

struct ModuleRegistration {
    ModuleRegistration() {
        size_t n = 0;
        const LvxResource* table = LvxModuleResources(&n);
        AfxRegisterResources(LvxModuleHandle(), table, n);
    }
    ~ModuleRegistration() { AfxUnregisterResources(LvxModuleHandle()); }
};
ModuleRegistration g_registration;

// lstrcpyn semantics: at most capacity - 1 characters and a terminator; the
// result is min(length, capacity), so a cut text reports the capacity.
int CopyText(const char16_t* text, char16_t* buffer, unsigned capacity) {
    unsigned length = 0;
    while (text[length])
        ++length;
    if (buffer && capacity > 0) {
        unsigned n = length < capacity - 1 ? length : capacity - 1;
        std::memcpy(buffer, text, n * sizeof(char16_t));
        buffer[n] = 0;
    }
    return int(length < capacity ? length : capacity);
}
} // namespace

HINSTANCE LvxModuleHandle() {
    return reinterpret_cast<HINSTANCE>(&g_moduleAnchor);
}

extern "C" {

HBITMAP GetToolbarBitmap() {
    LPCWSTR name = MAKEINTRESOURCEW(31925);
    return LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name);
}

int GetToolbarText(char16_t* buffer, unsigned capacity) {
    return CopyText(u"Lumivox", buffer, capacity);
}

CBrixelExtension* CreateExtensionObject() {
    return new (std::nothrow) CBrixelExtension;
}

void DeleteExtensionObject(CBrixelExtension* object) {
    delete object;
}

int GetDescription(char16_t* buffer, unsigned capacity) {
    return CopyText(
        u"Lumivox is a configurable glassmorphism audio player with a playlist drawer, ambient cover glow, "
        u"vinyl artwork and mini dock mode.",
        buffer, capacity);
}
}
