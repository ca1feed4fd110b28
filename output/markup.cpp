// The player markup: the root element with its theme, the glass shell with
// drawer and dock, the audio element and one hidden data button per track.
// Every setting value and track field is HTML-escaped on its way in.
#include "extension/BrixelExtension.h"
#include "output/escape.h"
#include "output/format.h"
#include "output/paths.h"
#include "platform/media/loudness.h"

namespace {
struct TransportButton {
    int CBrixelExtension::*flag;
    const char16_t* markup;
};
const TransportButton kTransportButtons[] = {
    {&CBrixelExtension::m_showShuffle,
     u"<button class=\"lvx-icon-btn lvx-shuffle\" type=\"button\" aria-label=\"Shuffle\">&#10536;</button>"},
    {&CBrixelExtension::m_showPrevious,
     u"<button class=\"lvx-icon-btn lvx-prev\" type=\"button\" aria-label=\"Previous\">&#9198;</button>"},
    {&CBrixelExtension::m_showPlay,
     u"<button class=\"lvx-icon-btn lvx-play\" type=\"button\" aria-label=\"Play\">&#9654;</button>"},
    {&CBrixelExtension::m_showNext,
     u"<button class=\"lvx-icon-btn lvx-next\" type=\"button\" aria-label=\"Next\">&#9197;</button>"},
    {&CBrixelExtension::m_showRepeat,
     u"<button class=\"lvx-icon-btn lvx-repeat\" type=\"button\" aria-label=\"Repeat\">&#8635;</button>"},
};

const char16_t* const kDefaultGlow = u"rgba(249,199,79,.42), rgba(248,150,30,.18)";

// Where a local source or cover is found once published: where the copy
// lands, below the shared prefix, each segment percent-encoded so that any
// file name works as an address.
CString LocalAddress(CBrixelExtension& o, const PublishedAsset& asset) {
    return o.GetSharedFolder() + UrlPathEncoded(asset.RelativePath());
}

// A source's address, escaped: a web address straight from the record, so
// that a long list copies none; a file that cannot be published gets none.
void AppendSourceAddress(CString& out, CBrixelExtension& o, const CString& source,
                         const PublishedAsset& asset) {
    if (asset.kind == PublishedAsset::Kind::Web)
        AppendHtmlEscaped(out, source);
    else if (asset.kind == PublishedAsset::Kind::Local)
        AppendHtmlEscaped(out, LocalAddress(o, asset));
}

// A cover's address, escaped as a source's; the default picture stands in for
// a missing cover and for one that cannot be published.
void AppendCoverAddress(CString& out, CBrixelExtension& o, const CString& cover,
                        const PublishedAsset& asset) {
    static const CString defaultCover(kLvxDefaultCover);
    if (cover.IsEmpty() || asset.kind == PublishedAsset::Kind::Unpublishable)
        AppendHtmlEscaped(out, defaultCover);
    else
        AppendSourceAddress(out, o, cover, asset);
}

CString FieldOr(const CString& record, int field, const char16_t* fallback) {
    CString v = LvxTrackField(record, field);
    return v.IsEmpty() ? CString(fallback) : v;
}

const CString& FieldOr(CString& field, const char16_t* fallback) {
    if (field.IsEmpty())
        field = fallback;
    return field;
}

// f is kept from one track to the next: splitting records into the same
// strings spares an allocation per field and track.
void AppendDataButton(CString& out, CBrixelExtension& o, const CString& record, const PublishedAsset& source,
                      const PublishedAsset& cover, CString (&f)[kTrackFieldCount]) {
    LvxSplitTrack(record, f);
    const CString& title = FieldOr(f[kTrackTitle], u"Track");
    const CString& artist = FieldOr(f[kTrackArtist], u"Artist");
    const CString& glow = FieldOr(f[kTrackGlow], kDefaultGlow);
    const CString& genre = FieldOr(f[kTrackGenre], u"Audio");
    const CString& duration = f[kTrackDuration];

    out += u"      <button class=\"lvx-track\" type=\"button\" data-src=\"";
    AppendSourceAddress(out, o, f[kTrackSource], source);
    out += u"\" data-title=\"";
    AppendHtmlEscaped(out, title);
    out += u"\" data-artist=\"";
    AppendHtmlEscaped(out, artist);
    out += u"\" data-cover=\"";
    AppendCoverAddress(out, o, f[kTrackCover], cover);
    out += u"\" data-category=\"";
    AppendHtmlEscaped(out, genre);
    out += u"\" data-glow=\"";
    AppendHtmlEscaped(out, glow);
    out += u"\" data-duration=\"";
    AppendHtmlEscaped(out, duration);
    // The gain in dB as measured when the track was added; the runtime plays
    // the track at it. Without a measurement the track plays as it is.
    LvxLoudness loudness;
    if (LvxParseLoudnessField(LvxTrackFieldView(record, kTrackLoudness), loudness)) {
        CString gain;
        gain.Format(u"%0.2f", loudness.gain);
        out += u"\" data-gain=\"";
        AppendHtmlEscaped(out, gain);
    }
    // The waveform file published beside the audio; the runtime fetches it
    // when the track is loaded.
    if (source.kind == PublishedAsset::Kind::Local && source.peaks) {
        out += u"\" data-peaks=\"";
        PublishedAsset waveform = source;
        waveform.name = PeaksFileName(source.name);
        AppendHtmlEscaped(out, LocalAddress(o, waveform));
    }
    out += u"\"></button>\r\n";
}
} // namespace

