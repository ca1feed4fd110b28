// libFuzzer target for track records and labels: the markup keeps its shape
// whatever the texts hold, and the asset operations read and rebuild records
// field by field, refusing indexes out of range without touching the list.
#include "extension/BrixelExtension.h"
#include "tests/fuzz/fuzz_input.h"
#include <climits>

namespace {
// The markup's structure: how many tags open and close and how many
// attribute quotes there are. User text is escaped, so it adds none.
struct Shape {
    int lt = 0, gt = 0, quote = 0;
    bool operator==(const Shape&) const = default;
};
Shape ShapeOf(const CString& html) {
    Shape s;
    for (char16_t c : html.str()) {
        s.lt += c == u'<';
        s.gt += c == u'>';
        s.quote += c == u'"';
    }
    return s;
}
CString Stripped(const CString& text) {
    CString t(text);
    t.Remove(u'<');
    t.Remove(u'>');
    t.Remove(u'"');
    t.Remove(u'&');
    return t;
}
int Count(const CString& text, char16_t c) {
    int n = 0;
    for (char16_t x : text.str())
        n += x == c;
    return n;
}

struct Texts {
    std::vector<CString> tracks, labels;
    CString shared;
};

void Apply(CBrixelExtension& o, const Texts& t, CString (*map)(const CString&)) {
    o.m_tracks.RemoveAll();
    for (const CString& r : t.tracks)
        o.m_tracks.Add(map(r));
    CString* labels[] = {&o.m_labelReady, &o.m_labelEmpty,  &o.m_labelPlaylist, &o.m_labelVolume,
                         &o.m_labelAria,  &o.m_labelSearch, &o.m_labelMini};
    for (size_t i = 0; i < t.labels.size() && i < std::size(labels); ++i)
        *labels[i] = map(t.labels[i]);
    o.SetSharedFolder(map(t.shared));
}
CString Same(const CString& s) {
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t switches = in.Byte();
    Texts t;
    t.tracks = in.Texts(6);
    t.labels = in.Texts(7);
    t.shared = in.Text();
    // The host hands names over as C strings, so a name ends at its first NUL.
    const CString name(in.Text().GetString());

    CBrixelExtension o, plain;
    for (CBrixelExtension* e : {&o, &plain}) {
        e->m_showPlaylist = switches & 1;
        e->m_playlistMode = (switches >> 1) % 3;
        e->m_showSearch = (switches >> 3) & 1;
        e->m_showMini = (switches >> 4) & 1;
        e->m_showVolume = (switches >> 5) & 1;
    }
    Apply(o, t, Same);
    Apply(plain, t, Stripped);
    const CString html = o.GetHtml(u"");
    if (!(ShapeOf(html) == ShapeOf(plain.GetHtml(u""))))
        __builtin_trap(); // some text changed the markup's structure
    if (html.Find(u"<button class=\"lvx-track\"") < 0 && !t.tracks.empty())
        __builtin_trap();

    const int n = o.m_tracks.GetSize();
    if (o.GetAssetCount() != 2 * n)
        __builtin_trap();
    for (int i = 0; i < 2 * n; ++i) {
        const CString& record = o.m_tracks[i % n];
        if (o.GetAssetFileName(i) != LvxTrackField(record, i < n ? kTrackSource : kTrackCover))
            __builtin_trap();
    }
    const CStringArray before = o.m_tracks;
    for (int bad : {-1, 2 * n, INT_MIN, INT_MAX}) {
        bool getRefused = false, setRefused = false;
        try {
            o.GetAssetFileName(bad);
        } catch (const CInvalidArgException&) {
            getRefused = true;
        }
        try {
            o.SetAssetFileName(bad, name);
        } catch (const CInvalidArgException&) {
            setRefused = true;
        }
        if (!getRefused || !setRefused)
            __builtin_trap(); // an index out of range was accepted
    }
    if (!(o.m_tracks == before))
        __builtin_trap();

    if (n > 0) {
        const int index = int(switches) % (2 * n);
        const int r = index % n, field = index < n ? kTrackSource : kTrackCover;
        const CString old = o.m_tracks[r];
        o.SetAssetFileName(index, name);
        const CString& now = o.m_tracks[r];
        if (Count(now, u'|') != 7 + Count(name, u'|'))
            __builtin_trap(); // always eight fields, plus what the name brings
        if (Count(name, u'|') == 0) {
            for (int k = 0; k < kTrackFieldCount; ++k)
                if (LvxTrackField(now, k) != (k == field ? name : LvxTrackField(old, k)))
                    __builtin_trap();
            if (o.GetAssetFileName(index) != name)
                __builtin_trap();
        }
        for (int k = 0; k < n; ++k)
            if (k != r && o.m_tracks[k] != before[k])
                __builtin_trap();
    }
    return 0;
}
