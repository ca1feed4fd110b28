// Publishing: where each kind of file goes (the host's publish folder table),
// the copies of local track and cover files, and the two runtime files.
#include "extension/BrixelExtension.h"
#include "output/paths.h"

namespace {
// The extension as the platform's path splitting gives it: from the last dot
// of the last path component, dot included, at most 255 characters.
CString ExtensionOf(const CString& fileName) {
    const CString name = FileNameOf(fileName);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot).Left(255);
}

// Copies one local media file to the folder for its extension below root.
// Only a plain file name is joined to that folder, so a track path can never
// direct the copy outside the root.
void PublishMediaFile(CBrixelExtension& o, const CString& root, const CString& path) {
    const CString name = FileNameOf(path);
    if (!IsPlainFileName(name))
        return;
    const CString target = root + o.PrepareImagesFolder(root, path) + name;
    // A file that already sits where it would be published must not be
    // truncated by copying it onto itself.
    if (IsSameFile(path, target))
        return;
    CopyFileW(path, target, FALSE);
}
} // namespace

CString CBrixelExtension::GetPublishRoot(const char16_t* folder) {
    return m_rootFolder.IsEmpty() ? CString(folder) : m_rootFolder;
}

CString CBrixelExtension::GetSharedFolder() {
    return m_sharedFolder;
}

CString CBrixelExtension::GetPublishSubFolder(const char16_t* fileName) {
    CString ext = ExtensionOf(fileName);
    if (ext.IsEmpty())
        return CString();
    ext.MakeLower();
    ext.Remove(u'.');
    CString result;
    // Every entry is examined and the last match wins: hosts and stored sites
    // rely on later entries overriding earlier ones.
    for (int i = 0; i < m_publishFolders.GetSize(); ++i) {
        CString& entry = m_publishFolders[i];
        entry.MakeLower();
        CString key;
        AfxExtractSubString(key, entry, 0, u'|');
        if (key == ext)
            AfxExtractSubString(result, entry, 1, u'|');
    }
    // Markup, head and copies all see the same, contained folder.
    return SafePublishFolder(result);
}

CString CBrixelExtension::PrepareImagesFolder(const char16_t* root, const char16_t* fileName) {
    const CString sub = GetPublishSubFolder(fileName);
    CreateFolderChain(CString(root) + sub);
    return sub.IsEmpty() ? CString() : sub + u'/';
}

int CBrixelExtension::CopyFiles(const char16_t* folder, const char16_t*) {
    const CString published(folder);
    for (int i = 0; i < m_tracks.GetSize(); ++i) {
        const CString source = LvxTrackField(m_tracks[i], kTrackSource);
        const CString cover = LvxTrackField(m_tracks[i], kTrackCover);
        if (!IsAbsoluteUrl(source))
            PublishMediaFile(*this, GetPublishRoot(published), source);
        if (!cover.IsEmpty() && !IsAbsoluteUrl(cover))
            PublishMediaFile(*this, GetPublishRoot(published), cover);
    }
    WriteResourceFile(u"LUMIVOX.MIN.JS", u"JS", published + PrepareImagesFolder(published, u"x.js"));
    WriteResourceFile(u"LUMIVOX.CSS", u"CSS", published + PrepareImagesFolder(published, u"x.css"));
    return 1;
}
