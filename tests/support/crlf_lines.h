// Expected output texts written one line per string: the module ends every
// line of its markup and stylesheets with CR LF.
#pragma once
#include <initializer_list>
#include <string>

inline std::u16string Lines(std::initializer_list<const char16_t*> lines) {
    std::u16string out;
    for (const char16_t* l : lines) {
        out += l;
        out += u"\r\n";
    }
    return out;
}
