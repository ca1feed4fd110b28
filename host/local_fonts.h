// Publishing a page with its own fonts: the players' font found on this
// system, converted to WOFF2 into the site and named by @font-face rules,
// so that the page asks nothing of a web-font service.
#pragma once
#include "host/extension_interface.h"
#include <functional>
#include <string>
#include <vector>

class PublishedFiles;

struct LocalFonts {
    std::string css;                   // @font-face rules, addresses relative to the page
    std::vector<std::string> files;    // written, relative to the site folder
    std::vector<std::string> warnings; // families or faces that could not be published
};

// The weights the web-font link asks for, so that a page looks the same with
// either. Faces of a family that the system lacks fall back to the nearest
// installed one, each file published once under its own weight.
inline constexpr int kLocalFontWeights[] = {500, 700, 900};

// Publishes every family of the list into siteDir + folder ("fonts/").
// A family that is not installed, has no Latin characters or cannot be
// converted becomes a warning and no rule: the page's font stack then falls
// back to the system's fonts. Each file is written without following a link
// in the site; readBack, when given, is told of each file before it is
// written, so that the publish checks it like the media files (else a file
// that cannot be written is a warning). faceDone, when given, is called after
// each weight of each family (LocalFontSteps in all); what it throws ends the
// publish of the fonts, the work folder removed.
LocalFonts PublishLocalFonts(const std::vector<std::string>& families, const std::string& siteDir,
                             const std::string& folder = "fonts", PublishedFiles* readBack = nullptr,
                             const std::function<void()>& faceDone = {});
// How many times PublishLocalFonts calls faceDone for these families.
size_t LocalFontSteps(const std::vector<std::string>& families);

// The family the element sets its text in (its font name setting).
std::string ElementFontFamily(IBrixelElement& element);

// Whether a head line loads the web-font service's stylesheet.
bool IsWebFontLink(const std::string& line);

// A family name as a CSS string that cannot end the string or the style
// element it stands in.
std::string CssString(const std::string& text);
