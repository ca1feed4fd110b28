// The icon map reader: tokenizing rules, the tree it builds, its result codes
// on bad text, character references, the child cursor and file loading.
#include "iconfont/json_reader.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The tree as text: name, "=value" when there is one, children in braces.
std::string Dump(const CXmlElement& e) {
    // A parse that succeeds names the root "JSON", and one that fails leaves it without a name, so
    // an empty dump stands for a failed parse.
    std::string s = e.m_name.ToUtf8();
    // An element with an empty value prints like one without a value.
    if (!e.m_value.IsEmpty())
        s += "=" + e.m_value.ToUtf8();
    if (!e.m_children.empty()) {
        s += "{";
        for (size_t i = 0; i < e.m_children.size(); ++i)
            s += (i ? "," : "") + Dump(*e.m_children[i]);
        // Children are dumped by recursion, one call for each level, so this helper does not suit
        // the very deep tree tested further down.
        s += "}";
    }
    return s;
}

// A result code of 0 means success. For the error codes the expected tree is the empty string,
// because nothing of the partial tree may stay.
struct ParseCase {
    const char* what;
    const char16_t* text;
    int rc;
    const char* tree; // the root after the parse
};

// An array makes no element of its own: each item takes the key of the array, or "unknown" without
// a key. READ_ERR_INCOMPLETE is for a brace or bracket still open at the end of the text,
// READ_ERR_SYNTAX for text that breaks a rule. An unterminated string at the top level is neither:
// it is dropped and the parse succeeds.
const ParseCase kParseCases[] = {
    {"empty text", u"", 0, "JSON"},
    {"icon map", u"{\"icons\":{\"e84d\":{\"name\":\"3d Rotation\"}}}", 0,
     "JSON{icons{e84d{name=3d Rotation}}}"},
    {"members in file order", u"{\"b\":\"1\",\"a\":\"2\"}", 0, "JSON{b=1,a=2}"},
    {"array member gives its items to the object", u"{\"tags\":[\"a\",\"b\"]}", 0, "JSON{tags=a,tags=b}"},
    {"array items of a keyless array", u"[\"a\",\"b\"]", 0, "JSON{unknown=a,unknown=b}"},
    {"array item names are trimmed", u"{\" tags \":[\"a\"]}", 0, "JSON{tags=a}"},
    {"member names are not trimmed", u"{\" a \":\"b\"}", 0, "JSON{ a =b}"},
    {"bare words", u"{\"a\":12,\"b\":true,\"c\":bare}", 0, "JSON{a=12,b=true,c=bare}"},
    {"escapes are kept as written", u"{\"a\":\"x\\\"y\"}", 0, "JSON{a=x\\\"y}"},
    {"unicode escape kept", u"{\"a\":\"\\u0041\"}", 0, "JSON{a=\\u0041}"},
    {"line comment", u"// icons\n{\"a\":\"b\"}", 0, "JSON{a=b}"},
    {"single slash comment", u"/ note\r{\"a\":\"b\"}", 0, "JSON{a=b}"},
    {"comment runs to the end of the text", u"{\"a\":\"b\"} // done", 0, "JSON{a=b}"},
    {"slash inside a string", u"{\"a\":\"x/y\"}", 0, "JSON{a=x/y}"},
    {"two strings without a colon", u"{\"a\" \"b\"}", READ_ERR_SYNTAX, ""},
    {"only the first top-level value", u"\"first\" \"second\"", 0, "JSON=first"},
    {"top-level scalar", u"42", 0, "JSON=42"},
    {"nested objects in an array", u"{\"list\":[{\"n\":\"1\"},{\"n\":\"2\"}]}", 0,
     "JSON{list{n=1},list{n=2}}"},
    {"non-ASCII in strings", u"{\"a\":\"\u00e9\u20ac\"}", 0, "JSON{a=\u00e9\u20ac}"},
    {"open brace", u"{", READ_ERR_INCOMPLETE, ""},
    {"open array in object", u"{\"a\":[", READ_ERR_INCOMPLETE, ""},
    {"close brace alone", u"}", READ_ERR_SYNTAX, ""},
    {"mismatched bracket", u"[}", READ_ERR_SYNTAX, ""},
    {"bad escape", u"{\"a\":\"\\q\"}", READ_ERR_SYNTAX, ""},
    {"bad hex escape", u"{\"a\":\"\\u12G4\"}", READ_ERR_SYNTAX, ""},
    {"control character in a primitive", u"{\"a\":tr\x01ue}", READ_ERR_SYNTAX, ""},
    {"non-ASCII in a primitive", u"{\"a\":caf\u00e9}", READ_ERR_SYNTAX, ""},
    {"byte order mark read as ANSI", u"\u00ef\u00bb\u00bf{}", READ_ERR_SYNTAX, ""},
    {"unterminated string at the top is dropped", u"\"abc", 0, "JSON"},
    {"unterminated escape at the end is dropped", u"\"\\u00", 0, "JSON"},
    {"trailing backslash is ordinary", u"\"abc\\", 0, "JSON"},
    {"unterminated string inside an object", u"{\"abc", READ_ERR_INCOMPLETE, ""},
    // A key with no value behind it used to run the tree walk past its tokens.
    {"key without value", u"{\"a\"}", READ_ERR_SYNTAX, ""},
    {"key and colon without value", u"{\"a\":}", READ_ERR_SYNTAX, ""},
    {"unquoted key", u"{a:1}", READ_ERR_SYNTAX, ""},
    {"odd member count", u"{\"a\":\"1\",\"b\"}", READ_ERR_SYNTAX, ""},
    {"key without value in a nested object", u"{\"icons\":{\"e84d\":{\"name\"}}}", READ_ERR_SYNTAX, ""},
};

