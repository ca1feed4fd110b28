// The player markup: the default text in full, what each setting adds or drops,
// where local files are published, and that user text cannot break the markup.
#include "extension/BrixelExtension.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/publish_folders.h"
#include <gtest/gtest.h>

namespace {
// Builds the button line expected for one sample track. It ends with its own CRLF, so its results
// are concatenated after a Lines() block rather than passed into one. The arguments go in
// unescaped, so they must be texts that the escaping in GetHtml would leave unchanged.
std::u16string SampleButton(int n, const char16_t* title, const char16_t* artist, int cover,
                            const char16_t* genre, const char16_t* glow, const char16_t* duration) {
    const std::u16string server = kLvxSampleServer;
    // Audio numbers are a zero and one digit: n = 3 gives "03". The digit is made by adding n to
    // the character '0', so n has to stay within 0 to 9.
    std::u16string num = u"0";
    num += char16_t(u'0' + n);
    // Covers 0 to 9 get a leading zero, so 6 becomes "06". Any larger number yields the fixed text
    // "10", which is right for the fifth sample only because its cover is exactly 10.
    std::u16string cov = cover < 10 ? std::u16string(u"0") + char16_t(u'0' + cover) : std::u16string(u"10");
    // The genre is written before the glow here, although a track record holds the glow first and
    // the genre after it. The comparison is exact, so this attribute order is part of what the
    // test pins down.
    return u"      <button class=\"lvx-track\" type=\"button\" data-src=\"" + server +
           u"/support/audio/audio-demo-" + num + u".mp3\" data-title=\"" + title + u"\" data-artist=\"" +
           artist + u"\" data-cover=\"" + server + u"/support/audio/cover-art-" + cov +
           u".jpg\" data-category=\"" + genre + u"\" data-glow=\"" + glow + u"\" data-duration=\"" +
           duration + u"\"></button>\r\n";
}

// Expected text for an object with no setting changed: the frame up to the opening of the data
// block, five sample buttons, then the two closing tags. The dock repeats the first track's cover
// and title, so a change to sample 1 must be made in both places. The dock's cover address is
// spelled out in full while the buttons take theirs from kLvxSampleServer, so those two have to
// agree as well.
const std::u16string kDefaultMarkup =
    Lines({
        u"<div id=\"$ID$\" class=\"lumivox\" data-theme=\"aurora\" data-label-empty=\"No matching tracks "
        u"found.\">",
        u"   <div class=\"lvx-ambient-glow\" aria-hidden=\"true\"></div>",
        u"   <section class=\"lvx-shell\" aria-label=\"Glass music player\">",
        u"      <div class=\"lvx-drawer\"><div class=\"lvx-drawer-inner\"><div "
        u"class=\"lvx-drawer-header\"><h2 "
        u"class=\"lvx-drawer-title\">Playlist</h2><input class=\"lvx-search\" type=\"search\" "
        u"placeholder=\"Search "
        u"songs or artists...\" aria-label=\"Search songs or artists...\"><select class=\"lvx-category\" "
        u"aria-label=\"Filter category\"><option value=\"ALL\">All genres</option></select></div><div "
        u"class=\"lvx-track-grid\"></div></div></div>",
        u"      <div class=\"lvx-dock\">",
        u"         <div class=\"lvx-now-playing\"><div class=\"lvx-art-stage\" title=\"Click in mini mode to "
        u"expand\"><div class=\"lvx-vinyl\"></div><img class=\"lvx-cover\" "
        u"src=\"https://media.lumivox.app/support/audio/cover-art-06.jpg\" width=\"84\" height=\"84\" "
        u"alt=\"Album "
        u"artwork\"></div><div "
        u"class=\"lvx-track-meta\"><div class=\"lvx-eyebrow\">Now playing<span class=\"lvx-equalizer\" "
        u"aria-hidden=\"true\"><span></span><span></span><span></span><span></span></span></div><h2 "
        u"class=\"lvx-title\">Follow Me</h2><p class=\"lvx-artist\"></p></div></div>",
        u"         <div class=\"lvx-center\"><div class=\"lvx-control-row\"><button class=\"lvx-icon-btn "
        u"lvx-shuffle\" type=\"button\" aria-label=\"Shuffle\">&#10536;</button><button class=\"lvx-icon-btn "
        u"lvx-prev\" type=\"button\" aria-label=\"Previous\">&#9198;</button><button class=\"lvx-icon-btn "
        u"lvx-play\" "
        u"type=\"button\" aria-label=\"Play\">&#9654;</button><button class=\"lvx-icon-btn lvx-next\" "
        u"type=\"button\" aria-label=\"Next\">&#9197;</button><button class=\"lvx-icon-btn lvx-repeat\" "
        u"type=\"button\" aria-label=\"Repeat\">&#8635;</button></div><div class=\"lvx-progress-wrap\"><span "
        u"class=\"lvx-current\">0:00</span><input class=\"lvx-progress\" type=\"range\" min=\"0\" "
        u"max=\"100\" "
        u"value=\"0\" step=\"0.1\" aria-label=\"Progress\"><span "
        u"class=\"lvx-duration\">0:00</span></div></div>",
        u"         <div class=\"lvx-right\"><div class=\"lvx-volume-line\"><button class=\"lvx-icon-btn "
        u"lvx-mute\" "
        u"type=\"button\" aria-label=\"Mute\">&#128266;</button><input class=\"lvx-volume\" type=\"range\" "
        u"min=\"0\" max=\"1\" value=\"0.78\" step=\"0.01\" aria-label=\"Volume\"></div><div "
        u"class=\"lvx-mode-line\"><button class=\"lvx-pill-btn lvx-playlist-toggle\" "
        u"type=\"button\">Playlist</button><button class=\"lvx-pill-btn lvx-mini-toggle\" "
        u"type=\"button\">Mini</button></div></div>",
        u"      </div>",
        u"      <audio preload=\"metadata\"></audio>",
        u"   </section>",
        u"   <div class=\"lvx-data\" style=\"display:none\">",
    }) +
    SampleButton(1, u"Follow Me", u"Author Vivamus", 6, u"Classic",
                 u"rgba(249,199,79,.42), rgba(248,150,30,.18)", u"3:18") +
    SampleButton(2, u"Cryptic Psyche", u"Author Tincidunt", 7, u"Rock",
                 u"rgba(255,95,126,.42), rgba(191,90,242,.20)", u"2:58") +
    SampleButton(3, u"Faucibus Iaculis", u"Author Faucibus", 8, u"Jazz",
                 u"rgba(86,204,242,.40), rgba(47,128,237,.18)", u"4:06") +
    SampleButton(4, u"Commodo Dictum", u"Author Commodo", 9, u"Country",
                 u"rgba(128,237,153,.34), rgba(249,199,79,.16)", u"3:41") +
    SampleButton(5, u"Lobortis Massa", u"Author Rutrum", 10, u"Electronic",
                 u"rgba(191,90,242,.38), rgba(86,204,242,.16)", u"3:52") +
    Lines({u"   </div>", u"</div>"});

// Find returns a position, and 0 is a match at the very start, hence the comparison with >= 0
// rather than a plain truth test.
bool Has(const CString& text, const char16_t* part) {
    return text.Find(part) >= 0;
}

// Compares the whole text, so a changed space, line ending or attribute order fails here even
// where the fragment tests below would still pass.
TEST(Markup, DefaultsGiveTheCompleteText) {
    CBrixelExtension e;
    // The same object is used for both calls, so state left behind by the first call would show up
    // as a difference in the second.
    EXPECT_EQ(e.GetHtml(u"").str(), kDefaultMarkup);
    // The argument is not read, and building the text changes nothing.
    EXPECT_EQ(e.GetHtml(u"anything else").str(), kDefaultMarkup);
}

// Each case changes settings and names fragments that must appear or vanish.
TEST(Markup, SettingsSwitchTheirFragments) {
    // One row per setting or group of settings. The rows check fragments instead of the whole
    // text, so each needs enough surrounding markup to prove position: where a part is dropped,
    // the fragment usually joins the neighbours that now touch.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they work only
        // on the object handed to them.
        void (*change)(CBrixelExtension&);
        // Matching is by substring, so an absent entry also covers longer names that start with
        // it: "lvx-progress" rules out "lvx-progress-wrap" too. Where a longer name must survive,
        // the closing quote is included: the row without tracks forbids lvx-track followed by a
        // quote, since lvx-track-grid and lvx-track-meta are still written.
        std::vector<const char16_t*> present, absent;
    } const cases[] = {
        {"compact and rotate",
         [](CBrixelExtension& e) {
             // Both settings add a class to the same attribute. The expected fragment fixes their
             // order, compact first and rotation second, with single spaces between and no space
             // before the closing quote.
             e.m_layout = 1;
             e.m_rotateCover = 1;
         },
         {u"class=\"lumivox is-compact rotate-cover\" data-theme"},
         {}},
        {"layout 2 is not compact",
         [](CBrixelExtension& e) { e.m_layout = 2; },
         {u"class=\"lumivox\""},
         {u"is-compact"}},
        {"theme 9", [](CBrixelExtension& e) { e.m_theme = 9; }, {u"data-theme=\"aurora\""}, {}},
        {"theme 6", [](CBrixelExtension& e) { e.m_theme = 6; }, {u"data-theme=\"iris\""}, {}},
        {"cards",
         [](CBrixelExtension& e) { e.m_playlistMode = 2; },
         {u"<div class=\"lvx-drawer lvx-drawer-cards\"><div class=\"lvx-drawer-inner\">"},
         {}},
        {"playlist mode 0",
         [](CBrixelExtension& e) { e.m_playlistMode = 0; },
         {},
         {u"lvx-drawer", u"lvx-playlist-toggle", u"lvx-track-grid"}},
        {"playlist hidden",
         [](CBrixelExtension& e) {
             // The mode is set to 2 as well, which draws the card drawer in the row named cards.
             // The switch has to win over the mode, so both the drawer and its toggle button must
             // be gone.
             e.m_showPlaylist = 0;
             e.m_playlistMode = 2;
         },
         {},
         {u"lvx-drawer", u"lvx-playlist-toggle"}},
        {"no search",
         [](CBrixelExtension& e) { e.m_showSearch = 0; },
         {u"<h2 class=\"lvx-drawer-title\">Playlist</h2></div><div class=\"lvx-track-grid\">"},
         {u"lvx-search", u"lvx-category"}},
        {"no artwork, no equalizer",
         [](CBrixelExtension& e) {
             // With the picture gone, the track texts become the first child of lvx-now-playing.
             // With the equalizer gone, the eyebrow closes directly after its label. One fragment
             // spans both places.
             e.m_showArtwork = 0;
             e.m_showEqualizer = 0;
         },
         {u"<div class=\"lvx-now-playing\"><div class=\"lvx-track-meta\"><div class=\"lvx-eyebrow\">Now "
          u"playing</div><h2"},
         {u"lvx-art-stage", u"lvx-equalizer"}},
        {"only play and next",
         [](CBrixelExtension& e) { e.m_showShuffle = e.m_showPrevious = e.m_showRepeat = 0; },
         {u"<div class=\"lvx-control-row\"><button class=\"lvx-icon-btn lvx-play\" type=\"button\" "
          u"aria-label=\"Play\">&#9654;</button><button class=\"lvx-icon-btn lvx-next\" type=\"button\" "
          u"aria-label=\"Next\">&#9197;</button></div>"},
         {u"lvx-shuffle", u"lvx-prev", u"lvx-repeat"}},
        {"no transport buttons",
         [](CBrixelExtension& e) {
             // Even with no buttons left the row element is still written, empty, so the dock
             // keeps its structure.
             e.m_showShuffle = e.m_showPrevious = e.m_showPlay = e.m_showNext = e.m_showRepeat = 0;
         },
         {u"<div class=\"lvx-control-row\"></div>"},
         {}},
        {"no progress",
         [](CBrixelExtension& e) { e.m_showProgress = 0; },
         {u"<div class=\"lvx-control-row\">"},
         {u"lvx-progress", u"lvx-current", u"lvx-duration"}},
        {"no current time",
         [](CBrixelExtension& e) { e.m_showCurrent = 0; },
         {u"<div class=\"lvx-progress-wrap\"><span></span><input class=\"lvx-progress\""},
         {u"lvx-current"}},
        {"no duration",
         [](CBrixelExtension& e) { e.m_showDuration = 0; },
         {u"aria-label=\"Progress\"><span></span></div></div>\r\n"},
         {u"lvx-duration"}},
        {"no volume",
         [](CBrixelExtension& e) { e.m_showVolume = 0; },
         {u"<div class=\"lvx-right\"><div class=\"lvx-mode-line\">"},
         {u"lvx-volume", u"lvx-mute"}},
        {"no mini",
         [](CBrixelExtension& e) { e.m_showMini = 0; },
         {u"type=\"button\">Playlist</button></div></div>\r\n"},
         {u"lvx-mini-toggle"}},
        {"title and artist switches do not change the markup",
         [](CBrixelExtension& e) { e.m_showTitle = e.m_showArtist = 0; },
         {u"<h2 class=\"lvx-title\">Follow Me</h2><p class=\"lvx-artist\"></p>"},
         {}},
        {"labels",
         [](CBrixelExtension& e) {
             // The playlist label is used twice, as the drawer title and on the toggle button, and
             // the expected fragments check both places.
             e.m_labelReady = u"On air";
             e.m_labelPlaylist = u"Songs";
             e.m_labelMini = u"Small";
             e.m_labelVolume = u"Loudness";
         },
         {u"<div class=\"lvx-eyebrow\">On air<span", u"<h2 class=\"lvx-drawer-title\">Songs</h2>",
          u"lvx-playlist-toggle\" type=\"button\">Songs</button>",
          u"lvx-mini-toggle\" type=\"button\">Small</button>", u"aria-label=\"Loudness\"></div>"},
         {}},
        {"no tracks",
         [](CBrixelExtension& e) { e.m_tracks.RemoveAll(); },
         {u"   <div class=\"lvx-data\" style=\"display:none\">\r\n   </div>\r\n</div>\r\n",
          u"<img class=\"lvx-cover\" src=\"https://images.lumivox.app/wp-content/uploads/2017/05/p3.jpg\" "
          u"width=\"84\" height=\"84\" alt=",
          u"<h2 class=\"lvx-title\">Track</h2>"},
         {u"lvx-track\""}},
        {"the dock's picture carries the artwork size",
         [](CBrixelExtension& e) { e.m_coverSize = 120; },
         {u"width=\"120\" height=\"120\" alt=\"Album artwork\""},
         {u"width=\"84\""}},
        {"a local first cover shows at its published address",
         [](CBrixelExtension& e) {
             // The sample tracks must go first, because the dock takes its cover and title from
             // the first track in the list.
             e.m_tracks.RemoveAll();
             // Only the source and the cover, fields 1 and 4, are filled. With no shared folder
             // and no publish folders set, the local cover is reduced to its bare file name,
             // front.png, and the empty title falls back to "Track".
             e.m_tracks.Add(u"/music/a.mp3|||/art/front.png||||");
         },
         {u"<img class=\"lvx-cover\" src=\"front.png\" width=\"84\" height=\"84\" alt=",
          u"<h2 class=\"lvx-title\">Track</h2>"},
         {}},
    };
    for (const Case& c : cases) {
        // A new object for each row keeps one row's settings from leaking into the next.
        CBrixelExtension e;
        c.change(e);
        const CString html = e.GetHtml(u"");
        for (const char16_t* p : c.present)
            EXPECT_TRUE(Has(html, p)) << c.name << ": missing " << CString(p).ToUtf8();
        for (const char16_t* a : c.absent)
            EXPECT_FALSE(Has(html, a)) << c.name << ": unexpected " << CString(a).ToUtf8();
    }
}

