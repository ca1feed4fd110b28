// Path and address helpers of publishing. Paths use "/" as the separator; a
// project made on Windows may still carry backslash paths, which are read too.
#pragma once
#include "platform/core/afx.h"
#include <vector>

class CBrixelExtension;

// True when the text is a web address (it holds "http:" or "https:" in any
// case, anywhere); such files are referred to as they are and never copied.
bool IsAbsoluteUrl(const char16_t* text);
// The text after the last "/" or "\"; the whole text when there is neither.
CString FileNameOf(const char16_t* path);
// Creates every folder along the path, ignoring failures (existing folders,
// no access).
void CreateFolderChain(const char16_t* path);
// Writes the module's resource (name, type) into the folder under the name in
// lower case. 1 when written or when there is no such resource, 0 when the
// file could not be written.
int WriteResourceFile(const char16_t* name, const char16_t* type, const char16_t* folder);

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

// The file name that each local asset (in the numbering of the asset
// operations: all sources, then all covers) is published under; empty for web
// addresses and empty fields. A file keeps its own name unless an earlier asset
// from another path already takes that name in the same folder: then it gets
// "-" and eight hex digits of a hash of its path before the extension, so the
// same path always gets the same name. The markup and the copies both use it.
std::vector<CString> PublishedFileNames(CBrixelExtension& o);
// True for a local file that exists but is not a regular file (a pipe, a
// device): it is neither copied nor linked on the page.
bool IsUnpublishableFile(const CString& path);
