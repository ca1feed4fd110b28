// Whether a file field is a web address. Header-only: the module's markup and
// copies decide by it, and the host, which links no module code, must read a
// published page's links by the same rule.
#pragma once
#include <string_view>

namespace lvx {
// True when text starts with the lower-case ASCII word, in any case. Of all
// the units a lower-casing changes, only ASCII capitals become the letters of
// "http:" and "https:", so this finds what lower-casing a copy would, without
// the copy every track's two addresses would cost.
template <class Char>
constexpr bool StartsWithNoCase(std::basic_string_view<Char> text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const Char c = text[i];
        if (c != Char(word[i]) && !(c >= Char('A') && c <= Char('Z') && Char(c + 32) == Char(word[i])))
            return false;
    }
    return true;
}

// True when the text holds "http:" or "https:" in any case, anywhere: such a
// file is linked as it is and never copied. UTF-16 in the module, UTF-8 in the host.
template <class Char> constexpr bool HoldsWebScheme(std::basic_string_view<Char> text) {
    for (size_t i = 0; i < text.size(); ++i)
        if ((text[i] == Char('h') || text[i] == Char('H')) &&
            (StartsWithNoCase(text.substr(i), "http:") || StartsWithNoCase(text.substr(i), "https:")))
            return true;
    return false;
}
} // namespace lvx
