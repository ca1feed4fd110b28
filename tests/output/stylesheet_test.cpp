// The per-instance and breakpoint stylesheets: the default texts in full, the
// floors and clamps of each value, breakpoint records, and the font name's escape.
#include "extension/BrixelExtension.h"
#include "tests/support/crlf_lines.h"
#include <gtest/gtest.h>

namespace {
// Shared by both expected sheets. The sizes fit 79% of the art size for the compact art and 69% of
// each art size for its cover: 84 gives 66 and 58, and 66 gives 46. It must stay above the two
// constants that use it, because objects in one source file are initialised in order of
// definition.
const std::u16string kArtworkRules = Lines({
    u"#$ID$ .lvx-now-playing { grid-template-columns: 84px minmax(0,1fr); }",
    u"#$ID$ .lvx-art-stage { width: 84px; height: 84px; }",
    u"#$ID$ .lvx-cover { width: 58px; height: 58px; }",
    u"#$ID$.is-compact .lvx-now-playing { grid-template-columns: 66px minmax(0,1fr); }",
    u"#$ID$.is-compact .lvx-art-stage { width: 66px; height: 66px; }",
    u"#$ID$.is-compact .lvx-cover { width: 46px; height: 46px; }",
    u"#$ID$ .lvx-shell.mini, #$ID$ .lvx-shell.mini .lvx-dock, #$ID$ .lvx-shell.mini .lvx-now-playing, #$ID$ "
    u".lvx-shell.mini .lvx-art-stage { width: 84px; height: 84px; }",
    u"#$ID$ .lvx-shell.mini .lvx-cover { width: 58px; height: 58px; }",
});

// The $ID$ placeholder is expected unreplaced. The outer box has no size and ignores the pointer,
// so the page below stays clickable; the shell rule turns pointer events on again for the player.
// The 16px font size comes from the default size of 12, at four thirds of a pixel per point.
const std::u16string kDefaultCss =
    Lines({
        u"#$ID$",
        u"{",
        u"   position: fixed !important;",
        u"   top: 0 !important;",
        u"   left: 0 !important;",
        u"   right: auto !important;",
        u"   bottom: auto !important;",
        u"   width: 0 !important;",
        u"   height: 0 !important;",
        u"   min-height: 0 !important;",
        u"   margin: 0 !important;",
        u"   padding: 0 !important;",
        u"   overflow: visible !important;",
        u"   transform: none !important;",
        u"   pointer-events: none;",
        u"   z-index: 50;",
        u"   --lvx-text: #FFFFFF;",
        u"   --lvx-muted: rgba(184,191,202,0.75);",
        u"   --lvx-faint: rgba(184,191,202,0.44);",
        u"   --lvx-accent: #F9C74F;",
        u"   --lvx-accent-2: #F8961E;",
        u"   --lvx-art-size: 84px;",
        u"   --lvx-cover-size: 58px;",
        u"   --lvx-art-size-compact: 66px;",
        u"   --lvx-cover-size-compact: 46px;",
        u"   --lvx-glass: rgba(17,20,29,1.00);",
        u"   --lvx-glass-strong: rgba(17,20,29,1.00);",
        u"   font-family: \"Inter\", Inter, Arial, sans-serif;",
        u"   font-size: 16px;",
        u"}",
        u"#$ID$ .lvx-shell { pointer-events: auto; }",
    }) +
    kArtworkRules +
    Lines({
        u"#$ID$ .lvx-ambient-glow { opacity: 0.74; }",
        u"#$ID$ .lvx-page { padding-left: 34px; padding-right: 34px; }",
        u"#$ID$ .lvx-dock, #$ID$ .lvx-drawer, #$ID$ .lvx-drawer-inner { border-radius: 36px; }",
        u"@media (max-width: 480px) { #$ID$ .lvx-dock { grid-template-columns: 1fr; } #$ID$ .lvx-track-grid "
        u"{ "
        u"grid-template-columns: 1fr; } }",
    });

// Carries only what a breakpoint can change, with the artwork rules repeated so that they follow
// the new size. The 44px buttons are the icon size of 40 plus 4.
const std::u16string kDefaultBreakpointCss = Lines({
                                                 u"#$ID$",
                                                 u"{",
                                                 u"   font-size: 16px;",
                                                 u"   --lvx-art-size: 84px;",
                                                 u"   --lvx-cover-size: 58px;",
                                                 u"   --lvx-art-size-compact: 66px;",
                                                 u"   --lvx-cover-size-compact: 46px;",
                                                 u"}",
                                                 u"#$ID$ .lvx-page",
                                                 u"{",
                                                 u"   padding-left: 34px;",
                                                 u"   padding-right: 34px;",
                                                 u"}",
                                                 u"#$ID$ .lvx-icon-btn:not(.lvx-play)",
                                                 u"{",
                                                 u"   width: 44px;",
                                                 u"   height: 44px;",
                                                 u"}",
                                             }) +
                                             kArtworkRules;

// An exact substring test: fragments that span lines must contain the same CRLF breaks and
// indentation as the sheet.
bool Has(const CString& text, const std::u16string& part) {
    return text.str().find(part) != std::u16string::npos;
}

// Compares the whole text, so a changed default, a reordered line or a different line break fails
// here even when no single value test notices.
TEST(Stylesheet, DefaultsGiveTheCompleteText) {
    CBrixelExtension e;
    EXPECT_EQ(e.GetCSS().str(), kDefaultCss);
}

// A new element has no record for either -1 or 768, so both calls fall back to the current values
// and give the same text.
TEST(Stylesheet, DefaultBreakpointGivesTheCompleteText) {
    CBrixelExtension e;
    // Only the third argument is read.
    EXPECT_EQ(e.GetBreakPointCSS(0, 0, -1, 0).str(), kDefaultBreakpointCss);
    EXPECT_EQ(e.GetBreakPointCSS(7, 9, 768, 11).str(), kDefaultBreakpointCss);
}

// Opacities are divided by 255 and printed with two decimals: 100 gives 0.39 and 300 gives 1.18.
// The glass has floors of 0.31 and 0.47, which differ for its two lines, while the glow is held
// between 0 and 1. A stack width of 100 is raised to 260 and a padding of 3 to 8.
TEST(Stylesheet, ValuesAreClampedAndDerived) {
    // Cover sizes change their meaning above 240. At 240 the art is 180px, but 241 gives 40px and
    // 600 gives 84px, which fits 14% of the value with a floor of 40. The smallest art keeps a
    // cover of 32px, although 69% of 40 would be 28.
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything; each one only changes
        // the element it is given.
        void (*change)(CBrixelExtension&);
        // All fragments must occur, in any order. The font cases include the closing brace, which
        // also pins the font size as the last line of its block. A size of 72 gives 96px, and 73
        // gives 12px.
        std::vector<std::u16string> present;
    } const cases[] = {
        {"cover 600 as 84", [](CBrixelExtension& e) { e.m_coverSize = 600; }, {kArtworkRules}},
        {"cover 241",
         [](CBrixelExtension& e) { e.m_coverSize = 241; },
         {u"   --lvx-art-size: 40px;\r\n   --lvx-cover-size: 32px;\r\n   --lvx-art-size-compact: 40px;\r\n"
          u"   --lvx-cover-size-compact: 28px;\r\n",
          u"#$ID$ .lvx-art-stage { width: 40px; height: 40px; }",
          u"#$ID$ .lvx-cover { width: 32px; height: 32px; }",
          u"#$ID$.is-compact .lvx-cover { width: 28px; height: 28px; }"}},
        {"cover 240",
         [](CBrixelExtension& e) { e.m_coverSize = 240; },
         {u"   --lvx-art-size: 180px;\r\n   --lvx-cover-size: 124px;\r\n   --lvx-art-size-compact: 142px;\r\n"
          u"   --lvx-cover-size-compact: 98px;\r\n",
          u"#$ID$ .lvx-now-playing { grid-template-columns: 180px minmax(0,1fr); }",
          u"#$ID$.is-compact .lvx-now-playing { grid-template-columns: 142px minmax(0,1fr); }",
          u".lvx-shell.mini .lvx-art-stage { width: 180px; height: 180px; }",
          u"#$ID$ .lvx-shell.mini .lvx-cover { width: 124px; height: 124px; }"}},
        {"font 0", [](CBrixelExtension& e) { e.m_fontSize = 0; }, {u"   font-size: 8px;\r\n}\r\n"}},
        {"font 72", [](CBrixelExtension& e) { e.m_fontSize = 72; }, {u"   font-size: 96px;\r\n}\r\n"}},
        {"font 73", [](CBrixelExtension& e) { e.m_fontSize = 73; }, {u"   font-size: 12px;\r\n}\r\n"}},
        {"glass 0 keeps its floors",
         [](CBrixelExtension& e) { e.m_glassOpacity = 0; },
         {u"   --lvx-glass: rgba(17,20,29,0.31);\r\n   --lvx-glass-strong: rgba(17,20,29,0.47);\r\n"}},
        {"glass 100 between the floors",
         [](CBrixelExtension& e) { e.m_glassOpacity = 100; },
         {u"   --lvx-glass: rgba(17,20,29,0.39);\r\n   --lvx-glass-strong: rgba(17,20,29,0.47);\r\n"}},
        {"glass above 255 has no ceiling",
         [](CBrixelExtension& e) { e.m_glassOpacity = 300; },
         {u"   --lvx-glass: rgba(17,20,29,1.18);\r\n"}},
        {"radius 2", [](CBrixelExtension& e) { e.m_borderRadius = 2; }, {u"{ border-radius: 0px; }"}},
        {"radius negative",
         [](CBrixelExtension& e) { e.m_borderRadius = -30; },
         {u"{ border-radius: 0px; }"}},
        {"stack width 100",
         [](CBrixelExtension& e) { e.m_stackWidth = 100; },
         {u"@media (max-width: 260px) {"}},
        {"stack width 900",
         [](CBrixelExtension& e) { e.m_stackWidth = 900; },
         {u"@media (max-width: 900px) {"}},
        {"padding 3",
         [](CBrixelExtension& e) { e.m_padding = 3; },
         {u"#$ID$ .lvx-page { padding-left: 8px; padding-right: 8px; }"}},
        {"glow 300", [](CBrixelExtension& e) { e.m_glowOpacity = 300; }, {u"{ opacity: 1.00; }"}},
        {"glow -1", [](CBrixelExtension& e) { e.m_glowOpacity = -1; }, {u"{ opacity: 0.00; }"}},
        {"colours",
         [](CBrixelExtension& e) {
             // Small components check that each one is padded to two hex digits, and three
             // different values would reveal swapped channels: RGB(1, 2, 3) must print as #010203.
             e.m_textColor = RGB(1, 2, 3);
             // One colour feeds two lines, the muted and the faint text, which differ only in
             // their opacity.
             e.m_mutedColor = RGB(10, 20, 30);
             e.m_accentColor = RGB(0xAB, 0xCD, 0xEF);
             e.m_accent2Color = RGB(0, 0, 255);
             e.m_panelColor = RGB(255, 0, 0);
         },
         {u"   --lvx-text: #010203;\r\n   --lvx-muted: rgba(10,20,30,0.75);\r\n   --lvx-faint: "
          u"rgba(10,20,30,0.44);\r\n   --lvx-accent: #ABCDEF;\r\n   --lvx-accent-2: #0000FF;\r\n",
          u"   --lvx-glass: rgba(255,0,0,1.00);\r\n"}},
        {"font name",
         [](CBrixelExtension& e) { e.m_fontName = u"Open Sans"; },
         {u"   font-family: \"Open Sans\", Inter, Arial, sans-serif;\r\n"}},
    };
    for (const Case& c : cases) {
        // A new element for each case, so that the changes do not add up.
        CBrixelExtension e;
        c.change(e);
        const CString css = e.GetCSS();
        for (const std::u16string& p : c.present)
            EXPECT_TRUE(Has(css, p)) << c.name << ": missing " << CString(p).ToUtf8();
    }
}