// Returns the one track button that the given record produces, with its six leading spaces but
// without the line ending. It replaces the track list of the object passed in, and it builds the
// text itself, so shared and publish folders must be set before the call.
CString OnlyButton(CBrixelExtension& e, const char16_t* record) {
    e.m_tracks.RemoveAll();
    e.m_tracks.Add(record);
    const CString html = e.GetHtml(u"");
    // The closing quote after lvx-track is part of the search, which keeps it from stopping at
    // other classes with the same beginning.
    const int from = html.Find(u"      <button class=\"lvx-track\"");
    // The search starts at the button, since earlier lines end in CRLF too. The end found here is
    // the position of the line break, so the length to - from leaves it out.
    const int to = html.Find(u"\r\n", from);
    return html.Mid(from, to - from);
}

// Each row feeds one record through OnlyButton and compares the whole button. A record is split at
// the bars into source, title, artist, cover, glow, genre, bpm and duration, then optionally a
// loudness measurement and a waveform.
TEST(Markup, DataButtonSubstitutesAndResolvesAddresses) {
    const std::u16string cover = kLvxDefaultCover;
    // The tail of a button whose record gives only source and title. It begins with the quote that
    // closes data-title, so a row ends its own text right after the title. One row cuts off the
    // last 10 characters, the length of the closing bracket plus the button end tag, to insert
    // data-gain inside the tag; a changed ending here must keep that count right.
    const std::u16string defaults = u"\" data-artist=\"Artist\" data-cover=\"" + cover +
                                    u"\" data-category=\"Audio\" data-glow=\"rgba(249,199,79,.42), "
                                    u"rgba(248,150,30,.18)\" data-duration=\"\"></button>";
    struct Case {
        const char* name;
        // Put in front of the published address of local files only. With "media/" and no matching
        // folder entry, song.mp3 becomes media/song.mp3, while a web address stays as it is, even
        // when its scheme is in upper case.
        const char16_t* shared;
        // Entries have the form extension|folder. Extensions match without regard to case, the
        // last match wins and the folder is lower-cased: with "mp3|one" then "MP3|Two", SONG.MP3
        // is published as two/SONG.MP3, its own name keeping its case.
        std::vector<const char16_t*> folders;
        // The position of a field decides its meaning. The ninth gives data-gain only if it is a
        // complete measurement, so " -1.00 dB" alone adds nothing, and a valid measurement in the
        // tenth is not picked up instead. The tenth, the waveform, leads to data-peaks only when
        // the ninth holds a measurement and the source is a local file.
        const char16_t* record;
        // The complete button, so an attribute that should not be there fails the row as well.
        // This is how the bpm, which has no attribute, is shown to be left out.
        std::u16string expected;
    } const cases[] = {
        {"source and title only",
         u"",
         {},
         u"https://x.test/a.mp3|Song",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"Song" +
             defaults},
        {"empty record",
         u"",
         {},
         u"",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"\" data-title=\"Track" + defaults},
        {"windows path with folder",
         u"../",
         {u"mp3|Audio"},
         u"C:\\Music\\song.mp3|T",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"../audio/song.mp3\" data-title=\"T" +
             defaults},
        {"unix path without entry",
         u"media/",
         {u"ogg|sounds"},
         u"/home/ann/music/song.mp3|T",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"media/song.mp3\" data-title=\"T" +
             defaults},
        {"upper-case extension, last entry wins",
         u"",
         {u"mp3|one", u"MP3|Two"},
         u"/m/SONG.MP3|T",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"two/SONG.MP3\" data-title=\"T" +
             defaults},
        {"local cover with its own entry",
         u"",
         {u"jpg|images", u"mp3|audio"},
         u"https://x.test/a.mp3|T|A|/pics/front.jpg|g|Pop|100|1:00",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"T\" "
         u"data-artist=\"A\" data-cover=\"images/front.jpg\" data-category=\"Pop\" data-glow=\"g\" "
         u"data-duration=\"1:00\"></button>"},
        {"web address in upper case",
         u"pre/",
         {u"mp3|audio"},
         u"HTTPS://X.TEST/A.MP3|T",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"HTTPS://X.TEST/A.MP3\" "
         u"data-title=\"T" +
             defaults},
        {"local files beside fields that hold web addresses",
         u"",
         {u"jpg|images", u"mp3|audio"},
         u"/m/a.mp3|http://title|https://artist|/pics/front.jpg|https://glow|Pop|1|1:00",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"audio/a.mp3\" "
         u"data-title=\"http://title\" data-artist=\"https://artist\" data-cover=\"images/front.jpg\" "
         u"data-category=\"Pop\" data-glow=\"https://glow\" data-duration=\"1:00\"></button>"},
        {"bpm never written",
         u"",
         {},
         u"https://x.test/a.mp3|T|A|https://x.test/c.jpg|g|Pop|12345|2:00",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"T\" "
         u"data-artist=\"A\" data-cover=\"https://x.test/c.jpg\" data-category=\"Pop\" data-glow=\"g\" "
         u"data-duration=\"2:00\"></button>"},
        {"a waveform is named beside its published audio, its name encoded",
         u"../",
         {u"mp3|audio"},
         u"/m/a \"&<b>'.mp3|T|||||||-24.10 LUFS -7.25 dBTP 6.10 dB|AAEC",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"../audio/a%20%22%26%3Cb%3E%27.mp3\" "
         u"data-title=\"T\" data-artist=\"Artist\" data-cover=\"" +
             cover +
             u"\" data-category=\"Audio\" data-glow=\"rgba(249,199,79,.42), rgba(248,150,30,.18)\" "
             u"data-duration=\"\" data-gain=\"6.10\" "
             u"data-peaks=\"../audio/a%20%22%26%3Cb%3E%27.mp3.peaks\"></button>"},
        {"a waveform of a web address is not published",
         u"",
         {},
         u"https://x.test/a.mp3|Song|||||||-24.10 LUFS -7.25 dBTP 6.10 dB|AAEC",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"Song" +
             defaults.substr(0, defaults.size() - 10) + u" data-gain=\"6.10\"></button>"},
        {"a waveform without a measurement before it is none",
         u"",
         {},
         u"/m/a.mp3|Song||||||||AAEC",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"a.mp3\" "
         u"data-title=\"Song" +
             defaults},
        {"measured loudness gives the gain",
         u"",
         {},
         u"https://x.test/a.mp3|T|A|https://x.test/c.jpg|g|Pop|1|2:00|-24.10 LUFS -7.25 dBTP 6.10 dB",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"T\" "
         u"data-artist=\"A\" data-cover=\"https://x.test/c.jpg\" data-category=\"Pop\" data-glow=\"g\" "
         u"data-duration=\"2:00\" data-gain=\"6.10\"></button>"},
        {"a short record with its loudness",
         u"",
         {},
         u"https://x.test/a.mp3|Song||||||| -1.00 dB",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"Song" +
             defaults},
        {"text after the eight fields that is no measurement",
         u"",
         {},
         u"https://x.test/a.mp3|Song|||||||\"><script>alert(1)</script>|-9.00 LUFS 0.00 dBTP -9.00 dB",
         u"      <button class=\"lvx-track\" type=\"button\" data-src=\"https://x.test/a.mp3\" "
         u"data-title=\"Song" +
             defaults},
    };
    for (const Case& c : cases) {
        CBrixelExtension e;
        // Both folder settings have to be in place before OnlyButton runs, because the addresses
        // are resolved while it builds the text.
        e.SetSharedFolder(c.shared);
        SetFolders(e, c.folders);
        EXPECT_EQ(OnlyButton(e, c.record).str(), c.expected) << c.name;
    }
}

