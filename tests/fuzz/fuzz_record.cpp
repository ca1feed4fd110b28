// libFuzzer target for project record loading: any bytes must either load or
// raise the archive exception, whatever loads must store and load again to the
// very same bytes, and every text output must cope with the loaded values
// (extreme sizes, colours and breakpoint records).
#include "extension/BrixelExtension.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
std::vector<BYTE> Store(CBrixelExtension& o) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    return f.Data();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBrixelExtension o;
    {
        CMemFile f(data, size);
        CArchive ar(&f, CArchive::load);
        try {
            o.Serialize(ar);
        } catch (const CArchiveException&) {
            return 0; // bad data is reported, never loaded past
        }
    }
    const std::vector<BYTE> first = Store(o);
    CBrixelExtension again;
    CMemFile f(first);
    CArchive ar(&f, CArchive::load);
    again.Serialize(ar); // a record we wrote ourselves must load: no catch
    if (ar.BytesRemaining() != 0 || Store(again) != first)
        __builtin_trap();
    if (!(again.m_tracks == o.m_tracks) || !(again.m_breakpointData == o.m_breakpointData))
        __builtin_trap();

    o.GetHtml(u"");
    o.GetCSS();
    o.GetHeaderHtml();
    POSITION pos = o.m_breakpointData.GetStartPosition();
    while (pos) {
        CString key, value;
        o.m_breakpointData.GetNextAssoc(pos, key, value);
        o.GetBreakPointCSS(0, 0, LvxToInt(key), 0);
        o.LoadBreakpointData(LvxToInt(key), 0);
        o.GetCSS();
    }
    return 0;
}
