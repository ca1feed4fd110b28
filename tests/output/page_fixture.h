// A player with hostile text everywhere the user can type, and local media,
// shared by the host tests and the browser check of a published page.
#pragma once
#include "extension/BrixelExtension.h"
#include <string>
#include <vector>

struct HostileTrack {
    const char16_t* file; // local file name below the media folder, or a web address
    const char16_t* title;
    const char16_t* artist;
    const char16_t* cover; // local file name, web address or empty
    const char16_t* genre;
};

inline const std::vector<HostileTrack>& HostileTracks() {
    static const std::vector<HostileTrack> tracks = {
        {u"tone.wav", u"\"><img src=x onerror=\"window.__lvxPwned=1\">",
         u"</button><script>window.__lvxPwned=2</script>", u"cover.png", u"Rock & Roll"},
        {u"Tom & Jerry.wav", u"Tom &amp; Jerry", u"A <b>bold</b> \"quote\"", u"", u"R&amp;B"},
        {u"https://media.lumivox.app/support/audio/audio-demo-01.mp3", u"'; window.__lvxPwned=3; '",
         u"It's <3", u"https://media.lumivox.app/support/audio/cover-art-06.jpg", u"<Jazz>"},
    };
    return tracks;
}

inline bool IsWeb(const char16_t* s) {
    return CString(s).Left(8) == u"https://";
}

// Fills the element with the hostile tracks (local files below mediaDir,
// which ends with "/") and hostile labels and font name.
inline void MakeHostile(CBrixelExtension& e, const CString& mediaDir) {
    e.m_tracks.RemoveAll();
    for (const HostileTrack& t : HostileTracks()) {
        const auto local = [&](const char16_t* f) {
            return CString(f).IsEmpty() || IsWeb(f) ? CString(f) : mediaDir + f;
        };
        const CString fields[kTrackFieldCount] = {local(t.file), t.title, t.artist, local(t.cover),
                                                  u"",           t.genre, u"100",   u"0:01"};
        e.m_tracks.Add(LvxJoinTrack(fields));
    }
    e.m_labelPlaylist = u"</h2><script>window.__lvxPwned=4</script>";
    e.m_labelAria = u"x\" onmouseover=\"window.__lvxPwned=5";
    e.m_labelSearch = u"\"><script>window.__lvxPwned=6</script>";
    e.m_labelEmpty = u"<!-- & -->";
    e.m_labelReady = u"Now <i>playing</i> & more";
    e.m_fontName = u"Inter\"; } </style><script>window.__lvxPwned=7</script>";
}

// Local files whose names are not plain address text, and two files of one
// name from different folders; the browser check writes them below mediaDir.
inline const std::vector<std::u16string>& OddFileNames() {
    static const std::vector<std::u16string> names = {u"Track #1.wav",   u"why?.wav",    u"100%.wav",
                                                      u"two  words.wav", u"a&amp;b.wav", u"&copy; 2024.wav",
                                                      u"a/song.wav",     u"b/song.wav"};
    return names;
}

inline void MakeOddNames(CBrixelExtension& e, const CString& mediaDir) {
    e.m_tracks.RemoveAll();
    for (const std::u16string& name : OddFileNames()) {
        const CString fields[kTrackFieldCount] = {mediaDir + name.c_str(),
                                                  name.c_str(),
                                                  u"A",
                                                  mediaDir + u"cover #2.png",
                                                  u"",
                                                  u"Odd",
                                                  u"100",
                                                  u""};
        e.m_tracks.Add(LvxJoinTrack(fields));
    }
}

// The element's record, as the host stores it in a project file.
inline std::vector<BYTE> RecordOf(CBrixelExtension& e) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    e.Serialize(ar);
    return file.Data();
}
