// libFuzzer target for the icon map reader: any bytes must become text the
// way a map file's do (UTF-8 when they are UTF-8, else the code page), any
// text must parse to a result code without crashing, hanging or reading out
// of bounds, and the tree it leaves must be walkable and decodable.
#include "iconfont/json_reader.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

size_t Visit(CXmlDocument& doc, CXmlElement* e) {
    // Breadth-first, so deep trees cost no stack here either.
    std::vector<CXmlElement*> queue{e};
    size_t seen = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        CXmlElement* x = queue[i];
        seen += size_t(x->GetDecodedValue().GetLength());
        for (CXmlElement* c = doc.GetFirstChild(x); c; c = doc.GetNextChild(x))
            queue.push_back(c);
    }
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how the rest becomes text: bytes read as a map
    // file is read, or little-endian UTF-16 units.
    std::vector<char16_t> text;
    if (data[0] & 1) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    } else {
        const std::u16string file = LvxMapFileText(data + 1, size - 1);
        // Either the bytes were UTF-8 (and the text gives them back, without
        // a leading byte order mark) or each byte is one character.
        const uint8_t* bytes = data + 1;
        size_t n = size_t(std::find(bytes, data + size, uint8_t(0)) - bytes);
        const bool asCodePage = file.size() == n;
        if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            n -= 3;
        }
        const std::string back = CString(file).ToUtf8();
        if (!asCodePage && (back.size() != n || std::memcmp(back.data(), bytes, n) != 0))
            __builtin_trap();
        text.assign(file.begin(), file.end());
    }
    CXmlDocument doc;
    const int rc = doc.ParseJson(text.data(), int(text.size()));
    if (rc != 0 && rc != READ_ERR_SYNTAX && rc != READ_ERR_INCOMPLETE)
        __builtin_trap();
    if (rc != 0 && (!doc.m_root.m_children.empty() || !doc.m_root.m_name.IsEmpty()))
        __builtin_trap(); // a failed parse leaves the reset root
    // (On success the root is named "JSON", unless the text's first value is
    // a key, which then names the root: that is the walk's rule, not a fault.)
    Visit(doc, &doc.m_root);
    // A zero-terminated copy through the other entry point must agree.
    text.push_back(0);
    CXmlDocument again;
    if (again.ParseJson(text.data()) != rc && text.size() > 0) {
        // Only a zero character inside the text may make them differ.
        bool hasZero = false;
        for (size_t i = 0; i + 1 < text.size(); ++i)
            hasZero |= text[i] == 0;
        if (!hasZero)
            __builtin_trap();
    }
    return 0;
}
