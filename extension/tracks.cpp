// Track records and the asset list the host sees: 2N assets for N tracks,
// all sources first, then all covers.
#include "extension/BrixelExtension.h"

CString LvxTrackField(const CString& record, int field) {
    CString out;
    AfxExtractSubString(out, record, field, u'|');
    return out;
}

CString LvxJoinTrack(const CString (&fields)[kTrackFieldCount]) {
    CString out;
    for (int i = 0; i < kTrackFieldCount; ++i) {
        if (i)
            out += u'|';
        out += fields[i];
    }
    return out;
}

int CBrixelExtension::GetAssetCount() { return 2 * m_tracks.GetSize(); }

CString CBrixelExtension::GetAssetFileName(int index) {
    const int n = m_tracks.GetSize();
    if (index < 0 || index >= 2 * n)
        AfxThrowInvalidArgException();
    return index >= n ? LvxTrackField(m_tracks[index - n], kTrackCover) : LvxTrackField(m_tracks[index], kTrackSource);
}

void CBrixelExtension::SetAssetFileName(int index, const char16_t* name) {
    const int n = m_tracks.GetSize();
    const int d = index < n ? index : index - n;
    if (index < 0 || d < 0 || d >= n)
        AfxThrowInvalidArgException();
    CString fields[kTrackFieldCount];
    for (int i = 0; i < kTrackFieldCount; ++i)
        fields[i] = LvxTrackField(m_tracks[d], i);
    fields[index < n ? kTrackSource : kTrackCover] = name;
    m_tracks[d] = LvxJoinTrack(fields);
}
