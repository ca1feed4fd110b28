// A process-wide list of registered resource tables.
#include "platform/core/resources.h"
#include <algorithm>
#include <vector>

namespace {
// Looks up resources by type and name in one process-wide list of registered tables. A found HRSRC
// is the address of the table entry itself, so it stays usable only while that table exists.
// LoadResource and SizeofResource read that entry, and the data is handed out in place, with
// nothing copied or freed.
struct Module {
    HINSTANCE handle;
    const LvxResource* table;
    size_t count;
};
// Built on first use, so registration also works during static initialisation.
std::vector<Module>& Chain() {
    static std::vector<Module> chain;
    return chain;
}

bool SameName(LPCWSTR a, LPCWSTR b) {
    // Integer names are compared by value and never read as text; an integer never equals a text.
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b))
        return IS_INTRESOURCE(a) && IS_INTRESOURCE(b) && a == b;
    return CString(a).CompareNoCase(b) == 0;
}
} // namespace

void AfxRegisterResources(HINSTANCE module, const LvxResource* table, size_t count) {
    Chain().insert(Chain().begin(), Module{module, table, count});
}

void AfxUnregisterResources(HINSTANCE module) {
    std::erase_if(Chain(), [&](const Module& m) { return m.handle == module; });
}

HRSRC FindResourceW(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    for (const Module& m : Chain()) {
        // A null module searches every table, newest first.
        if (module && m.handle != module)
            continue;
        for (size_t i = 0; i < m.count; ++i)
            if (SameName(m.table[i].type, type) && SameName(m.table[i].name, name))
                return reinterpret_cast<HRSRC>(const_cast<LvxResource*>(&m.table[i]));
    }
    return nullptr;
}

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    for (const Module& m : Chain())
        if (FindResourceW(m.handle, name, type))
            return m.handle;
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC res) {
    return res ? reinterpret_cast<const LvxResource*>(res)->data : nullptr;
}

DWORD SizeofResource(HINSTANCE, HRSRC res) {
    return res ? DWORD(reinterpret_cast<const LvxResource*>(res)->size) : 0;
}

const void* LockResource(HGLOBAL data) {
    return data;
}
BOOL FreeResource(HGLOBAL) {
    return TRUE;
}