// Text from the user goes into attributes and element content escaped; text
// without special characters, and references already written, are kept.
TEST(Markup, UserTextCannotBreakTheMarkup) {
    // An ampersand is kept only where it starts a complete reference, such as &amp; or &#39; or
    // &#x27;. In "a&b=c&#;&#x;&;" none of the four does: the first name is broken by the equals
    // sign and the others have no name or digits, so all four become &amp;. Apostrophes stay as
    // they are, since the attributes are enclosed in double quotes.
    struct Case {
        const char16_t* text;
        const char16_t* escaped;
    } const cases[] = {
        {u"\"><img src=x onerror=alert(1)>", u"&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {u"</button><script>alert(1)</script>", u"&lt;/button&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {u"Tom &amp; Jerry", u"Tom &amp; Jerry"},
        {u"Tom & Jerry", u"Tom &amp; Jerry"},
        {u"R&B &#39;90s &#x27;", u"R&amp;B &#39;90s &#x27;"},
        {u"a&b=c&#;&#x;&;", u"a&amp;b=c&amp;#;&amp;#x;&amp;;"},
        {u"it's fine", u"it's fine"},
        {u"ends with &", u"ends with &amp;"},
    };
    for (const Case& c : cases) {
        CBrixelExtension e;
        const std::u16string t = c.text;
        // All the labels get the same text, so a single object checks every place they reach, both
        // attributes and element content.
        e.m_labelEmpty = e.m_labelAria = e.m_labelPlaylist = e.m_labelSearch = e.m_labelReady =
            e.m_labelVolume = e.m_labelMini = c.text;
        e.m_tracks.RemoveAll();
        // The source and the cover carry a web prefix so that they are taken as addresses and only
        // HTML-escaped; as local paths they would be cut to a file name and percent-encoded. The
        // test texts must not contain a bar, which would shift the fields after it.
        e.m_tracks.Add(CString(u"https://x.test/") + c.text + u"|" + c.text + u"|" + c.text +
                       u"|https://x.test/" + c.text + u"|" + c.text + u"|" + c.text + u"|1|" + c.text);
        const CString html = e.GetHtml(u"");
        const std::u16string x = c.escaped;
        // Each part includes the fixed markup around the text, so it shows that the escaped form
        // landed in the intended place and that the delimiter follows it directly. The last two
        // parts are the dock's copies of the first track's cover and title.
        for (const std::u16string& part : {
                 u"data-label-empty=\"" + x + u"\">",
                 u"<section class=\"lvx-shell\" aria-label=\"" + x + u"\">",
                 u"<h2 class=\"lvx-drawer-title\">" + x + u"</h2>",
                 u"placeholder=\"" + x + u"\" aria-label=\"" + x,
                 u"<div class=\"lvx-eyebrow\">" + x + u"<span",
                 u"step=\"0.01\" aria-label=\"" + x + u"\"></div>",
                 u"type=\"button\">" + x +
                     u"</button><button class=\"lvx-pill-btn lvx-mini-toggle\" type=\"button\">" + x +
                     u"</button>",
                 u"data-src=\"https://x.test/" + x + u"\" data-title=\"" + x + u"\" data-artist=\"" + x +
                     u"\" data-cover=\"https://x.test/" + x + u"\" data-category=\"" + x +
                     u"\" data-glow=\"" + x + u"\" data-duration=\"" + x + u"\"></button>",
                 u"<img class=\"lvx-cover\" src=\"https://x.test/" + x + u"\" width=",
                 u"<h2 class=\"lvx-title\">" + x + u"</h2>",
             })
            EXPECT_NE(html.str().find(part), std::u16string::npos)
                << CString(c.text).ToUtf8() << ": missing " << CString(part).ToUtf8();
        // The fixed markup alone brings the element structure: as many tags as the defaults have.
        CBrixelExtension plain;
        // The comparison object needs the same number of tracks as the tested one. With the five
        // samples left in, it would have four more buttons and the counts could not match.
        plain.m_tracks.RemoveAll();
        // A bare source is enough: fields missing from a record still get their attributes, filled
        // with defaults or left empty, so the number of quotes is the same as for the full record
        // above.
        plain.m_tracks.Add(u"x");
        const auto count = [](const std::u16string& s, char16_t ch) {
            return std::count(s.begin(), s.end(), ch);
        };
        // An unescaped angle bracket from any field would raise this count, including in places
        // that the list of parts above does not name.
        EXPECT_EQ(count(html.str(), u'<'), count(plain.GetHtml(u"").str(), u'<')) << CString(c.text).ToUtf8();
        // Quotes are counted separately, because a raw quote could end an attribute early without
        // adding a tag.
        EXPECT_EQ(count(html.str(), u'"'), count(plain.GetHtml(u"").str(), u'"')) << CString(c.text).ToUtf8();
    }
}

// The shared prefix is the host's own address text and is only HTML-escaped;
// a publish folder is a path and is percent-encoded like the file name.
TEST(Markup, PublishFoldersFromTheHostAreEscaped) {
    CBrixelExtension e;
    // The quote in the prefix must come out as &quot; while the angle bracket in the folder below
    // becomes %3C, so one address shows both kinds of escaping side by side.
    e.SetSharedFolder(u"a\"b/");
    SetFolders(e, {u"mp3|x<y"});
    // 78 is the exact length of the expected beginning, up to the space after data-src. If the
    // prefix, folder or file name changes, this number has to change with it.
    EXPECT_EQ(OnlyButton(e, u"/m/s.mp3|T").Left(78).str(),
              std::u16string(
                  u"      <button class=\"lvx-track\" type=\"button\" data-src=\"a&quot;b/x%3Cy/s.mp3\" "));
}
} // namespace
