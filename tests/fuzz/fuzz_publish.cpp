// libFuzzer target for publishing paths: whatever the publish folder table and
// the track paths say, every file and folder that publishing creates lies
// inside the site root, and folder lookups never name a way out of it.
// Each run publishes into a fresh root inside a private sandbox:
//   sandbox/src/   a few media files that tracks may name
//   sandbox/site/root/   the published folder and site root
// and afterwards the whole sandbox is checked: src unchanged, nothing beside root.
#include "extension/BrixelExtension.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/temp_folder.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct Sandbox {
    const TempFolder base{"lvx-fuzz-publish"};
    fs::path src, site, root;
    std::set<std::string> sources;
    Sandbox() {
        src = base / "src";
        site = base / "site";
        root = site / "root";
        fs::create_directories(src);
        for (const char* name : {"a.mp3", "b.JPG", "c.css", "noext", "x.js", "d.Mp3"}) {
            std::ofstream(src / name) << name;
            sources.insert(name);
        }
    }
};
Sandbox& Box() {
    static Sandbox box;
    return box;
}

CString W(const fs::path& p) {
    return CString::FromUtf8(p.string());
}

// Short markers let the fuzzer name the sandbox's absolute paths.
CString Expand(CString s) {
    s.Replace(u"@S", W(Box().src) + u"/");
    s.Replace(u"@O", W(Box().base) + u"/");
    s.Replace(u"@T", W(Box().site) + u"/");
    s.Replace(u"@R", W(Box().root) + u"/");
    return s;
}

// Reading devices or pseudo files could block or never end; a track path may
// name any regular file, which is all this target needs.
bool Harmless(const CString& path) {
    const std::string p = path.ToUtf8();
    for (const char* bad : {"/dev", "/proc", "/sys", "/run"})
        if (p.find(bad) != std::string::npos)
            return false;
    return true;
}

bool HasDotDot(const CString& folder) {
    CString f(folder);
    f.Replace(u'\\', u'/');
    for (int i = 0;; ++i) {
        CString part;
        if (!AfxExtractSubString(part, f, i, u'/'))
            return false;
        if (part == u"..")
            return true;
    }
}

void CheckSandbox() {
    Sandbox& b = Box();
    std::set<std::string> seen;
    for (const auto& e : fs::directory_iterator(b.base))
        if (e.path() != b.src && e.path() != b.site)
            __builtin_trap(); // written next to the site
    for (const auto& e : fs::directory_iterator(b.site))
        if (e.path() != b.root)
            __builtin_trap(); // written beside the root
    for (const auto& e : fs::recursive_directory_iterator(b.src)) {
        const std::string name = e.path().filename().string();
        if (!b.sources.count(name) || fs::file_size(e.path()) != name.size())
            __builtin_trap(); // a source was created or changed
        seen.insert(name);
    }
    if (seen != b.sources)
        __builtin_trap();
    for (const auto& e : fs::recursive_directory_iterator(b.root))
        if (e.is_symlink())
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sandbox& b = Box();
    FuzzInput in(data, size);
    const uint8_t switches = in.Byte();
    CStringArray folders;
    for (const CString& f : in.Texts(6))
        folders.Add(Expand(f));
    std::vector<CString> paths;
    for (const CString& p : in.Texts(6)) {
        const CString path = Expand(p);
        if (!Harmless(path))
            return -1; // keep such inputs out of the corpus
        paths.push_back(path);
    }

    fs::create_directories(b.root);
    const CString root = W(b.root) + u"/";
    CBrixelExtension o;
    o.SetPublishFolders(folders);
    o.m_tracks.RemoveAll();
    for (size_t i = 0; i < paths.size(); ++i) {
        CString fields[kTrackFieldCount];
        fields[kTrackSource] = paths[i];
        if (i + 1 < paths.size() && (switches & 1))
            fields[kTrackCover] = paths[++i];
        o.m_tracks.Add(LvxJoinTrack(fields));
    }
    if (switches & 2)
        o.SetRootFolder(root);

    for (const CString& p : paths) {
        const CString sub = o.GetPublishSubFolder(p);
        if (HasDotDot(sub) || sub.Find(u'\0') >= 0 || (!sub.IsEmpty() && (sub[0] == u'/' || sub[0] == u'\\')))
            __builtin_trap(); // a folder that leads out of the root
        const CString prepared = o.PrepareImagesFolder(root, p);
        if (prepared != (sub.IsEmpty() ? CString() : sub + u"/"))
            __builtin_trap();
    }
    if (o.CopyFiles(root, u"") != 1)
        __builtin_trap();
    if (!fs::exists(b.root / "lumivox.min.js") && o.GetPublishSubFolder(u"x.js").IsEmpty())
        __builtin_trap(); // the runtime script was not written

    CheckSandbox();
    std::error_code ec;
    fs::remove_all(b.root, ec);
    return 0;
}
