// Dialog templates kept as text in the resources: a header (size, caption,
// font) and one line per control with its identifier, position in dialog
// units, style words and text.
#include "platform/ui/dialog.h"
#include <cctype>
#include <string>

// Turns the text of a dialog resource into a template structure. LvxLoadDialogTemplate finds the
// resource and trims its end, then LvxParseDialogTemplate walks it line by line, with SplitLine
// cutting each line into tokens and Number converting the numeric ones. Malformed input ends in an
// invalid-argument exception, while a missing resource is a plain false. Flags stay as words in
// each item, and Has looks them up without regard to case.
bool LvxDialogItem::Has(const char16_t* flag) const {
    for (const CString& f : flags)
        if (f.CompareNoCase(flag) == 0)
            return true;
    return false;
}

namespace {
struct Token {
    std::string text;
    bool quoted;
};

std::vector<Token> SplitLine(const std::string& line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A # opens a comment only where a token would start; inside a word or a quoted text it is
        // an ordinary character.
        if (line[i] == '#')
            break;
        if (line[i] == '"') {
            std::string t;
            ++i;
            for (;;) {
                if (i >= line.size())
                    AfxThrowInvalidArgException();
                if (line[i] == '"') {
                    // A doubled quote stands for one quote: "a""b" gives a"b. A lone quote closes
                    // the text, so "" gives an empty token that is still kept and marked quoted.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        t += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += line[i++];
            }
            out.push_back({t, true});
        } else {
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
                ++j;
            out.push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return out;
}

int Number(const Token& t) {
    if (t.quoted || t.text.empty())
        AfxThrowInvalidArgException();
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(t.text, &used);
    } catch (...) {
        AfxThrowInvalidArgException();
    }
    // stoi stops at the first character it can't use, so 12x would pass as 12; comparing the used
    // length (2) with the token length (3) rejects it.
    if (used != t.text.size())
        AfxThrowInvalidArgException();
    return v;
}
} // namespace

LvxDialogTemplate LvxParseDialogTemplate(const char* text, size_t size) {
    LvxDialogTemplate t;
    std::string all(text, size);
    size_t start = 0;
    // With no final newline, end becomes the text size and start goes one past it, which ends the
    // loop. Empty text makes one pass over an empty line.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<Token> tok = SplitLine(line);
        if (tok.empty())
            continue;
        const std::string& key = tok[0].text;
        if (key == "DIALOG" && tok.size() == 3) {
            t.cx = Number(tok[1]);
            t.cy = Number(tok[2]);
        } else if (key == "CAPTION" && tok.size() == 2 && tok[1].quoted) {
            t.caption = CString::FromUtf8(tok[1].text);
        } else if (key == "FONT" && tok.size() == 3 && tok[2].quoted) {
            t.fontSize = Number(tok[1]);
            t.fontName = CString::FromUtf8(tok[2].text);
        } else if (tok.size() >= 6) {
            LvxDialogItem item;
            item.kind = CString::FromUtf8(key);
            item.id = Number(tok[1]);
            item.x = Number(tok[2]);
            item.y = Number(tok[3]);
            item.cx = Number(tok[4]);
            item.cy = Number(tok[5]);
            for (size_t k = 6; k < tok.size(); ++k) {
                if (tok[k].quoted) {
                    // The quoted text must close the line, so flags go before it and an item has
                    // at most one text.
                    if (k + 1 != tok.size())
                        AfxThrowInvalidArgException();
                    item.text = CString::FromUtf8(tok[k].text);
                } else {
                    item.flags.push_back(CString::FromUtf8(tok[k].text));
                }
            }
            t.items.push_back(std::move(item));
        } else {
            AfxThrowInvalidArgException();
        }
    }
    return t;
}

bool LvxLoadDialogTemplate(UINT id, LvxDialogTemplate& out) {
    LPCWSTR name = MAKEINTRESOURCEW(id);
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = module ? FindResourceW(module, name, RT_DIALOG) : nullptr;
    if (!res)
        return false;
    const void* data = LockResource(LoadResource(module, res));
    DWORD size = SizeofResource(module, res);
    // The embedded bytes carry a terminating zero that is not part of the text.
    const char* text = static_cast<const char*>(data);
    while (size > 0 && text[size - 1] == 0)
        --size;
    // Assigned only after parsing succeeds, so a parse exception leaves the caller's template as
    // it was.
    out = LvxParseDialogTemplate(text, size);
    return true;
}
