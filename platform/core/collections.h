// The platform's string containers: an array and a string-to-string map.
#pragma once
#include "platform/core/string.h"
#include <unordered_map>
#include <vector>

// Declares a string array over a vector and a string map that remembers insertion order. Array
// access goes through at(), so a bad index throws std::out_of_range, and a negative one does too
// because it becomes a huge unsigned value. The map offers lookups that leave it unchanged next to
// an operator[] that inserts, and a position-based walk over its pairs. Both save and load
// themselves through a CArchive, whose direction decides which of the two happens.
class CArchive;

class CStringArray {
  public:
    CStringArray() = default;
    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return int(m_items.size()); }
    // Gives -1 for an empty array, so a loop up to and including it does not run.
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    const CString& GetAt(int i) const { return m_items.at(size_t(i)); }
    CString& ElementAt(int i) { return m_items.at(size_t(i)); }
    void SetAt(int i, const CString& s) { m_items.at(size_t(i)) = s; }
    const CString& operator[](int i) const { return m_items.at(size_t(i)); }
    CString& operator[](int i) { return m_items.at(size_t(i)); }
    int Add(const CString& s) {
        m_items.push_back(s);
        return GetSize() - 1;
    }
    void InsertAt(int i, const CString& s, int count = 1);
    void RemoveAt(int i, int count = 1);
    void RemoveAll() { m_items.clear(); }
    // A negative size empties the array; growing adds empty strings.
    void SetSize(int n) { m_items.resize(n > 0 ? size_t(n) : 0); }
    void Copy(const CStringArray& other) { m_items = other.m_items; }
    int Append(const CStringArray& other);
    void Serialize(CArchive& ar);

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    friend bool operator==(const CStringArray& a, const CStringArray& b) { return a.m_items == b.m_items; }

  private:
    std::vector<CString> m_items;
};

// Keys iterate in insertion order: the order carries no meaning for callers,
// and a stable one keeps saved records reproducible.
class CMapStringToString {
  public:
    // The block size has no effect, as the containers manage their own growth.
    explicit CMapStringToString(int blockSize = 10) { (void)blockSize; }
    int GetCount() const { return int(m_entries.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_entries.empty(); }
    BOOL Lookup(const char16_t* key, CString& value) const;
    const CString* PLookup(const char16_t* key) const;
    void SetAt(const char16_t* key, const char16_t* value);
    // Adds the key when it is absent, so use Lookup or PLookup for a mere test. The reference may
    // dangle after the next insertion.
    CString& operator[](const char16_t* key);
    BOOL RemoveKey(const char16_t* key);
    void RemoveAll();

    POSITION GetStartPosition() const;
    // Start from GetStartPosition and stop when pos becomes null. Removing an entry already
    // visited shifts the rest down, and the walk then skips one.
    void GetNextAssoc(POSITION& pos, CString& key, CString& value) const;

    void Serialize(CArchive& ar);
    friend bool operator==(const CMapStringToString& a, const CMapStringToString& b);

  private:
    struct Hash {
        size_t operator()(const std::u16string& s) const { return std::hash<std::u16string>()(s); }
    };
    std::vector<std::pair<CString, CString>> m_entries;
    // Maps a key to its place in m_entries; the two must be changed together.
    std::unordered_map<std::u16string, size_t, Hash> m_index;
};