CString CBrixelExtension::GetHtml(const char16_t*) {
    CString out;
    // About 2 KB of fixed markup plus roughly 400 characters per data button.
    out.Preallocate(2048 + 400 * m_tracks.GetSize());
    const bool drawer = LvxShowsDrawer(*this);

    out += u"<div id=\"$ID$\" class=\"lumivox";
    if (m_layout == 1)
        out += u" is-compact";
    if (m_rotateCover)
        out += u" rotate-cover";
    out += u"\" data-theme=\"";
    out += GetThemeName(m_theme);
    out += u"\" data-label-empty=\"";
    AppendHtmlEscaped(out, m_labelEmpty);
    out += u"\">\r\n";
    out += u"   <div class=\"lvx-ambient-glow\" aria-hidden=\"true\"></div>\r\n";
    out += u"   <section class=\"lvx-shell\" aria-label=\"";
    AppendHtmlEscaped(out, m_labelAria);
    out += u"\">\r\n";

    if (drawer) {
        out += u"      <div class=\"lvx-drawer";
        if (m_playlistMode == 2)
            out += u" lvx-drawer-cards";
        out += u"\"><div class=\"lvx-drawer-inner\"><div class=\"lvx-drawer-header\"><h2 "
               u"class=\"lvx-drawer-title\">";
        AppendHtmlEscaped(out, m_labelPlaylist);
        out += u"</h2>";
        if (m_showSearch) {
            out += u"<input class=\"lvx-search\" type=\"search\" placeholder=\"";
            AppendHtmlEscaped(out, m_labelSearch);
            out += u"\" aria-label=\"";
            AppendHtmlEscaped(out, m_labelSearch);
            out += u"\">";
            out += u"<select class=\"lvx-category\" aria-label=\"Filter category\"><option value=\"ALL\">All "
                   u"genres</option></select>";
        }
        out += u"</div><div class=\"lvx-track-grid\"></div></div></div>\r\n";
    }

    out += u"      <div class=\"lvx-dock\">\r\n";
    out += u"         <div class=\"lvx-now-playing\">";
    // An image needs a source and a heading needs text: both show the first track until the
    // script takes over, and the page reads the same without it.
    const CString first = m_tracks.GetSize() > 0 ? m_tracks[0] : CString();
    // Sources first, then covers: the dock's picture is the first card's.
    const std::vector<PublishedAsset> assets = PublishedAssets(*this);
    const int n = int(m_tracks.GetSize());
    if (m_showArtwork) {
        out += u"<div class=\"lvx-art-stage\" title=\"Click in mini mode to expand\"><div "
               u"class=\"lvx-vinyl\"></div>"
               u"<img class=\"lvx-cover\" src=\"";
        AppendCoverAddress(out, *this, n > 0 ? LvxTrackField(first, kTrackCover) : CString(),
                           n > 0 ? assets[size_t(n)] : PublishedAsset());
        // The picture's own size, so that nothing moves when it arrives; the
        // stylesheet sets the size it is shown at.
        const int art = ArtSizesFor(m_coverSize).art;
        out.AppendFormat(u"\" width=\"%d\" height=\"%d\" alt=\"Album artwork\"></div>", art, art);
    }
    out += u"<div class=\"lvx-track-meta\"><div class=\"lvx-eyebrow\">";
    AppendHtmlEscaped(out, m_labelReady);
    if (m_showEqualizer)
        out += u"<span class=\"lvx-equalizer\" "
               u"aria-hidden=\"true\"><span></span><span></span><span></span><span>"
               u"</span></span>";
    out += u"</div><h2 class=\"lvx-title\">";
    AppendHtmlEscaped(out, FieldOr(first, kTrackTitle, u"Track"));
    out += u"</h2><p class=\"lvx-artist\"></p></div></div>\r\n";

    out += u"         <div class=\"lvx-center\"><div class=\"lvx-control-row\">";
    for (const TransportButton& b : kTransportButtons)
        if (this->*b.flag)
            out += b.markup;
    out += u"</div>";
    if (m_showProgress) {
        out += u"<div class=\"lvx-progress-wrap\">";
        out += m_showCurrent ? u"<span class=\"lvx-current\">0:00</span>" : u"<span></span>";
        out += u"<input class=\"lvx-progress\" type=\"range\" min=\"0\" max=\"100\" value=\"0\" step=\"0.1\" "
               u"aria-label=\"Progress\">";
        out += m_showDuration ? u"<span class=\"lvx-duration\">0:00</span>" : u"<span></span>";
        out += u"</div>";
    }
    out += u"</div>\r\n";

    out += u"         <div class=\"lvx-right\">";
    if (m_showVolume) {
        out += u"<div class=\"lvx-volume-line\"><button class=\"lvx-icon-btn lvx-mute\" type=\"button\" "
               u"aria-label=\"Mute\">&#128266;</button><input class=\"lvx-volume\" type=\"range\" min=\"0\" "
               u"max=\"1\" "
               u"value=\"0.78\" step=\"0.01\" aria-label=\"";
        AppendHtmlEscaped(out, m_labelVolume);
        out += u"\"></div>";
    }
    out += u"<div class=\"lvx-mode-line\">";
    if (drawer) {
        out += u"<button class=\"lvx-pill-btn lvx-playlist-toggle\" type=\"button\">";
        AppendHtmlEscaped(out, m_labelPlaylist);
        out += u"</button>";
    }
    if (m_showMini) {
        out += u"<button class=\"lvx-pill-btn lvx-mini-toggle\" type=\"button\">";
        AppendHtmlEscaped(out, m_labelMini);
        out += u"</button>";
    }
    out += u"</div></div>\r\n";
    out += u"      </div>\r\n";
    out += u"      <audio preload=\"metadata\"></audio>\r\n";
    out += u"   </section>\r\n";
    out += u"   <div class=\"lvx-data\" style=\"display:none\">\r\n";
    CString fields[kTrackFieldCount];
    for (int i = 0; i < n; ++i)
        AppendDataButton(out, *this, m_tracks[i], assets[size_t(i)], assets[size_t(n + i)], fields);
    out += u"   </div>\r\n";
    out += u"</div>\r\n";
    return out;
}