TEST(JsonReader, ParseCases) {
    for (const ParseCase& c : kParseCases) {
        // A new document for each case, so that no tree is left over from the case before.
        CXmlDocument doc;
        EXPECT_EQ(doc.ParseJson(c.text), c.rc) << c.what;
        EXPECT_EQ(Dump(doc.m_root), c.tree) << c.what;
    }
}

TEST(JsonReader, TokenTextStopsAtZeroCharacter) {
    // The braces behind the zero character would be a syntax error if they were read.
    const char16_t text[] = u"{\"a\":\"b\"}\0}}}";
    CXmlDocument doc;
    // Passes the length of the whole array, 14 units with the final terminator, so it is the zero
    // inside that ends the text and not the length.
    EXPECT_EQ(doc.ParseJson(text, int(sizeof text / sizeof text[0])), 0);
    EXPECT_EQ(Dump(doc.m_root), "JSON{a=b}");
}

TEST(JsonReader, FailedParseResetsAnEarlierTree) {
    CXmlDocument doc;
    ASSERT_EQ(doc.ParseJson(u"{\"a\":\"b\"}"), 0);
    // The key is followed by the end of the text while the brace is still open, so this is
    // incomplete and not a syntax error.
    EXPECT_EQ(doc.ParseJson(u"{\"a\""), READ_ERR_INCOMPLETE);
    // The tree of the first parse must be gone, not left beside an error code.
    EXPECT_EQ(Dump(doc.m_root), "");
    // After a failure the same document can be used again.
    ASSERT_EQ(doc.ParseJson(u"{\"c\":\"d\"}"), 0);
    EXPECT_EQ(Dump(doc.m_root), "JSON{c=d}");
}