TEST(Stylesheet, FontNameCannotEndItsStringOrTheStyleElement) {
    CBrixelExtension e;
    // Has a quote, a closing style tag, a backslash and a line break, each of which could end the
    // CSS string or the element around it.
    e.m_fontName = u"Evil\", x; } </style><script>alert(1)</script>\\\n";
    const CString css = e.GetCSS();
    // Quotes and backslashes get a backslash in front; the angle brackets and the line break
    // become hex escapes. The space after a hex escape ends it and is dropped by the CSS parser.
    // Without it, the "a" of "alert" would be read as another digit of "\3E".
    const std::u16string line =
        u"   font-family: \"Evil\\\", x; } \\3C /style\\3E \\3C script\\3E alert(1)\\3C "
        u"/script\\3E \\\\\\A \", Inter, Arial, sans-serif;\r\n";
    EXPECT_TRUE(Has(css, line)) << css.ToUtf8();
    EXPECT_EQ(css.Find(u"</"), -1);
    // An HTML parser ends a style element at its closing tag even inside a CSS string, so no "<"
    // may remain anywhere in the sheet.
    EXPECT_EQ(css.Find(u"<"), -1);
}

// Of a record, this sheet shows the first field as font size, the second as padding, the fifth as
// icon size and the sixth as cover size. Missing or empty fields keep the element's current value,
// whereas text that is not a number counts as 0 and then meets the floors: 8px for the font, 34px
// for the buttons and 40px for the art.
TEST(BreakpointStylesheet, RecordsOverrideTheCurrentValues) {
    struct Case {
        const char* name;
        void (*change)(CBrixelExtension&);
        // Looked up as decimal text, so 768 finds the key "768". With only a "0" record stored, -1
        // finds nothing and uses the current values.
        int breakpoint;
        // Font sizes such as 9, 14 and 18 fit four thirds with two significant digits: 14 gives
        // 19px and 7 gives 9.3px. That does not hold for all sizes, since 30 gives 48px and not
        // 40px.
        std::vector<std::u16string> present;
    } const cases[] = {
        {"no record uses the current values",
         [](CBrixelExtension& e) {
             e.m_fontSize = 18;
             // The padding has no floor here: 0 stays 0px, while GetCSS raises small values to
             // 8px.
             e.m_padding = 0;
             // 20 plus 4 is below the floor for buttons, so the result is 34px.
             e.m_iconSize = 20;
             e.m_coverSize = 100;
         },
         480,
         {u"   font-size: 24px;\r\n   --lvx-art-size: 100px;\r\n   --lvx-cover-size: 69px;\r\n"
          u"   --lvx-art-size-compact: 79px;\r\n   --lvx-cover-size-compact: 55px;\r\n",
          u"   padding-left: 0px;\r\n   padding-right: 0px;\r\n", u"   width: 34px;\r\n   height: 34px;\r\n",
          u"#$ID$ .lvx-cover { width: 69px; height: 69px; }"}},
        {"icon 40 gives 44", [](CBrixelExtension& e) { e.m_iconSize = 40; }, 1, {u"   width: 44px;\r\n"}},
        {"icon 31 gives 35", [](CBrixelExtension& e) { e.m_iconSize = 31; }, 1, {u"   width: 35px;\r\n"}},
        {"full record",
         [](CBrixelExtension& e) { e.m_breakpointData.SetAt(u"768", u"9|5|1|1|60|120"); },
         768,
         {u"   font-size: 12px;\r\n   --lvx-art-size: 120px;\r\n   --lvx-cover-size: 83px;\r\n",
          u"   padding-left: 5px;\r\n", u"   width: 64px;\r\n"}},
        {"only the font size",
         [](CBrixelExtension& e) {
             // A record may stop early. The padding of 21 set on the element shows that fields
             // after the end come from the element and not from the defaults.
             e.m_breakpointData.SetAt(u"768", u"14");
             e.m_padding = 21;
         },
         768,
         {u"   font-size: 19px;\r\n   --lvx-art-size: 84px;\r\n", u"   padding-left: 21px;\r\n",
          u"   width: 44px;\r\n"}},
        {"empty fields keep the current values",
         [](CBrixelExtension& e) {
             // Six empty fields: the record exists but overrides nothing, so the font size of 7
             // set on the element is used.
             e.m_breakpointData.SetAt(u"768", u"|||||");
             e.m_fontSize = 7;
         },
         768,
         {u"   font-size: 9.3px;\r\n   --lvx-art-size: 84px;\r\n", u"   padding-left: 34px;\r\n"}},
        {"cover 600 in a record",
         [](CBrixelExtension& e) { e.m_breakpointData.SetAt(u"480", u"12|34|12|8|40|600"); },
         480,
         {kArtworkRules}},
        {"text fields count as 0",
         [](CBrixelExtension& e) { e.m_breakpointData.SetAt(u"480", u"big|x|1|1|y|z"); },
         480,
         {u"   font-size: 8px;\r\n   --lvx-art-size: 40px;\r\n", u"   padding-left: 0px;\r\n",
          u"   width: 34px;\r\n"}},
        {"-1 and 0 are different keys",
         [](CBrixelExtension& e) { e.m_breakpointData.SetAt(u"0", u"30"); },
         -1,
         {u"   font-size: 16px;\r\n"}},
        {"key 0",
         [](CBrixelExtension& e) { e.m_breakpointData.SetAt(u"0", u"30"); },
         0,
         {u"   font-size: 48px;\r\n"}},
    };
    for (const Case& c : cases) {
        CBrixelExtension e;
        c.change(e);
        const CString css = e.GetBreakPointCSS(0, 0, c.breakpoint, 0);
        for (const std::u16string& p : c.present)
            EXPECT_TRUE(Has(css, p)) << c.name << ": missing " << CString(p).ToUtf8() << "\n" << css.ToUtf8();
    }
}

// Reading a breakpoint's sheet must not make that breakpoint the current one or load its record
// into the element. The record's font size, padding and cover size differ from the defaults, so a
// value left behind would show in the full GetCSS text.
TEST(BreakpointStylesheet, ReadsWithoutSelecting) {
    CBrixelExtension e;
    e.m_breakpointData.SetAt(u"480", u"20|1|2|3|4|100");
    e.GetBreakPointCSS(0, 0, 480, 0);
    EXPECT_EQ(e.m_currentBreakpoint, -1);
    EXPECT_EQ(e.m_fontSize, 12);
    EXPECT_EQ(e.GetCSS().str(), kDefaultCss);
}
} // namespace
