// The six sizes kept per responsive breakpoint: the fields hold the current
// breakpoint's copy, the map the stored record of every breakpoint.
#include "extension/BrixelExtension.h"

void CBrixelExtension::LoadBreakpointData(int breakpoint, int) {
    m_currentBreakpoint = breakpoint;
    CString key, record;
    key.Format(u"%d", breakpoint);
    // A breakpoint without a record starts from the sizes of the one before it.
    if (!m_breakpointData.Lookup(key, record) || record.IsEmpty())
        return;
    int* const targets[kBreakpointFieldCount] = {&m_fontSize, &m_padding,  &m_gapSize,
                                                 &m_gapSmall, &m_iconSize, &m_coverSize};
    for (int i = 0; i < kBreakpointFieldCount; ++i) {
        CString field;
        AfxExtractSubString(field, record, i, u'|');
        if (field.IsEmpty())
            continue;
        const int v = LvxToInt(field);
        *targets[i] = i == kBreakpointCoverSize ? NormalizeCoverSize(v) : v;
    }
}

void CBrixelExtension::StoreBreakpointData() {
    CString key, record;
    key.Format(u"%d", m_currentBreakpoint);
    record.Format(u"%d|%d|%d|%d|%d|%d", m_fontSize, m_padding, m_gapSize, m_gapSmall, m_iconSize,
                  m_coverSize);
    m_breakpointData.SetAt(key, record);
}
