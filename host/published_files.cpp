// Reading a published page's local addresses back to files, and checking them
// after CopyFiles.
#include "host/published_files.h"
#include "host/cli.h"
#include "host/record_files.h"
#include "output/web_address.h"
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {
// The value of the attribute name="..." at or after from, as written.
bool AttributeAfter(const std::string& text, const std::string& name, size_t& from, std::string& value) {
    const std::string key = name + "=\"";
    const size_t at = text.find(key, from);
    if (at == std::string::npos)
        return false;
    const size_t begin = at + key.size(), end = text.find('"', begin);
    if (end == std::string::npos)
        return false;
    value = text.substr(begin, end - begin);
    // Moves past the closing quote on success only, so a loop can call again from here, and a
    // failed search leaves from and value as they were.
    from = end + 1;
    return true;
}

// Character references as the markup writes them: the four named ones and
// numeric ones. Anything else is kept as it stands.
std::string HtmlUnescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t semi = s[i] == '&' ? s.find(';', i) : std::string::npos;
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        // For "&#x27;" ref is "#x27", which gives 39, an apostrophe. An unknown name, or a number
        // without digits, leaves code at 0, and the '&' is then copied like any other character.
        const std::string ref = s.substr(i + 1, semi - i - 1);
        unsigned long code = 0;
        if (ref == "amp")
            code = '&';
        else if (ref == "quot")
            code = '"';
        else if (ref == "lt")
            code = '<';
        else if (ref == "gt")
            code = '>';
        else if (ref.size() > 1 && ref[0] == '#')
            code = ref[1] == 'x' || ref[1] == 'X' ? std::strtoul(ref.c_str() + 2, nullptr, 16)
                                                  : std::strtoul(ref.c_str() + 1, nullptr, 10);
        if (code == 0 || code > 0x7F) { // the markup only writes references for ASCII
            out += s[i];
            continue;
        }
        out += char(code);
        // Continues behind the semicolon, so the result is not decoded twice: "&amp;lt;" becomes
        // "&lt;", not "<".
        i = semi;
    }
    return out;
}

// One pass: "a%20b" gives "a b" and "%2520" gives "%20". A '%' without two hex digits behind it
// stays, so stoi is only given digits it can read.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
            std::isxdigit((unsigned char)s[i + 2])) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// An address the browser resolves against the page's own folder.
bool IsPageRelative(const std::string& a) {
    // A colon before the first slash marks a scheme, as in "mailto:x"; in "a/b:c" the slash comes
    // first, so it is a path. With no slash at all, npos is never below the colon's place.
    const size_t colon = a.find(':'), slash = a.find('/');
    return !a.empty() && a[0] != '/' && a[0] != '#' && (colon == std::string::npos || slash < colon);
}

bool HasParentStep(const std::string& relative) {
    // Only a whole ".." step counts, at the start, in the middle or at the end; names such as
    // "a..b" or "..a" pass. Callers pass decoded text, or "%2e%2e" would go unnoticed.
    return relative == ".." || relative.rfind("../", 0) == 0 || relative.find("/../") != std::string::npos ||
           (relative.size() >= 3 && relative.compare(relative.size() - 3, 3, "/..") == 0);
}

// Uses the status change time, not the modification time: a copy that restores its source's
// modification time still moves this one.
long long ChangeStamp(const struct stat& st) {
    return (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
}
} // namespace

// The base is built before page and failures, so the lambda reads the parameters. The message
// passes names through TerminalText, while the members keep them as given.
PublishIncomplete::PublishIncomplete(const std::string& page_, const std::vector<std::string>& failures_)
    : HostError([&] {
          // Each line is one file: a line break in a name cannot make another.
          std::string m = "published " + TerminalText(page_) + ", but " + std::to_string(failures_.size()) +
                          (failures_.size() == 1 ? " file" : " files") + " did not land:";
          for (const std::string& f : failures_)
              m += "\n  " + TerminalText(f);
          return m;
      }()),
      page(page_), failures(failures_) {}

