/*
 * Asks fontconfig for its best candidate, then accepts it only if family and slant fit; otherwise
 * the file name stays empty. A differing weight is not rejected but reported.
 */
#include "platform/font/font_match.h"
#include <fontconfig/fontconfig.h>
#include <strings.h>

LvxFontMatch LvxFindFontFile(const std::string& family, int cssWeight, bool italic) {
    LvxFontMatch out;
    if (!FcInit())
        return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // fontconfig has its own weight scale, so CSS 700 goes in as 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(cssWeight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Both substitutions must run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return out;
    FcChar8* matchedFamily = nullptr;
    FcChar8* file = nullptr;
    int weight = 0, slant = 0;
    const bool sameFamily = FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                            strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0;
    // A face that states no slant passes; oblique (110) counts as italic, as does anything but
    // roman (0).
    const bool sameSlant = FcPatternGetInteger(match, FC_SLANT, 0, &slant) != FcResultMatch ||
                           (slant != FC_SLANT_ROMAN) == italic;
    if (sameFamily && sameSlant && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to match, so it is copied before match is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
            out.weight = FcWeightToOpenType(weight);
    }
    FcPatternDestroy(match);
    return out;
}
