// The page head text: the default text in full, the runtime files' folders,
// and folders from the host that would break the links.
#include "extension/BrixelExtension.h"
#include "tests/support/publish_folders.h"
#include <gtest/gtest.h>

namespace {
// Builds the whole expected head text around two links and compares it with GetHeaderHtml, so a
// changed space or line ending fails too. The placeholder $ID$ stays in the text, since the
// element itself does not fill it in. Folder entries are passed to SetFolders as
// "extension|folder", and the tables show how those for css and js shape the links.
std::u16string Head(const std::u16string& cssHref, const std::u16string& jsSrc) {
    return u"<link rel=\"stylesheet\" "
           u"href=\"https://fonts.googleapis.com/css2?family=Inter:wght@500;700;900&display=swap\">\r\n"
           u"<link rel=\"stylesheet\" href=\"" +
           cssHref + u"\">\r\n<script type=\"text/javascript\" src=\"" + jsSrc +
           u"\" defer></script>\r\n"
           u"<script type=\"text/javascript\">\r\n"
           u"document.addEventListener('DOMContentLoaded', function(event)\r\n"
           u"{\r\n"
           u"   var $ID$ = new Lumivox('#$ID$');\r\n"
           u"});\r\n"
           u"</script>\r\n";
}

TEST(Head, FollowsThePublishFolders) {
    // The css and js members hold the full expected links, folder and file name together. A
    // refused folder leaves the bare file name: "x/../../y" starts inside the page's folder but
    // climbs two levels after entering one, so it ends above it.
    struct Case {
        const char* name;
        std::vector<const char16_t*> folders;
        std::u16string css, js;
    } const cases[] = {
        {"no entries", {}, u"lumivox.css", u"lumivox.min.js"},
        {"unrelated entries", {u"mp3|audio", u"jpg|images"}, u"lumivox.css", u"lumivox.min.js"},
        {"css in any case", {u"CSS|Styles"}, u"styles/lumivox.css", u"lumivox.min.js"},
        {"both, nested",
         {u"js|assets/js", u"css|assets/css"},
         u"assets/css/lumivox.css",
         u"assets/js/lumivox.min.js"},
        {"last entry wins", {u"js|old", u"js|new"}, u"lumivox.css", u"new/lumivox.min.js"},
        {"windows separators", {u"js|assets\\js\\"}, u"lumivox.css", u"assets/js/lumivox.min.js"},
        {"quotes and brackets encoded", {u"css|a\"><b"}, u"a%22%3E%3Cb/lumivox.css", u"lumivox.min.js"},
        {"spaces and marks encoded per segment",
         {u"css|my styles/#1", u"js|100%"},
         u"my%20styles/%231/lumivox.css",
         u"100%25/lumivox.min.js"},
        {"a folder above the page is refused",
         {u"css|../up", u"js|x/../../y"},
         u"lumivox.css",
         u"lumivox.min.js"},
        {"leading separators dropped", {u"css|/styles"}, u"styles/lumivox.css", u"lumivox.min.js"},
    };
    for (const Case& c : cases) {
        // A new element for each row keeps the folders of one case from reaching the next.
        CBrixelExtension e;
        SetFolders(e, c.folders);
        EXPECT_EQ(e.GetHeaderHtml().str(), Head(c.css, c.js)) << c.name;
    }
}

TEST(Head, DependsOnNoOtherSetting) {
    // One element keeps its defaults while the other changes font, theme, tracks and shared
    // folder. Even without tracks the head must still link the runtime and create the player.
    CBrixelExtension a, b;
    b.m_fontName = u"Other";
    b.m_theme = 3;
    b.m_tracks.RemoveAll();
    b.SetSharedFolder(u"../");
    EXPECT_EQ(a.GetHeaderHtml(), b.GetHeaderHtml());
}

TEST(Head, DocumentReadyScriptIsEmpty) {
    // The player is started by the DOMContentLoaded listener in the head text, so this second
    // script has to stay empty whatever the layout or folders, or start-up code would exist in two
    // places.
    CBrixelExtension e;
    EXPECT_TRUE(e.GetDocumentReadyScript().IsEmpty());
    e.m_layout = 1;
    SetFolders(e, {u"js|js"});
    EXPECT_TRUE(e.GetDocumentReadyScript().IsEmpty());
}
} // namespace
