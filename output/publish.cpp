// Publishing: where each kind of file goes (the host's publish folder table),
// the copies of local track and cover files, and the two runtime files.
#include "extension/BrixelExtension.h"
#include "output/paths.h"
#include <map>

namespace {
// The extension as the platform's path splitting gives it: from the last dot
// of the last path component, dot included, at most 255 characters.
CString ExtensionOf(const CString& fileName) {
    const CString name = FileNameOf(fileName);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot).Left(255);
}

// Copies one local media file to where the asset says it is published below
// root. Only a plain file name is joined to that folder, so a track path can
// never direct the copy outside the root; the folder is opened once without
// following links and written relative to it, so a folder link planted (or
// swapped in meanwhile) is never written through.
void PublishMediaFile(CBrixelExtension& o, const CString& root, const CString& path,
                      const PublishedAsset& asset) {
    if (!IsPlainFileName(asset.name) || !LvxIsRegularFile(path))
        return;
    o.PrepareImagesFolder(root, path);
    const LvxFolder folder = LvxFolder::OpenBelow(root, asset.folder, true);
    // A file that already sits where it would be published must not be
    // replaced by a copy of itself.
    if (!folder.IsOpen() || folder.HoldsFile(asset.name, path))
        return;
    folder.CopyFileIn(path, asset.name);
}

// The waveform goes beside its audio, written as the runtime files are: beside
// the old file and renamed over it, so a link planted at its name is replaced,
// not followed. Its name ends in ".peaks", so it never replaces the page or a
// runtime file, and PublishedAssets keeps every other asset off it.
void PublishPeaksFile(const CString& root, const CString& path, const PublishedAsset& asset,
                      const CString& record) {
    std::vector<uint8_t> peaks;
    if (!IsPlainFileName(asset.name) || !LvxIsRegularFile(path) || !LvxTrackPeakValues(record, &peaks))
        return;
    const LvxFolder folder = LvxFolder::OpenBelow(root, asset.folder, true);
    if (folder.IsOpen())
        folder.WriteFileIn(PeaksFileName(asset.name), peaks.data(), peaks.size());
}

// The runtime file goes into the publish folder of its extension below the
// published folder, held open the same way.
void PublishRuntimeFile(CBrixelExtension& o, const CString& published, const char16_t* probe,
                        const char16_t* name, const char16_t* type) {
    o.PrepareImagesFolder(published, probe);
    const LvxFolder folder = LvxFolder::OpenBelow(published, o.GetPublishSubFolder(probe), true);
    if (folder.IsOpen())
        WriteResourceFileIn(name, type, folder);
}

CString HashSuffix(const CString& path, unsigned salt) {
    // FNV-1a over the UTF-16 units: stable from run to run and machine to machine.
    unsigned h = 2166136261u ^ salt;
    for (int i = 0; i < path.GetLength(); ++i) {
        h ^= unsigned(path[i]);
        h *= 16777619u;
    }
    CString s;
    s.Format(u"-%08x", h);
    return s;
}
} // namespace

CString PeaksFileName(const CString& publishedName) {
    return publishedName + u".peaks";
}

