// Track records and the asset list the host sees: 2N assets for N tracks,
// all sources first, then all covers.
#include "extension/BrixelExtension.h"
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"

std::u16string_view LvxTrackFieldView(const CString& record, int field) {
    // As AfxExtractSubString reads the record: a NUL ends it. Assets and
    // copies ask for fields of every track, so the separators are found by
    // the vectorised scan instead of one unit at a time.
    const std::u16string_view s = record.str();
    if (field < 0)
        return {};
    size_t start = 0;
    for (;; --field) {
        const size_t end = start + LvxFindFirstOf(s.substr(start), u'|', u'\0', u'|', u'|');
        if (!field)
            return s.substr(start, end - start);
        if (end >= s.size() || s[end] == u'\0')
            return {};
        start = end + 1;
    }
}

CString LvxTrackField(const CString& record, int field) {
    return CString(LvxTrackFieldView(record, field));
}

void LvxSplitTrack(const CString& record, CString (&fields)[kTrackFieldCount]) {
    const std::u16string_view s = record.str();
    size_t start = 0;
    bool ended = false;
    for (CString& field : fields) {
        if (ended) {
            field.Empty();
            continue;
        }
        const size_t end = start + LvxFindFirstOf(s.substr(start), u'|', u'\0', u'|', u'|');
        field.str().assign(s.substr(start, end - start)); // keeps the field's storage
        ended = end >= s.size() || s[end] == u'\0';
        start = end + 1;
    }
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

CString LvxJoinTrack(const CString (&fields)[kTrackFieldCount], const CString& loudness,
                     const CString& peaks) {
    CString out = LvxJoinTrack(fields);
    if (loudness.IsEmpty())
        return out;
    out += u'|';
    out += loudness;
    if (!peaks.IsEmpty()) {
        out += u'|';
        out += peaks;
    }
    return out;
}

CString LvxTrackLoudness(const CString& record) {
    const std::u16string_view field = LvxTrackFieldView(record, kTrackLoudness);
    LvxLoudness parsed;
    return LvxParseLoudnessField(field, parsed) ? CString(field) : CString();
}

bool LvxTrackPeakValues(const CString& record, std::vector<uint8_t>* values) {
    // Most records end at the eighth or ninth field: no parse for them.
    const std::u16string_view field = LvxTrackFieldView(record, kTrackPeaks);
    LvxLoudness loudness;
    return !field.empty() && LvxParseLoudnessField(LvxTrackFieldView(record, kTrackLoudness), loudness) &&
           LvxParsePeaksField(field, values);
}

CString LvxTrackPeaks(const CString& record) {
    return LvxTrackPeakValues(record) ? CString(LvxTrackFieldView(record, kTrackPeaks)) : CString();
}

int CBrixelExtension::GetAssetCount() {
    return 2 * m_tracks.GetSize();
}

CString CBrixelExtension::GetAssetFileName(int index) {
    const int n = m_tracks.GetSize();
    if (index < 0 || index >= 2 * n)
        AfxThrowInvalidArgException();
    return index >= n ? LvxTrackField(m_tracks[index - n], kTrackCover)
                      : LvxTrackField(m_tracks[index], kTrackSource);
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
    // A host that moves a file keeps its sound: the measurement and the
    // waveform stay.
    m_tracks[d] = LvxJoinTrack(fields, LvxTrackLoudness(m_tracks[d]), LvxTrackPeaks(m_tracks[d]));
}