// Must run before the files are copied, since it notes what stands at the target now for Check to
// compare with later. The base has to end with a slash, because the path is plain concatenation.
void PublishedFiles::Add(const std::string& base, const std::string& relative, const std::string& source,
                         const std::string& shown) {
    const std::string path = base + relative;
    auto [at, added] = m_targets.emplace(path, Target{base, source, shown});
    if (!added) {
        std::error_code ec;
        // Two tracks may share one file, even under different spellings of its path. When
        // equivalent fails, for instance on a missing file, it returns false and the sources count
        // as different.
        if (at->second.source != source && !std::filesystem::equivalent(at->second.source, source, ec))
            m_conflicts.push_back(path + ": both " + at->second.source + " and " + source +
                                  " are published here; only one of them can be");
        return;
    }
    struct stat st;
    // lstat notes a link itself, not what it points to, just as Check looks at it later.
    if (::lstat(path.c_str(), &st) == 0) {
        at->second.existed = true;
        at->second.device = (long long)st.st_dev;
        at->second.inode = (long long)st.st_ino;
        at->second.changed = ChangeStamp(st);
    }
}

void PublishedFiles::ExpectWritten(const std::string& base, const std::string& relative, long long size) {
    const std::string path = base + relative;
    Add(base, relative, "", relative);
    // For a target without a source, Check compares this size exactly when it is not negative.
    m_targets[path].size = size;
}

