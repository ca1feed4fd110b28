// Path and address helpers of publishing, and the writer of the runtime files.
#include "output/paths.h"
#include "extension/BrixelExtension.h"
#include "output/web_address.h"
#include <algorithm>
#include <filesystem>

// Turns track paths and publish settings into names, folders and addresses, and writes the
// module's resources to disk. Folder settings pass through SafePublishFolder, and local file names
// through FileNameOf and then IsPlainFileName, before they are joined. UrlPathEncoded runs last,
// on the finished relative path, because it escapes a "%" again.
bool IsAbsoluteUrl(std::u16string_view text) {
    return lvx::HoldsWebScheme(text);
}

bool IsAbsoluteUrl(const char16_t* text) {
    // A string view must not be built from a null pointer, so null is read as empty text.
    return IsAbsoluteUrl(std::u16string_view(text ? text : u""));
}

CString FileNameOf(const char16_t* path) {
    const CString s(path);
    // ReverseFind gives -1 for an absent separator, so the maximum is the later of the two:
    // "a/b\c.mp3" gives 3 and the name "c.mp3".
    const int slash = std::max(s.ReverseFind(u'/'), s.ReverseFind(u'\\'));
    return slash < 0 ? s : s.Mid(slash + 1);
}

void CreateFolderChain(const char16_t* path) {
    const CString s(path);
    // Starting at 1 skips a leading "/", which would ask for a folder with an empty name. Parents
    // come first: "/a/b" makes "/a" here and "/a/b" after the loop.
    for (int i = 1; i < s.GetLength(); ++i)
        if (s[i] == u'/')
            CreateDirectoryW(s.Left(i));
    CreateDirectoryW(s);
}

int WriteResourceFileIn(const char16_t* name, const char16_t* type, const LvxFolder& folder) {
    HINSTANCE module = LvxModuleHandle();
    HRSRC res = FindResourceW(module, name, type);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    if (!data)
        return 1;
    const DWORD size = SizeofResource(module, res);
    const void* bytes = LockResource(data);
    CString file(name);
    // Only the name: the file system is case-sensitive, and the host's folder
    // must be used exactly as given.
    file.MakeLower();
    // Written beside the old file and renamed over it: a failed write keeps the
    // last good copy, and a link planted at the path is replaced, not followed.
    const int result = folder.WriteFileIn(file, bytes, size) ? 1 : 0;
    FreeResource(data);
    return result;
}

int WriteResourceFile(const char16_t* name, const char16_t* type, const char16_t* folder) {
    HINSTANCE module = LvxModuleHandle();
    HRSRC res = FindResourceW(module, name, type);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    // Looked up before the folder is opened, so a missing resource returns 1 even where the folder
    // cannot be opened.
    if (!data)
        return 1;
    FreeResource(data);
    CString path(folder);
    path.TrimRight(u"/\\");
    // A folder of "/" is trimmed to nothing, so the root is put back.
    const LvxFolder open = LvxFolder::OpenBelow(path.IsEmpty() ? CString(u"/") : path, u"", false);
    return open.IsOpen() ? WriteResourceFileIn(name, type, open) : 0;
}

CString SafePublishFolder(const CString& folder) {
    CString f(folder);
    // Must precede the split, or "a\..\b" would pass as one component.
    f.Replace(u'\\', u'/');
    f.Trim(u'/');
    if (f.Find(u'\0') >= 0)
        return CString();
    for (int i = 0;; ++i) {
        CString part;
        if (!AfxExtractSubString(part, f, i, u'/'))
            break;
        if (part == u"..")
            return CString();
    }
    return f;
}

bool IsPlainFileName(const CString& name) {
    return !name.IsEmpty() && name != u"." && name != u".." && name.Find(u'/') < 0 && name.Find(u'\\') < 0 &&
           name.str().find(u'\0') == std::u16string::npos;
}

bool IsSameFile(const char16_t* a, const char16_t* b) {
    std::error_code ec;
    // With the error code, a failed lookup gives false instead of throwing.
    const bool same = std::filesystem::equivalent(CString(a).ToFileName(), CString(b).ToFileName(), ec);
    return !ec && same;
}

CString UrlPathEncoded(const CString& path) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = path.ToUtf8();
    std::string out;
    out.reserve(utf8.size());
    // Unsigned, so that c >> 4 stays within the table for bytes above 127: 0xC3 gives 12 and 3,
    // hence "%C3".
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return CString::FromUtf8(out);
}

bool IsUnpublishableFile(const CString& path) {
    // A missing file gives false, so PublishedAssets keeps it as local and it is still linked.
    return !path.IsEmpty() && LvxFileExists(path) && !LvxIsRegularFile(path);
}
