// The per-instance stylesheet and the stylesheet of one breakpoint: overrides
// of the runtime stylesheet's custom properties and sizes for one player.
#include "extension/BrixelExtension.h"
#include "output/escape.h"
#include "output/format.h"
#include <algorithm>
#include <climits>

namespace {
// The artwork rules that both stylesheets carry, for one set of sizes.
void AppendArtworkRules(CString& out, const LvxArtSizes& s) {
    // The id placeholder holds no percent sign, so it passes through the formatting untouched and
    // is still in the text that both stylesheets return.
    out.AppendFormat(u"#$ID$ .lvx-now-playing { grid-template-columns: %dpx minmax(0,1fr); }\r\n", s.art);
    out.AppendFormat(u"#$ID$ .lvx-art-stage { width: %dpx; height: %dpx; }\r\n", s.art, s.art);
    out.AppendFormat(u"#$ID$ .lvx-cover { width: %dpx; height: %dpx; }\r\n", s.cover, s.cover);
    // The extra class makes the compact selectors more specific than the plain ones above, so they
    // win for a compact player wherever they stand in the text.
    out.AppendFormat(u"#$ID$.is-compact .lvx-now-playing { grid-template-columns: %dpx minmax(0,1fr); }\r\n",
                     s.compactArt);
    out.AppendFormat(u"#$ID$.is-compact .lvx-art-stage { width: %dpx; height: %dpx; }\r\n", s.compactArt,
                     s.compactArt);
    out.AppendFormat(u"#$ID$.is-compact .lvx-cover { width: %dpx; height: %dpx; }\r\n", s.compactCover,
                     s.compactCover);
    // Two classes on the shell outrank the single compact class, so a mini player's art stage
    // takes the full art size even while the player is compact. The shell, dock and art stage all
    // get the same square, which shrinks the player to its artwork.
    out.AppendFormat(
        u"#$ID$ .lvx-shell.mini, #$ID$ .lvx-shell.mini .lvx-dock, #$ID$ .lvx-shell.mini "
        u".lvx-now-playing, #$ID$ .lvx-shell.mini .lvx-art-stage { width: %dpx; height: %dpx; }\r\n",
        s.art, s.art);
    out.AppendFormat(u"#$ID$ .lvx-shell.mini .lvx-cover { width: %dpx; height: %dpx; }\r\n", s.cover,
                     s.cover);
}

// Appends bare declarations without a selector, so the caller must have a rule open. Both callers
// do so between their braces.
void AppendSizeProperties(CString& out, const LvxArtSizes& s) {
    out.AppendFormat(u"   --lvx-art-size: %dpx;\r\n", s.art);
    out.AppendFormat(u"   --lvx-cover-size: %dpx;\r\n", s.cover);
    out.AppendFormat(u"   --lvx-art-size-compact: %dpx;\r\n", s.compactArt);
    out.AppendFormat(u"   --lvx-cover-size-compact: %dpx;\r\n", s.compactCover);
}
} // namespace