std::vector<PublishedAsset> PublishedAssets(CBrixelExtension& o) {
    const int n = int(o.m_tracks.GetSize());
    std::vector<PublishedAsset> assets(size_t(n) * 2);
    // Folder and name as published, mapped to the path that holds them.
    std::map<std::u16string, CString> taken;
    // Only the source and the cover of a record are looked at, in place, and
    // only local files are kept: a long list of web addresses costs no
    // copies. Sources claim their names before covers.
    std::vector<std::pair<int, CString>> local;
    std::vector<std::pair<int, CString>> localCovers;
    const auto classify = [&](int asset, std::u16string_view field,
                              std::vector<std::pair<int, CString>>& named) {
        if (IsAbsoluteUrl(field)) {
            assets[size_t(asset)].kind = PublishedAsset::Kind::Web;
            return;
        }
        if (field.empty())
            return;
        CString path(field);
        // An address on the web is never looked up on disk: one system call
        // per track would dominate the markup of a long list.
        if (IsUnpublishableFile(path))
            assets[size_t(asset)].kind = PublishedAsset::Kind::Unpublishable;
        named.emplace_back(asset, std::move(path));
    };
    for (int i = 0; i < n; ++i) {
        classify(i, LvxTrackFieldView(o.m_tracks[i], kTrackSource), local);
        classify(n + i, LvxTrackFieldView(o.m_tracks[i], kTrackCover), localCovers);
    }
    local.insert(local.end(), localCovers.begin(), localCovers.end());
    // The files publishing writes itself are never replaced by a copy: the
    // runtime files in their folders and the host's page in the root. Names
    // are compared without case, as a site may be served from a file system
    // that ignores it.
    const CString jsFolder = o.GetPublishSubFolder(u"x.js") + u'/',
                  cssFolder = o.GetPublishSubFolder(u"x.css") + u'/';
    const auto ownFile = [&](const CString& folder, const CString& name) {
        CString lower = name;
        lower.MakeLower();
        return (folder == u"/" && lower == u"index.html") ||
               (folder == jsFolder && lower == u"lumivox.min.js") ||
               (folder == cssFolder && lower == u"lumivox.css");
    };
    for (const auto& [asset, path] : local) {
        CString& sub = assets[size_t(asset)].folder;
        sub = o.GetPublishSubFolder(path);
        const CString folder = sub + u'/';
        // A site is served and linked as UTF-8: a byte of the local name that is
        // not UTF-8 is published as U+FFFD, and a name that then meets another
        // one gets the hash of its own path.
        const CString local = FileNameOf(path);
        const CString own = local.HasUndecodedBytes() ? CString::FromUtf8(local.ToUtf8()) : local;
        CString name = own;
        for (unsigned salt = 0;; ++salt) {
            if (!ownFile(folder, name)) {
                const auto [at, added] = taken.emplace((folder + name).str(), path);
                if (added || at->second == path)
                    break;
            }
            const int dot = own.ReverseFind(u'.');
            name = dot < 0 ? own + HashSuffix(path, salt)
                           : own.Left(dot) + HashSuffix(path, salt) + own.Mid(dot);
        }
        assets[size_t(asset)].name = name;
        // Sources come first, so a waveform claims its name before any cover.
        if (asset < n && LvxTrackPeakValues(o.m_tracks[asset])) {
            const auto [at, added] = taken.emplace((folder + PeaksFileName(name)).str(), path);
            assets[size_t(asset)].peaks = added || at->second == path;
        }
    }
    return assets;
}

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
    // The root is the host's and is made as named; below it, each folder is
    // made relative to the one before, so a link planted (or swapped in) there
    // cannot make the chain grow outside the site.
    CreateFolderChain(root);
    LvxFolder::OpenBelow(root, sub, true);
    return sub.IsEmpty() ? CString() : sub + u'/';
}

int CBrixelExtension::CopyFiles(const char16_t* folder, const char16_t*) {
    const CString published(folder);
    const std::vector<PublishedAsset> assets = PublishedAssets(*this);
    const int n = int(m_tracks.GetSize());
    for (int i = 0; i < n; ++i) {
        for (const int asset : {i, n + i}) {
            // A web address is linked as it is, and the page links no file that cannot be published.
            if (assets[size_t(asset)].kind == PublishedAsset::Kind::Local)
                PublishMediaFile(*this, GetPublishRoot(published), GetAssetFileName(asset),
                                 assets[size_t(asset)]);
        }
        if (assets[size_t(i)].kind == PublishedAsset::Kind::Local && assets[size_t(i)].peaks)
            PublishPeaksFile(GetPublishRoot(published), GetAssetFileName(i), assets[size_t(i)], m_tracks[i]);
    }
    PublishRuntimeFile(*this, published, u"x.js", u"LUMIVOX.MIN.JS", u"JS");
    PublishRuntimeFile(*this, published, u"x.css", u"LUMIVOX.CSS", u"CSS");
    return 1;
}
