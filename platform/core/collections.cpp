// Container operations and their archive forms.
#include "platform/core/collections.h"
#include "platform/core/archive.h"
#include <stdexcept>

// Implements the editing, lookup and archive forms of the string array and the string map. The map
// keeps its pairs in a vector in insertion order and finds them through a hash index of positions,
// so each change to one must be matched in the other. Both Serialize methods write a count
// followed by the strings, and on loading compare that count with the bytes left before reading
// any element. Bad indexes and counts given to the array's insert and remove calls throw
// std::out_of_range.
void CStringArray::InsertAt(int i, const CString& s, int count) {
    if (i < 0 || count < 0)
        throw std::out_of_range("CStringArray::InsertAt");
    if (size_t(i) > m_items.size())
        m_items.resize(size_t(i));
    m_items.insert(m_items.begin() + i, size_t(count), s);
}

void CStringArray::RemoveAt(int i, int count) {
    if (i < 0 || count < 0 || size_t(i) + size_t(count) > m_items.size())
        throw std::out_of_range("CStringArray::RemoveAt");
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
}

int CStringArray::Append(const CStringArray& other) {
    // The old size is the index the first appended string will have.
    int first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
}

void CStringArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_items.size());
        for (const auto& s : m_items)
            ar << s;
    } else {
        // Each element takes at least one byte, so a count beyond the remaining
        // bytes is bad data rather than a reason to allocate.
        unsigned long long n = ar.ReadCount();
        if (n > ar.BytesRemaining())
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Loaded into a separate vector and swapped in at the end, so a throw halfway leaves the
        // array as it was.
        std::vector<CString> items;
        items.reserve(size_t(n));
        for (unsigned long long k = 0; k < n; ++k) {
            CString s;
            ar >> s;
            items.push_back(std::move(s));
        }
        m_items.swap(items);
    }
}

BOOL CMapStringToString::Lookup(const char16_t* key, CString& value) const {
    const CString* p = PLookup(key);
    if (!p)
        return FALSE;
    value = *p;
    return TRUE;
}

const CString* CMapStringToString::PLookup(const char16_t* key) const {
    auto it = m_index.find(key ? key : u"");
    // The pointer leads into m_entries and may dangle once a key is added or removed.
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

CString& CMapStringToString::operator[](const char16_t* key) {
    std::u16string k(key ? key : u"");
    auto it = m_index.find(k);
    if (it != m_index.end())
        return m_entries[it->second].second;
    // The size before the append is the position the new entry is about to take. A missing key is
    // thus created with an empty value.
    m_index.emplace(k, m_entries.size());
    m_entries.emplace_back(CString(k), CString());
    return m_entries.back().second;
}

void CMapStringToString::SetAt(const char16_t* key, const char16_t* value) {
    (*this)[key] = value;
}

BOOL CMapStringToString::RemoveKey(const char16_t* key) {
    auto it = m_index.find(key ? key : u"");
    if (it == m_index.end())
        return FALSE;
    // Copied out because erasing the index entry invalidates the iterator.
    size_t at = it->second;
    m_index.erase(it);
    m_entries.erase(m_entries.begin() + at);
    // Entries behind the removed one moved down by one, so their positions follow: after removing
    // 1 from 0 to 3, the old 2 and 3 become 1 and 2. This makes removal linear in the size of the
    // map.
    for (auto& [k, v] : m_index)
        if (v > at)
            --v;
    return TRUE;
}

void CMapStringToString::RemoveAll() {
    m_entries.clear();
    m_index.clear();
}

// A position is the 1-based index of the next entry; null ends the walk.
POSITION CMapStringToString::GetStartPosition() const {
    return m_entries.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

void CMapStringToString::GetNextAssoc(POSITION& pos, CString& key, CString& value) const {
    // A null position wraps to the largest index, and at() then throws.
    size_t i = reinterpret_cast<std::uintptr_t>(pos) - 1;
    key = m_entries.at(i).first;
    value = m_entries.at(i).second;
    // With two entries the position goes from 1 to 2 and then to null.
    pos = i + 1 < m_entries.size() ? reinterpret_cast<POSITION>(std::uintptr_t(i + 2)) : nullptr;
}

void CMapStringToString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_entries.size());
        for (const auto& [k, v] : m_entries)
            ar << k << v;
    } else {
        unsigned long long n = ar.ReadCount();
        // A pair takes at least two bytes, one length byte for each string.
        if (n > ar.BytesRemaining() / 2)
            AfxThrowArchiveException(CArchiveException::badIndex);
        for (unsigned long long i = 0; i < n; ++i) {
            CString k, v;
            ar >> k >> v;
            // Pairs are merged into what the map already holds; a repeated key keeps its place and
            // takes the later value.
            SetAt(k, v);
        }
    }
}

bool operator==(const CMapStringToString& a, const CMapStringToString& b) {
    if (a.m_entries.size() != b.m_entries.size())
        return false;
    // Keys are unique, so equal sizes and a match for each pair of a are enough. Insertion order
    // does not count.
    for (const auto& [k, v] : a.m_entries) {
        const CString* o = b.PLookup(k);
        if (!o || !(*o == v))
            return false;
    }
    return true;
}