CString CBrixelExtension::GetCSS() {
    const LvxArtSizes sizes = ArtSizesFor(m_coverSize);
    CString out;
    out.Preallocate(3072);
    // The player's element becomes an empty box pinned to the corner, and its content shows only
    // because overflow stays visible. The important flags beat placement set inline or by other
    // rules. A transform here would make this box, not the window, the reference for fixed
    // descendants.
    out += u"#$ID$\r\n"
           u"{\r\n"
           u"   position: fixed !important;\r\n"
           u"   top: 0 !important;\r\n"
           u"   left: 0 !important;\r\n"
           u"   right: auto !important;\r\n"
           u"   bottom: auto !important;\r\n"
           u"   width: 0 !important;\r\n"
           u"   height: 0 !important;\r\n"
           u"   min-height: 0 !important;\r\n"
           u"   margin: 0 !important;\r\n"
           u"   padding: 0 !important;\r\n"
           u"   overflow: visible !important;\r\n"
           u"   transform: none !important;\r\n"
           u"   pointer-events: none;\r\n"
           u"   z-index: 50;\r\n";
    out.AppendFormat(u"   --lvx-text: %s;\r\n", ColorToHex(m_textColor));
    out.AppendFormat(u"   --lvx-muted: %s;\r\n", ColorToRgba(m_mutedColor, 190));
    out.AppendFormat(u"   --lvx-faint: %s;\r\n", ColorToRgba(m_mutedColor, 112));
    out.AppendFormat(u"   --lvx-accent: %s;\r\n", ColorToHex(m_accentColor));
    out.AppendFormat(u"   --lvx-accent-2: %s;\r\n", ColorToHex(m_accent2Color));
    AppendSizeProperties(out, sizes);
    // The glass keeps a floor so that a transparent panel still reads as glass.
    out.AppendFormat(u"   --lvx-glass: %s;\r\n", ColorToRgba(m_panelColor, std::max(80, m_glassOpacity)));
    // The higher floor keeps this layer at least as strong as the plain glass: an opacity of 50
    // gives 80 and 120, 100 gives 100 and 120, and from 120 up both are equal.
    out.AppendFormat(u"   --lvx-glass-strong: %s;\r\n",
                     ColorToRgba(m_panelColor, std::max(120, m_glassOpacity)));
    // The quote opened here is closed after the name, so the name goes through the escaping in
    // between; a raw quote in it would end the string early and break the rule.
    out += u"   font-family: \"";
    AppendCssStringEscaped(out, m_fontName);
    out += u"\", Inter, Arial, sans-serif;\r\n";
    out.AppendFormat(u"   font-size: %spx;\r\n", FontSizeToPixels(m_fontSize));
    out += u"}\r\n";
    // Undoes the inherited setting of the outer element for the shell, which otherwise would get
    // no clicks.
    out += u"#$ID$ .lvx-shell { pointer-events: auto; }\r\n";
    AppendArtworkRules(out, sizes);
    out.AppendFormat(u"#$ID$ .lvx-ambient-glow { opacity: %s; }\r\n", GlowOpacityText(m_glowOpacity));
    const int padding = std::max(8, m_padding);
    out.AppendFormat(u"#$ID$ .lvx-page { padding-left: %dpx; padding-right: %dpx; }\r\n", padding, padding);
    // A third of the panel's radius in whole pixels: 20 gives 6, and a negative radius gives 0.
    out.AppendFormat(
        u"#$ID$ .lvx-dock, #$ID$ .lvx-drawer, #$ID$ .lvx-drawer-inner { border-radius: %dpx; }\r\n",
        std::max(0, m_borderRadius / 3));
    out.AppendFormat(u"@media (max-width: %dpx) { #$ID$ .lvx-dock { grid-template-columns: 1fr; } #$ID$ "
                     u".lvx-track-grid { grid-template-columns: 1fr; } }\r\n",
                     std::max(260, m_stackWidth));
    return out;
}

// Starts from the general settings, lets the record stored under the breakpoint's number replace
// some of them, and writes the rules that depend on them. The result has no media query around it.
// Without a record the general values are written out.
CString CBrixelExtension::GetBreakPointCSS(int, int, int breakpoint, int) {
    int font = m_fontSize, padding = m_padding, icon = m_iconSize, cover = m_coverSize;
    CString key;
    key.Format(u"%d", breakpoint);
    CString record;
    if (m_breakpointData.Lookup(key, record) && !record.IsEmpty()) {
        // The gaps have no rule of their own here.
        struct {
            int field;
            int* target;
        } const used[] = {{kBreakpointFontSize, &font},
                          {kBreakpointPadding, &padding},
                          {kBreakpointIconSize, &icon},
                          {kBreakpointCoverSize, &cover}};
        for (const auto& u : used) {
            CString text;
            // An empty field keeps the general setting, while a field holding "0" is not empty and
            // does replace it.
            AfxExtractSubString(text, record, u.field, u'|');
            if (!text.IsEmpty())
                *u.target = LvxToInt(text);
        }
    }
    // Has to follow the loop, because the record may have changed the cover size.
    const LvxArtSizes sizes = ArtSizesFor(cover);
    // A stored icon size near the integer limit must not wrap to a negative width.
    const int button = std::max(34, icon > INT_MAX - 4 ? INT_MAX : icon + 4);

    CString out;
    out.Preallocate(2048);
    out += u"#$ID$\r\n{\r\n";
    out.AppendFormat(u"   font-size: %spx;\r\n", FontSizeToPixels(font));
    AppendSizeProperties(out, sizes);
    out += u"}\r\n#$ID$ .lvx-page\r\n{\r\n";
    out.AppendFormat(u"   padding-left: %dpx;\r\n   padding-right: %dpx;\r\n", padding, padding);
    // The play button keeps its own, larger size at every breakpoint.
    out += u"}\r\n#$ID$ .lvx-icon-btn:not(.lvx-play)\r\n{\r\n";
    // The button is the icon plus 4, but at least 34: an icon of 24 gives 34, one of 40 gives 44.
    out.AppendFormat(u"   width: %dpx;\r\n   height: %dpx;\r\n", button, button);
    out += u"}\r\n";
    // The selectors are the same as in GetCSS, so neither set is more specific, and these sizes
    // win only when they come later in the page.
    AppendArtworkRules(out, sizes);
    return out;
}