void PublishedFiles::Expect(IBrixelElement& element, const std::string& dir, const MediaFolders& media) {
    const std::string page = WithSlash(dir);
    // Head files belong to the page's folder; tracks, covers and waveforms go under the media root
    // when one is set.
    const std::string mediaBase = media.root.empty() ? page : WithSlash(media.root);

    const std::string head = Narrow(element.GetHeaderHtml());
    std::string value;
    for (const char* attr : {"href", "src"})
        for (size_t from = 0; AttributeAfter(head, attr, from, value);) {
            const std::string address = HtmlUnescaped(value);
            // Decoded in the browser's order, references first and then percent signs:
            // "a&amp;b%20c.css" names the file "a&b c.css". No source is known here, so Check
            // cannot compare sizes.
            if (IsPageRelative(address) && !HasParentStep(PercentDecoded(address)))
                Add(page, PercentDecoded(address), "", address);
        }

    // The data buttons hold each track's source and cover in asset order.
    const std::string html = Narrow(element.GetHtml(u""));
    // The assets are n track sources followed by their n covers: with 6 assets, track 1 has its
    // source at 1 and its cover at 4.
    const int n = element.GetAssetCount() / 2;
    size_t from = 0;
    for (int i = 0; i < n; ++i) {
        const size_t button = html.find("class=\"lvx-track\"", from);
        if (button == std::string::npos)
            break;
        from = button + 1;
        size_t at = button;
        std::string src, cover;
        // at moves on with each attribute found, so data-src has to stand before data-cover in the
        // button.
        if (!AttributeAfter(html, "data-src", at, src) || !AttributeAfter(html, "data-cover", at, cover))
            break;
        const std::pair<std::string, std::string> linked[] = {
            {NarrowPath(element.GetAssetFileName(i)), src},
            {NarrowPath(element.GetAssetFileName(n + i)), cover}};
        for (const auto& [source, written] : linked) {
            if (source.empty() || lvx::HoldsWebScheme(std::string_view(source)))
                continue;
            struct stat st;
            // A source that cannot be found is not skipped: it stays expected, so that Check can
            // report it.
            if (::stat(source.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
                m_warnings.push_back(source + " is not a regular file; it was left off the page");
                continue;
            }
            const std::string address = HtmlUnescaped(written);
            if (address.compare(0, media.shared.size(), media.shared) != 0) {
                m_conflicts.push_back(source + ": the page links it as '" + address + "', outside '" +
                                      media.shared + "'");
                continue;
            }
            // With the shared prefix "media/", the address "media/audio/a.mp3" becomes
            // "audio/a.mp3" below the media folder.
            const std::string relative = PercentDecoded(address.substr(media.shared.size()));
            if (relative.empty() || HasParentStep(relative)) {
                m_conflicts.push_back(source + ": the page links it as '" + address + "'");
                continue;
            }
            Add(mediaBase, relative, source, address);
        }
        // The waveform the module writes beside the audio, when this button names one.
        std::string peaks;
        size_t after = at;
        const size_t end = html.find("</button>", at);
        // The bound at the button's end matters: without it, a track lacking data-peaks would take
        // the waveform of the next one.
        if (AttributeAfter(html, "data-peaks", after, peaks) && after <= end) {
            const std::string address = HtmlUnescaped(peaks);
            const std::string relative = address.compare(0, media.shared.size(), media.shared) == 0
                                             ? PercentDecoded(address.substr(media.shared.size()))
                                             : std::string();
            if (!relative.empty() && !HasParentStep(relative))
                Add(mediaBase, relative, "", address);
        }
    }
}

std::string PublishedFiles::SourceCopiedOnto(const std::string& path) const {
    // Compares paths as text once absolute and normalised, so "site/./a.mp3" matches "site/a.mp3"
    // and the file need not exist yet. Links are not resolved.
    const std::filesystem::path wanted = std::filesystem::absolute(path).lexically_normal();
    for (const auto& [target, t] : m_targets)
        if (!t.source.empty() && std::filesystem::absolute(target).lexically_normal() == wanted)
            return t.source;
    return "";
}

// Run after the copying. Each target adds at most one line, the first test that fails, behind the
// conflicts found while collecting.
std::vector<std::string> PublishedFiles::Check() const {
    std::vector<std::string> out = m_conflicts;
    for (const auto& [path, t] : m_targets) {
        // A folder link inside the site would have taken the copy elsewhere.
        std::string linkedFolder;
        // Starts behind the base, so links in the output folder's own path are accepted: for
        // "out/audio/a.mp3" with base "out/" only "out/audio" is looked at.
        for (size_t slash = path.find('/', t.base.size()); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            struct stat st;
            if (::lstat(path.substr(0, slash).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                linkedFolder = path.substr(0, slash);
                break;
            }
        }
        const std::string from = t.source.empty() ? std::string() : " (from " + t.source + ")";
        if (!linkedFolder.empty()) {
            out.push_back(path + from + ": " + linkedFolder +
                          " is a symbolic link; publishing does not write through it");
            continue;
        }
        struct stat st, src;
        const bool sourceOk = t.source.empty() || ::stat(t.source.c_str(), &src) == 0;
        // errno has to be read here, before the next lstat can overwrite it.
        const std::string sourceError = sourceOk ? std::string() : std::strerror(errno);
        if (::lstat(path.c_str(), &st) != 0) {
            out.push_back(path + from + ": was not written" +
                          (sourceOk ? std::string() : " (" + t.source + ": " + sourceError + ")"));
            continue;
        }
        if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
            out.push_back(path + from + ": is not a regular file");
            continue;
        }
        std::error_code ec;
        // A source that is its own target keeps its old stamp; without this step it would be
        // reported as a failed copy.
        if (!t.source.empty() && sourceOk && std::filesystem::equivalent(t.source, path, ec))
            continue; // already in place; nothing to copy
        // A file written in place gets a new change time and one renamed over it brings another
        // inode, so all three being equal means that nothing touched it.
        const bool unchanged = t.existed && t.device == (long long)st.st_dev &&
                               t.inode == (long long)st.st_ino && t.changed == ChangeStamp(st);
        // The unreadable source comes first because it explains an unchanged target, and because
        // src holds no size to compare in that case.
        if (!sourceOk)
            out.push_back(path + from + ": the source cannot be read (" + sourceError + ")");
        else if (unchanged)
            out.push_back(path + from + ": was not replaced; the copy failed");
        else if (!t.source.empty() && st.st_size != src.st_size)
            out.push_back(path + from + ": is incomplete (" + std::to_string(st.st_size) + " of " +
                          std::to_string(src.st_size) + " bytes)");
        else if (t.source.empty() && t.size >= 0 && st.st_size != t.size)
            out.push_back(path + ": is incomplete (" + std::to_string(st.st_size) + " of " +
                          std::to_string(t.size) + " bytes)");
        else if (t.source.empty() && st.st_size == 0)
            out.push_back(path + ": is empty");
    }
    return out;
}
