// A lenient JSON reader for icon map files: tokens by position, then a tree of
// named elements shaped like an XML document (members and array items become
// child elements, scalars become values).
#pragma once
#include "platform/core/afx.h"
#include <vector>

enum JsonTokenType {
    JTOK_UNDEFINED = 0,
    JTOK_OBJECT = 1,
    JTOK_ARRAY = 2,
    JTOK_STRING = 3,
    JTOK_PRIMITIVE = 4,
};

// Result codes of LoadJsonFile and ParseJson (0 is success).
enum {
    READ_ERR_SYNTAX = -2,
    READ_ERR_INCOMPLETE = -3,
};

// The text of a map file's bytes up to the first zero byte: UTF-8 when they
// are well-formed UTF-8 (a leading byte order mark dropped), else one
// character per byte in the Windows-1252 code page.
std::u16string LvxMapFileText(const BYTE* bytes, size_t count);

class CJsonToken {
  public:
    int m_type = JTOK_UNDEFINED;
    int m_start = -1;  // opening bracket, first character after the quote, or first character
    int m_end = -1;    // one past the bracket, the closing quote, or the delimiter; -1 while open
    int m_size = 0;    // direct children: keys, items, or 1 for a key with its value
    int m_parent = -1; // -1 at the top level
};

class CXmlElement {
  public:
    CXmlElement() = default;
    explicit CXmlElement(const CString& name) : m_name(name) {}
    // Deletes the whole subtree without recursion, so that no nesting depth
    // of a hostile file can exhaust the stack.
    ~CXmlElement();
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;

    // The value with XML character references resolved.
    CString GetDecodedValue() const;
    void DeleteChildren();

    CString m_name;
    CString m_value;
    std::vector<CXmlElement*> m_children; // owned
    int m_childCursor = -1;               // index of the next child of a walk, -1 when empty
};

class CXmlDocument {
  public:
    CXmlDocument() = default;
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Reads the whole file, takes its text as LvxMapFileText does and parses
    // it; -2 when the file cannot be opened or read (the document is then
    // left as it was).
    int LoadJsonFile(const char16_t* path);
    // Resets the document and parses text up to its first zero character.
    int ParseJson(const char16_t* text);
    // The same over a counted text (which then ends at length or at its first
    // zero character, whichever comes first).
    int ParseJson(const char16_t* text, int length);

    CXmlElement* GetFirstChild(CXmlElement* element);
    CXmlElement* GetNextChild(CXmlElement* element);

    CXmlElement m_root;

  private:
    void Reset();
};
