// Finding an installed font file by family, weight and slant through
// fontconfig, as a browser's @font-face source would need it.
#pragma once
#include <string>

struct LvxFontMatch {
    std::string file; // empty when the system has no face of that family
    int index = 0;    // face index inside a collection file
    int weight = 400; // the matched face's weight on the CSS scale (100 .. 900)
};

// The installed face of exactly this family (compared without case) that is
// closest to the CSS weight asked for, upright or italic. fontconfig always
// offers some fallback face; a fallback of another family is no match.
LvxFontMatch LvxFindFontFile(const std::string& family, int cssWeight, bool italic);
