// The page head text: the web font, the runtime stylesheet and script from
// their publish folders, and the start-up script that creates the player.
#include "extension/BrixelExtension.h"
#include "output/escape.h"
#include "output/paths.h"

namespace {
const char16_t* const kWebFontService = u"https://fonts.googleapis.com";

// A runtime file's address relative to the page: the folder its extension is
// published to (when there is one), then the name; the folder's segments are
// percent-encoded as the markup's addresses are.
void AppendRuntimeAddress(CString& out, const CString& folder, const char16_t* name) {
    if (!folder.IsEmpty()) {
        AppendHtmlEscaped(out, UrlPathEncoded(folder));
        out += u'/';
    }
    out += name;
}
} // namespace

CString CBrixelExtension::GetHeaderHtml() {
    const CString cssFolder = GetPublishSubFolder(u"x.css");
    const CString jsFolder = GetPublishSubFolder(u"x.js");
    CString out;
    out += u"<link rel=\"stylesheet\" href=\"";
    out += kWebFontService;
    out += u"/css2?family=Inter:wght@500;700;900&display=swap\">\r\n";
    out += u"<link rel=\"stylesheet\" href=\"";
    AppendRuntimeAddress(out, cssFolder, u"lumivox.css");
    out += u"\">\r\n";
    out += u"<script type=\"text/javascript\" src=\"";
    AppendRuntimeAddress(out, jsFolder, u"lumivox.min.js");
    // Deferred, so that the script does not hold up the first paint; deferred
    // scripts still run before DOMContentLoaded, which creates the player.
    out += u"\" defer></script>\r\n";
    out += u"<script type=\"text/javascript\">\r\n"
           u"document.addEventListener('DOMContentLoaded', function(event)\r\n"
           u"{\r\n"
           u"   var $ID$ = new Lumivox('#$ID$');\r\n"
           u"});\r\n"
           u"</script>\r\n";
    return out;
}

// The start-up script travels inside the head text instead.
CString CBrixelExtension::GetDocumentReadyScript() {
    return CString();
}
