// Path and address helpers of publishing. Paths use "/" as the separator; a
// project made on Windows may still carry backslash paths, which are read too.
#pragma once
#include "platform/core/afx.h"
#include <string_view>
#include <vector>

class CBrixelExtension;

// True when the text is a web address (it holds "http:" or "https:" in any
// case, anywhere); such files are referred to as they are and never copied.
bool IsAbsoluteUrl(const char16_t* text);
bool IsAbsoluteUrl(std::u16string_view text);
// The text after the last "/" or "\"; the whole text when there is neither.
CString FileNameOf(const char16_t* path);
// Creates every folder along the path, ignoring failures (existing folders,
// no access).
void CreateFolderChain(const char16_t* path);
// Writes the module's resource (name, type) into the folder under the name in
// lower case. 1 when written or when there is no such resource, 0 when the
// file could not be written.
int WriteResourceFile(const char16_t* name, const char16_t* type, const char16_t* folder);
// The same into a folder already held open.
int WriteResourceFileIn(const char16_t* name, const char16_t* type, const LvxFolder& folder);

// A publish folder as it may be used below the published folder: backslashes
// become "/", leading and trailing separators are dropped, and a folder with a
// ".." component or a NUL character is refused (empty result).
CString SafePublishFolder(const CString& folder);
// True when a file name may be joined to a folder: not empty, not "." or "..",
// no separator and no NUL character.
bool IsPlainFileName(const CString& name);
// True when both paths name the same existing file.
bool IsSameFile(const char16_t* a, const char16_t* b);

// A relative address ("folder/sub/file name") with every path segment
// percent-encoded as UTF-8 (RFC 3986): all but letters, digits and "-._~"
// become %XX, so "#", "?", "%", spaces and "&" in a file name reach the file.
// The "/" between segments is kept.
CString UrlPathEncoded(const CString& path);

// How one asset (in the numbering of the asset operations: all sources, then
// all covers) is published. A web address is linked as it is and never
// copied; a local file that exists but is not a regular file (a pipe, a
// device) is neither copied nor linked. An empty field counts as local.
struct PublishedAsset {
    enum class Kind { Local, Web, Unpublishable };
    Kind kind = Kind::Local;
    // The publish folder of a local file's extension, below the publish root
    // (empty: the root itself). The copy goes there and the address points
    // there, so both read it from here.
    CString folder;
    // The name a local file is published under, empty for web addresses and
    // empty fields. A file keeps its own name unless an earlier asset from
    // another path already takes that name in the same folder: then it gets "-"
    // and eight hex digits of a hash of its path before the extension, so the
    // same path always gets the same name. A name that publishing writes
    // itself (the runtime files in their folders, index.html in the root) is
    // never kept: the file gets the suffix. A byte of a local name that is not
    // UTF-8 is published as U+FFFD, so that the page's address names the copy.
    CString name;
    // For a local source whose track has a waveform: it is published beside
    // the audio as name + ".peaks", a name no other asset then takes. False
    // when an earlier asset already holds that name.
    bool peaks = false;
    // Where a local file lands below the publish root: "folder/name", or the
    // name alone in the root.
    CString RelativePath() const { return folder.IsEmpty() ? name : folder + u'/' + name; }
};
// The published name of a source's waveform file.
CString PeaksFileName(const CString& publishedName);
// Every asset of the element, each field read and classified once: the markup
// and the copies both use it, and a long list would otherwise ask each address
// again and again whether it is on the web.
std::vector<PublishedAsset> PublishedAssets(CBrixelExtension& o);
// True for a local path (not a web address: the caller has told them apart)
// that exists but is not a regular file.
bool IsUnpublishableFile(const CString& path);
