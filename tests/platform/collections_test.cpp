// String containers and their archive forms.
#include "platform/core/afx.h"
#include <gtest/gtest.h>

namespace {

// Covers string arrays and string maps: changing them, walking them and passing them through an
// archive. One Serialize method both stores and loads, led by the archive's mode, which is why
// this helper takes a non-const reference. Loading differs between the two: an array's old content
// is replaced, while a map merges the loaded pairs into what it holds.
template <class T> std::vector<BYTE> StoreOf(T& value) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    value.Serialize(ar);
    return f.Data();
}

TEST(StringArray, SerializeRoundTripAndLayout) {
    CStringArray a;
    a.Add(u"x");
    a.Add(u"");
    auto bytes = StoreOf(a);
    // A word count of 2 comes first, then each string with its own UTF-16 header; the empty one is
    // a header alone.
    EXPECT_EQ(bytes, (std::vector<BYTE>{2, 0, 0xFF, 0xFE, 0xFF, 1, 'x', 0, 0xFF, 0xFE, 0xFF, 0}));
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CStringArray b;
    // This entry must be gone after loading, or the two arrays would differ.
    b.Add(u"old");
    b.Serialize(ar);
    EXPECT_EQ(a, b);
}

TEST(StringArray, CountBeyondTheDataIsBadData) {
    // FF FF announces a dword count, 0x0FFFFFFF, and no string follows it. The load has to fail
    // before it touches the array, since the old entry is expected to survive.
    std::vector<BYTE> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}; // about 268 million strings claimed
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CStringArray a;
    a.Add(u"kept");
    EXPECT_THROW(a.Serialize(ar), CArchiveException);
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], CString(u"kept"));
}

TEST(StringArray, InsertAndRemove) {
    CStringArray a;
    a.Add(u"a");
    a.Add(u"c");
    a.InsertAt(1, u"b");
    a.RemoveAt(0);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], CString(u"b"));
    EXPECT_EQ(a[1], CString(u"c"));
    // Index 2 equals the size after the removal, so it is the first one out of range.
    EXPECT_THROW(a.RemoveAt(2), std::out_of_range);
}

TEST(StringMap, SetLookupIterateSerialize) {
    CMapStringToString m;
    m.SetAt(u"-1", u"12|34");
    m.SetAt(u"768", u"10|20");
    // Setting an existing key replaces its value, so the count stays at 2.
    m.SetAt(u"-1", u"13|34");
    EXPECT_EQ(m.GetCount(), 2);
    CString v;
    ASSERT_TRUE(m.Lookup(u"-1", v));
    EXPECT_EQ(v, CString(u"13|34"));
    EXPECT_FALSE(m.Lookup(u"0", v));
    std::vector<std::u16string> keys;
    // The loop has no step of its own: GetNextAssoc moves p on and leaves it null after the last
    // pair.
    for (POSITION p = m.GetStartPosition(); p;) {
        CString k, val;
        m.GetNextAssoc(p, k, val);
        keys.push_back(k.str());
    }
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"-1", u"768"}));

    auto bytes = StoreOf(m);
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CMapStringToString loaded;
    // One key is absent from the stored map and one is shared with it. Loading keeps 480,
    // overwrites 768 and adds -1, which makes three.
    loaded.SetAt(u"480", u"kept");
    loaded.SetAt(u"768", u"replaced");
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.GetCount(), 3);
    ASSERT_TRUE(loaded.Lookup(u"768", v));
    EXPECT_EQ(v, CString(u"10|20"));
    ASSERT_TRUE(loaded.Lookup(u"480", v));
    EXPECT_EQ(v, CString(u"kept"));
}

TEST(StringMap, RemoveKeyKeepsTheRest) {
    CMapStringToString m;
    m.SetAt(u"a", u"1");
    m.SetAt(u"b", u"2");
    m.SetAt(u"c", u"3");
    // The result tells whether the key was there, so removing it a second time gives false.
    EXPECT_TRUE(m.RemoveKey(u"a"));
    EXPECT_FALSE(m.RemoveKey(u"a"));
    CString v;
    ASSERT_TRUE(m.Lookup(u"c", v));
    EXPECT_EQ(v, CString(u"3"));
}

} // namespace