// Nesting far deeper than any call stack holds: parsing, walking and
// destroying must not recurse per level, and closing must not be quadratic.
TEST(JsonReader, DeepNestingNeitherOverflowsNorFails) {
    const int depth = 300000;
    // Arrays make no elements, so this text exercises the nesting of brackets without building a
    // deep tree.
    std::u16string text = u"{\"k\":" + std::u16string(depth, u'[') + std::u16string(depth, u']') + u"}";
    CXmlDocument doc;
    EXPECT_EQ(doc.ParseJson(text.c_str()), 0);
    // The same depth with nothing closed, which checks that giving up halfway also copes with it.
    std::u16string open(depth, u'{');
    EXPECT_EQ(doc.ParseJson(open.c_str()), READ_ERR_INCOMPLETE);
    // Each level is an object with one member "a", so here the tree really becomes 300000 elements
    // deep.
    std::u16string objects;
    for (int i = 0; i < depth; ++i)
        objects += u"{\"a\":";
    objects += u"\"leaf\"" + std::u16string(depth, u'}');
    ASSERT_EQ(doc.ParseJson(objects.c_str()), 0);
    const CXmlElement* e = &doc.m_root;
    int levels = 0;
    // Walks down in a loop, because Dump would need a call for each level.
    while (!e->m_children.empty()) {
        e = e->m_children.front();
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    // The string sits in the innermost element, so the walk has reached the true end.
    EXPECT_EQ(e->m_value, u"leaf");
}

// A value as it stands in the element and the text it must decode to.
struct DecodeCase {
    const char16_t* value;
    const char16_t* decoded;
};

// Named references are matched without regard to case but need their semicolon: "&amp" alone stays
// as written. A numeric one takes its leading decimal digits and skips to the next semicolon, so
// "&#65abc;" is A. In 65601 the excess over 65536 is 65, again A. A bare ampersand is kept within
// the text and dropped at its end.
const DecodeCase kDecodeCases[] = {
    {u"Tom &amp; Jerry &#65;&#66;", u"Tom & Jerry AB"},
    {u"A &AMP; B", u"A & B"},
    {u"a&b", u"a&b"},
    {u"&lt;&gt;&quot;&apos;&nbsp;", u"<>\"' "},
    {u"&Lt;b&GT;", u"<b>"},
    {u"x&#x41;y", u"xy"},        // no decimal number: nothing, up to ";" skipped
    {u"x&#65", u"xA"},           // no ";": the rest is dropped
    {u"x&#65abc;def", u"xAdef"}, // up to the next ";" skipped
    {u"&#65601;", u"A"},         // taken modulo 65536
    {u"end&", u"end"},
    {u"end&#", u"end"},
    {u"&amp", u"&amp"},
    {u"&#;ok", u"ok"},
    {u"", u""},
};

TEST(JsonReader, DecodedValues) {
    for (const DecodeCase& c : kDecodeCases) {
        CXmlElement e;
        // Sets the value directly, so the parser has no part in this test.
        e.m_value = c.value;
        EXPECT_EQ(e.GetDecodedValue(), c.decoded) << CString(c.value).ToUtf8();
    }
}

TEST(JsonReader, ChildCursorWalksAndNests) {
    CXmlDocument doc;
    ASSERT_EQ(doc.ParseJson(u"{\"a\":{\"x\":\"1\",\"y\":\"2\"},\"b\":{\"z\":\"3\"},\"c\":\"4\"}"), 0);
    std::string walk;
    // The two loops interleave: the inner one moves the cursor of top while the outer one is still
    // halfway through the root. A single cursor in the document would break this walk.
    for (CXmlElement* top = doc.GetFirstChild(&doc.m_root); top; top = doc.GetNextChild(&doc.m_root)) {
        walk += top->m_name.ToUtf8() + "(";
        for (CXmlElement* inner = doc.GetFirstChild(top); inner; inner = doc.GetNextChild(top))
            walk += inner->m_name.ToUtf8() + inner->m_value.ToUtf8();
        walk += ")";
    }
    // The element c has a value but no children, so its brackets are empty; the walk prints values
    // for the inner level alone.
    EXPECT_EQ(walk, "a(x1y2)b(z3)c()");
    // Asking again after the end still gives null and does not wrap round to the first child.
    EXPECT_EQ(doc.GetNextChild(&doc.m_root), nullptr);
    // The cursor belongs to the parent: a new walk starts over.
    EXPECT_EQ(doc.GetFirstChild(&doc.m_root)->m_name, u"a");
    EXPECT_EQ(doc.GetNextChild(&doc.m_root)->m_name, u"b");
    CXmlElement leaf;
    EXPECT_EQ(doc.GetFirstChild(&leaf), nullptr);
    // No GetFirstChild with a result has gone before, and the answer is null all the same.
    EXPECT_EQ(doc.GetNextChild(&leaf), nullptr);
}

// Each test gets its own temporary folder, and Write puts a file there.
class JsonFile : public ::testing::Test {
  protected:
    CString Write(const char* name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the path is returned. Binary mode keeps them as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        // Returning the path lets a test write and load a file in one expression.
        return CString::FromUtf8((dir / name).string());
    }
    const TempFolder dir{"lvx-json"};
};

TEST_F(JsonFile, LoadsSingleByteText) {
    CXmlDocument doc;
    // The bytes 80 and e9 are not valid UTF-8 here, so they are read in the code page as the euro
    // sign and é.
    EXPECT_EQ(doc.LoadJsonFile(Write("a.json", "{\"sign\":\"\x80 \xe9\"}")), 0);
    EXPECT_EQ(doc.m_root.m_children.at(0)->m_value, u"\u20ac \u00e9");
    // An empty file is no error and gives the bare root, as empty text does.
    EXPECT_EQ(doc.LoadJsonFile(Write("empty.json", "")), 0);
    EXPECT_EQ(Dump(doc.m_root), "JSON");
    // The text ends at the first zero byte.
    EXPECT_EQ(doc.LoadJsonFile(Write("zero.json", std::string("{\"a\":\"b\"}\0{{{", 13))), 0);
    // The file has thirteen bytes: nine of JSON, the zero and three open braces, which would have
    // made the text incomplete had they been read.
    EXPECT_EQ(Dump(doc.m_root), "JSON{a=b}");
}

TEST_F(JsonFile, Utf8TextWithOrWithoutByteOrderMark) {
    CXmlDocument doc;
    EXPECT_EQ(doc.LoadJsonFile(Write("bom.json", "\xef\xbb\xbf{\"a\":\"b\"}")), 0);
    EXPECT_EQ(Dump(doc.m_root), "JSON{a=b}");
    // The four bytes f3 b0 80 81 are one code point, which the value holds as a surrogate pair.
    EXPECT_EQ(doc.LoadJsonFile(Write("utf8.json", "{\"n\":\"Caf\xc3\xa9 \xf3\xb0\x80\x81\"}")), 0);
    EXPECT_EQ(doc.m_root.m_children.at(0)->m_value.str(), u"Caf\u00e9 \U000F0001");
    // A mark before text that is not UTF-8 is read in the code page, as
    // three characters above 126 that start a primitive.
    EXPECT_EQ(doc.LoadJsonFile(Write("bom1252.json", "\xef\xbb\xbf{\"a\":\"\xe9\"}")), READ_ERR_SYNTAX);
    // Bytes above 127 outside strings fail as UTF-8 as they do in the code page.
    EXPECT_EQ(doc.LoadJsonFile(Write("bare.json", "{\"a\":caf\xc3\xa9}")), READ_ERR_SYNTAX);
}

// The bytes are a std::string and not a pointer, so that a case can hold a zero byte.
struct TextCase {
    const char* what;
    std::string bytes;
    std::u16string text;
};

// The choice is made for the whole text: one invalid sequence sends every byte through the code
// page, the valid ones too. The mark is dropped only when the rest is UTF-8; otherwise its three
// bytes become characters. Overlong forms, encoded surrogates and values above 10FFFF count as
// invalid. A zero byte ends the text before this is judged, so the ff behind it does not spoil the
// é in front.
const TextCase kTextCases[] = {
    {"ASCII", "{\"a\":1}", u"{\"a\":1}"},
    {"empty", "", u""},
    {"UTF-8", "caf\xc3\xa9 \xe2\x82\xac", u"caf\u00e9 \u20ac"},
    {"UTF-8 beyond the first plane", "\xf3\xb0\x80\x81\xf0\x9f\x8e\xb5", u"\U000F0001\U0001F3B5"},
    {"largest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    {"byte order mark dropped", "\xef\xbb\xbfx", u"x"},
    {"byte order mark alone", "\xef\xbb\xbf", u""},
    {"mark inside the text is kept", "x\xef\xbb\xbf", u"x\uFEFF"},
    {"code page", "\x80 \xe9", u"\u20ac \u00e9"},
    {"code page after a mark", "\xef\xbb\xbf\xe9", u"\u00ef\u00bb\u00bf\u00e9"},
    {"overlong form", "\xc0\xaf", u"\u00c0\u00af"},
    {"overlong three bytes", "\xe0\x80\xaf", u"\u00e0\u20ac\u00af"},
    {"surrogate", "\xed\xa0\x80", u"\u00ed\u00a0\u20ac"},
    {"above U+10FFFF", "\xf4\x90\x80\x80", u"\u00f4\u0090\u20ac\u20ac"},
    {"lead byte above F4", "\xf5\x80\x80\x80", u"\u00f5\u20ac\u20ac\u20ac"},
    {"byte never in UTF-8", "\xff", u"\u00ff"},
    {"lone continuation byte", "a\xbf", u"a\u00bf"},
    {"cut off at the end", "a\xc3", u"a\u00c3"},
    {"continuation byte missing", "\xe2\x82x", u"\u00e2\u201ax"},
    {"text ends at a zero byte", std::string("\xc3\xa9\0\xff", 4), u"\u00e9"},
    {"zero byte at the start", std::string("\0{", 2), u""},
};

TEST(JsonReader, MapFileTextIsUtf8ElseTheCodePage) {
    for (const TextCase& c : kTextCases)
        EXPECT_EQ(LvxMapFileText(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()), c.text)
            << c.what;
}

TEST_F(JsonFile, UnreadableFileLeavesTheDocument) {
    CXmlDocument doc;
    ASSERT_EQ(doc.ParseJson(u"{\"keep\":\"me\"}"), 0);
    // A file that cannot be opened gives the same code as bad text, so the code alone does not
    // tell the two apart.
    EXPECT_EQ(doc.LoadJsonFile(CString::FromUtf8((dir / "missing.json").string())), READ_ERR_SYNTAX);
    EXPECT_EQ(doc.LoadJsonFile(CString::FromUtf8(dir.path.string())), READ_ERR_SYNTAX); // a folder
    // The earlier tree is still there. This differs from a failed parse, which clears it: here no
    // text was reached that could replace the tree.
    EXPECT_EQ(Dump(doc.m_root), "JSON{keep=me}");
}

} // namespace
