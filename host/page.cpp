// Page assembly and publishing on behalf of the design application.
#include "host/page.h"
#include "host/local_fonts.h"
#include "host/module.h"
#include "host/record_files.h"
#include "host/record_items.h"
#include "host/tracks.h"
#include "platform/core/file.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {
// Assembles pages from the markup, styles and head lines of the players and writes them with their
// fonts and media into a site folder. BuildPage makes only the text of a page; PublishPageCounted
// adds fonts, clash checks, writing, copying and the read-back. PublishSite repeats that for each
// page under one progress count, and PublishSiteStaged lets it work in a temporary folder whose
// files are then moved into place. A cancel travels as WorkCancelled, and files that did not
// arrive as PublishIncomplete, which is thrown only after the other pages were tried.
const char* const kCrLf = "\r\n";

// Appends a text's lines to the head, leaving out a self-contained <link> or
// <script src> line that an earlier player already brought, so that several
// players load the runtime files once. Lines of inline script blocks are kept.
// With the page's own fonts, the web-font service's link is left out.
// Text for an element's content or a quoted attribute.
std::string HtmlText(const std::string& text) {
    std::string out;
    // Each character is looked at once, so an ampersand written here is not escaped again. Single
    // quotes pass unchanged: the result fits attributes in double quotes only.
    for (char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    return out;
}

// One count over all the pages of a publish, so that the report's total
// stays the same from the first page to the last.
class ProgressCount {
  public:
    // Keeps a reference, so the caller's progress object must outlive the count.
    ProgressCount(const PublishProgress& progress, size_t total) : m_progress(progress), m_total(total) {}
    void CheckCancelled() const {
        if (m_progress.cancelled && m_progress.cancelled())
            throw WorkCancelled();
    }
    // One piece of work done; a cancel asked for meanwhile stops here.
    void Step() {
        ++m_done;
        // The count is capped: with a total of 5, a sixth step still reports 5 of 5.
        if (m_progress.report)
            m_progress.report(std::min(m_done, m_total), m_total);
        // Comes after the report, so the finished step is still shown before the exception leaves.
        CheckCancelled();
    }

  private:
    const PublishProgress& m_progress;
    size_t m_done = 0, m_total;
};

// One entry per player, repeated families included. The step total and the font publish both use
// this list, so the steps announced match the calls made.
std::vector<std::string> FontFamilies(const std::vector<PagePlayer>& players) {
    std::vector<std::string> families;
    for (const PagePlayer& p : players)
        families.push_back(ElementFontFamily(*p.element));
    return families;
}

// What one page costs in steps: its fonts' faces, one copy per player, the page.
size_t PageSteps(const std::vector<PagePlayer>& players, const PageContent& content) {
    // Two players without local fonts cost 0 + 2 + 1 = 3 steps. A Step call added to or removed
    // from PublishPageCounted must be matched here, or the report ends early or late.
    return (content.localFonts ? LocalFontSteps(FontFamilies(players)) : 0) + players.size() + 1;
}

std::string PublishPageCounted(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                               const std::vector<std::string>& folderTable, const std::string& outDir,
                               const PageContent& content, const MediaFolders& media,
                               std::vector<std::string>* warnings, ProgressCount& count);

// The seen list belongs to the page and is handed on from player to player; a fresh one for each
// player would let the repeated lines through.
void AppendHeadLines(std::string& head, std::vector<std::string>& seen, const std::string& text,
                     bool dropWebFont) {
    std::istringstream in(text);
    std::string line;
    bool inScript = false;
    while (std::getline(in, line)) {
        // getline splits at the line feed only. Dropping the carriage return lets lines with
        // either ending compare equal, and the ending is put back below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool opensScript = line.rfind("<script", 0) == 0;
        const bool closesScript = line.find("</script>") != std::string::npos;
        // Inside an inline script block a line that merely looks like a link or script tag is
        // code, and dropping it as a repeat would break the script.
        const bool selfContained =
            !inScript && (line.rfind("<link", 0) == 0 || (opensScript && closesScript));
        // Whole lines are compared, so the same address with other attributes counts as a
        // different line and is kept.
        if (selfContained && std::find(seen.begin(), seen.end(), line) != seen.end())
            continue;
        if (selfContained && dropWebFont && IsWebFontLink(line))
            continue;
        if (selfContained)
            seen.push_back(line);
        // A script opened and closed on one line leaves the state at false; only an opening
        // without its end starts a block.
        if (opensScript && !closesScript)
            inScript = true;
        else if (closesScript)
            inScript = false;
        head += line;
        head += kCrLf;
    }
}
} // namespace

bool IsValidElementId(const std::string& id) {
    // The casts matter: a plain char above 127 may be negative, and isalpha is undefined for such
    // values. The first character is tested apart because a digit is allowed only after it.
    if (id.empty() || !(std::isalpha((unsigned char)id[0]) || id[0] == '_'))
        return false;
    for (char c : id)
        if (!(std::isalnum((unsigned char)c) || c == '_'))
            return false;
    // Reserved words do not parse as a declaration; the browser globals would be
    // overwritten (location navigates away, Lumivox is the player's constructor).
    // clang-format off
    static const std::set<std::string> taken = {
        "arguments", "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default",
        "delete", "do", "else", "enum", "eval", "export", "extends", "false", "finally", "for", "function",
        "if", "implements", "import", "in", "instanceof", "interface", "let", "new", "null", "package",
        "private", "protected", "public", "return", "static", "super", "switch", "this", "throw", "true",
        "try", "typeof", "var", "void", "while", "with", "yield", "undefined", "NaN", "Infinity",
        "window", "self", "top", "parent", "frames", "document", "location", "history", "navigator",
        "name", "Lumivox"};
    // clang-format on
    return !taken.count(id);
}

// Reads the digits at the end of the identifier: "player12" gives 12, "p007" gives 7, and
// "player", which has none, gives 1.
int ElementNumber(const std::string& id) {
    size_t i = id.size();
    while (i > 0 && std::isdigit((unsigned char)id[i - 1]))
        --i;
    // Nine digits reach at most 999999999, which fits an int; ten could overflow it, so longer
    // numbers count as having none.
    if (i == id.size() || id.size() - i > 9)
        return 1;
    return std::atoi(id.c_str() + i);
}

void CheckElementId(const std::string& id, const std::string& where) {
    if (!IsValidElementId(id))
        throw HostError(where + ": the player identifier '" + id +
                        "' is not allowed; it must be a letter or '_' followed by letters, digits or '_', "
                        "and not a script word such as 'class' or 'location'");
}

// Copies the stretches between placeholders and puts the identifier in each gap. The search goes
// on after the placeholder in the source text, so inserted text is never searched.
std::string ReplaceId(const std::string& text, const std::string& id) {
    static const std::string placeholder = "$ID$";
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(placeholder, from)) != std::string::npos;
         from = at + placeholder.size()) {
        out.append(text, from, at - from);
        out += id;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Each entry is a file extension and a folder name joined by a bar.
std::vector<std::string> DefaultPublishFolders() {
    std::vector<std::string> table = {"js|js", "css|css"};
    for (const char* ext : kAudioFileExtensions)
        table.push_back(std::string(ext) + "|audio");
    for (const char* ext : kImageFileExtensions)
        table.push_back(std::string(ext) + "|images");
    return table;
}

// Stores the element into a record and reads that back; the breakpoints are the keys of the map in
// the record's last item.
std::vector<int> RecordBreakpoints(IBrixelElement& element) {
    std::vector<int> keys;
    const std::vector<RecordItem> items = ReadRecordItems(StoreRecordBytes(element));
    for (const auto& [key, value] : items.back().map) {
        const std::string k = Narrow(key);
        char* end = nullptr;
        // strtol leaves end at the first character it could not use, so "768" passes and "768px"
        // does not. A value beyond the long range comes back as the nearest limit, which the range
        // test then refuses.
        const long v = std::strtol(k.c_str(), &end, 10);
        // Keys are "%d" text; anything else is not a breakpoint.
        if (!k.empty() && *end == 0 && v >= INT32_MIN && v <= INT32_MAX)
            keys.push_back(int(v));
    }
    return keys;
}

std::vector<int> PageBreakpoints(const std::vector<PagePlayer>& players) {
    // The common widths are always published: a player without a record for
    // them falls back to its current sizes, which is what the page shows there.
    std::vector<int> out = {768, 480};
    for (const PagePlayer& p : players)
        for (int key : RecordBreakpoints(*p.element))
            if (key != -1)
                out.push_back(key);
    // unique removes only neighbours, so the sort must come first: 768, 480, 1024, 768 becomes
    // 1024, 768, 480. The falling order is also what BuildPage needs for its media queries.
    std::sort(out.begin(), out.end(), std::greater<int>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// With both switches off the text is empty, and an empty site value makes BuildPage leave its meta
// line out.
std::string SiteSwitchesText(bool pageSwap, bool resume) {
    if (pageSwap && resume)
        return "swap resume";
    return pageSwap ? "swap" : resume ? "resume" : "";
}

std::string WithoutTrackGains(const std::string& markup) {
    // The element writes the attribute as a number, so its value holds no quote.
    static const std::string attribute = " data-gain=\"";
    std::string out;
    out.reserve(markup.size());
    size_t from = 0;
    for (size_t at; (at = markup.find(attribute, from)) != std::string::npos;) {
        const size_t end = markup.find('"', at + attribute.size());
        // Without a closing quote the rest is kept as it stands, since from still points behind
        // the last complete removal.
        if (end == std::string::npos)
            break;
        out.append(markup, from, at - from);
        from = end + 1;
    }
    out.append(markup, from, std::string::npos);
    return out;
}

std::string BuildPage(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                      const PageContent& content) {
    std::string head, style, body;
    std::vector<std::string> seen;
    // All identifiers are checked before the first element is touched, so a refused one leaves
    // every player's loaded breakpoint as it was.
    for (const PagePlayer& p : players)
        CheckElementId(p.id, "publishing");
    for (const PagePlayer& p : players) {
        // Puts the element on its base layout before head, style and markup are read from it;
        // otherwise they could reflect whichever breakpoint was loaded last. The element stays
        // changed after the call.
        p.element->LoadBreakpointData(-1, 0);
        AppendHeadLines(head, seen, ReplaceId(Narrow(p.element->GetHeaderHtml()), p.id), content.localFonts);
        style += ReplaceId(Narrow(p.element->GetCSS()), p.id);
        const std::string markup = ReplaceId(Narrow(p.element->GetHtml(u"")), p.id);
        // The gains are taken out of the finished markup, so the element's own tracks keep them.
        body += p.evenLoudness ? markup : WithoutTrackGains(markup);
    }
    // Widest first, so that a narrower query, written later, wins where both apply.
    for (int bp : breakpoints) {
        // The list is not sorted here; the caller must pass it in falling order. At a window width
        // of 400 both the 768 and the 480 query match, and the later 480 rules win.
        style += "@media (max-width: " + std::to_string(bp) + "px)" + kCrLf + "{" + kCrLf;
        for (const PagePlayer& p : players)
            style += ReplaceId(Narrow(p.element->GetBreakPointCSS(0, 0, bp, 0)), p.id);
        style += std::string("}") + kCrLf;
    }
    std::string page;
    page.reserve(head.size() + style.size() + body.size() + 512);
    // These strings are named because the loop below holds bare pointers into them; temporaries
    // would be gone by the time the lines are copied.
    const std::string title = "<title>" + HtmlText(content.title) + "</title>";
    const std::string description =
        "<meta name=\"description\" content=\"" + HtmlText(content.description) + "\">";
    const std::string site =
        content.site.empty() ? "" : "<meta name=\"lumivox-site\" content=\"" + HtmlText(content.site) + "\">";
    // The generator mark stands before the title and description, so a long text in either cannot
    // push it out of the 4096 bytes that IsOwnPage reads.
    for (const char* line : {"<!DOCTYPE html>", "<html lang=\"en\">", "<head>", "<meta charset=\"utf-8\">",
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
                             kPageGeneratorMark, title.c_str(), description.c_str(), site.c_str(),
                             // No icon of its own: keeps browsers from asking the site for one.
                             "<link rel=\"icon\" href=\"data:,\">"}) {
        // Only the site line can be empty; skipping it avoids a blank line in the head.
        if (!*line)
            continue;
        page += line;
        page += kCrLf;
    }
    page += head;
    // Font rules come first, then the page's style, then the players'. Between rules of equal
    // weight the later one wins, so moving a block changes which style applies.
    if (!content.fontFaces.empty())
        page += std::string("<style>") + kCrLf + content.fontFaces + "</style>" + kCrLf;
    if (!content.style.empty())
        page += std::string("<style>") + kCrLf + content.style + "</style>" + kCrLf;
    page += std::string("<style>") + kCrLf + style + "</style>" + kCrLf;
    page += std::string("</head>") + kCrLf + "<body>" + kCrLf;
    if (content.body.empty())
        page += "<main class=\"lvx-page\">" + std::string(kCrLf) + "<h1>" + HtmlText(content.title) +
                "</h1>" + kCrLf + "</main>" + kCrLf;
    // Inserted as markup without escaping; the page's own content stands before the players.
    page += content.body;
    page += body;
    page += std::string("</body>") + kCrLf + "</html>" + kCrLf;
    return page;
}

ForeignPage::ForeignPage(const std::string& page_)
    : HostError(page_ + " is a page that Lumivox did not publish; publishing here would replace it"),
      page(page_) {}

// lstat does not follow links, so a link is not ours even when it points to a page that is. A
// missing file gives false too, which is why callers test for existence separately.
bool IsOwnPage(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The mark stands in the head's first lines; a page of ours is never
    // told apart by more than its start.
    std::ifstream in(path, std::ios::binary);
    std::string start(4096, '\0');
    in.read(start.data(), std::streamsize(start.size()));
    // Cut to what was really read. A file that cannot be opened leaves an empty text and so counts
    // as foreign.
    start.resize(size_t(in.gcount()));
    return start.find(kPageGeneratorMark) != std::string::npos;
}

std::string PublishPage(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                        const std::vector<std::string>& folderTable, const std::string& outDir,
                        const PageContent& content, const MediaFolders& media,
                        std::vector<std::string>* warnings, const PublishProgress& progress) {
    ProgressCount count(progress, PageSteps(players, content));
    return PublishPageCounted(players, breakpoints, folderTable, outDir, content, media, warnings, count);
}

namespace {
// Fonts are written first because their rules go into the page text. That text is built and the
// name clashes are checked before the page is written; the media follow, and the read-back of all
// files comes last.
std::string PublishPageCounted(const std::vector<PagePlayer>& players, const std::vector<int>& breakpoints,
                               const std::vector<std::string>& folderTable, const std::string& outDir,
                               const PageContent& content, const MediaFolders& media,
                               std::vector<std::string>* warnings, ProgressCount& count) {
    count.CheckCancelled();
    CStringArray folders;
    for (const std::string& entry : folderTable)
        folders.Add(Wide(entry));
    // Done before BuildPage and CopyFiles, so that links and copies are made with the same folder
    // table.
    for (const PagePlayer& p : players)
        p.element->SetPublishFolders(folders);

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // A folder that exists already is no error for create_directories.
    if (ec)
        throw HostError("cannot create " + outDir + ": " + ec.message());
    std::string dir = outDir;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    // CopyFiles reports nothing by design, so the host reads back what the
    // page links and looks at each file itself, the fonts it writes too.
    PublishedFiles files;
    const std::string path = dir + content.file;
    struct stat existing;
    // lstat also sees a link whose target is missing, so such a link stops the publish instead of
    // being replaced unasked.
    if (!content.replaceForeignPage && ::lstat(path.c_str(), &existing) == 0 && !IsOwnPage(path))
        throw ForeignPage(path);
    PageContent withFonts = content;
    // Collects the names no track may take: this page, the site's other pages and, below, the
    // fonts.
    std::vector<std::string> ownFiles = {path};
    for (const std::string& f : content.siteFiles)
        ownFiles.push_back(dir + f);
    if (content.localFonts) {
        // The callback may throw WorkCancelled, which ends the font work and passes through here.
        LocalFonts fonts =
            PublishLocalFonts(FontFamilies(players), dir, "fonts", &files, [&] { count.Step(); });
        withFonts.fontFaces = fonts.css;
        for (const std::string& f : fonts.files)
            ownFiles.push_back(dir + f);
        if (warnings)
            warnings->insert(warnings->end(), fonts.warnings.begin(), fonts.warnings.end());
    }
    // The empty list is excluded because a player without tracks would equal it and be warned
    // about. One added, removed or edited track makes the lists differ and silences the warning.
    if (warnings && !content.sampleTracks.empty())
        for (const PagePlayer& p : players)
            if (RecordTracks(StoreRecordBytes(*p.element)) == content.sampleTracks)
                warnings->push_back(p.id +
                                    " still holds the sample tracks: they are placeholders on a server "
                                    "that is not yours and will not play on your site; add your own "
                                    "tracks (drop audio files onto the player, or add-tracks)");
    const std::string page = BuildPage(players, breakpoints, withFonts);
    // Expect has to run for every player before the clash test, which asks the same object where
    // each source would be copied, and before Check reads the copies back.
    for (const PagePlayer& p : players)
        files.Expect(*p.element, dir, media);
    // A track file must never take the place of the page or a font: with a
    // shared project, that would put anyone's file on the site's front page.
    for (const std::string& own : ownFiles)
        if (const std::string source = files.SourceCopiedOnto(own); !source.empty())
            throw HostError(
                source + " would be published as " + own +
                ", a file that publishing writes itself; rename it or change the publish folders");
    // The last stop before the page is replaced. A cancel noticed by a later Step leaves the new
    // page in outDir; PublishSiteStaged avoids this by passing a work folder.
    count.CheckCancelled();
    WriteFileAtomically(path, std::vector<BYTE>(page.begin(), page.end()));
    count.Step();
    for (const PagePlayer& p : players) {
        p.element->CopyFiles(Wide(dir), u"");
        count.Step();
    }
    // Handed over before Check, so the caller has the warnings even when PublishIncomplete is
    // thrown.
    if (warnings) {
        const std::vector<std::string> skipped = files.Warnings();
        warnings->insert(warnings->end(), skipped.begin(), skipped.end());
    }
    const std::vector<std::string> failures = files.Check();
    // The page is already written at this point, so the exception carries its path along with the
    // failures.
    if (!failures.empty())
        throw PublishIncomplete(path, failures);
    return path;
}
} // namespace

// Stops at the first foreign page; names that do not exist yet pass.
void CheckNoForeignPage(const std::vector<SitePage>& pages, const std::string& outDir) {
    const std::string dir = WithSlash(outDir);
    for (const SitePage& page : pages) {
        const std::string path = dir + page.file;
        struct stat existing;
        if (::lstat(path.c_str(), &existing) == 0 && !IsOwnPage(path))
            throw ForeignPage(path);
    }
}

std::string SitePageBody(const std::vector<SitePage>& pages, size_t at) {
    std::string body;
    // A site of one page gets no navigation. In a larger one the current page stays a link and is
    // marked with aria-current, which the style in PublishSite picks up.
    if (pages.size() > 1) {
        body += std::string("<nav class=\"lvx-site-nav\" aria-label=\"Site\">") + kCrLf + "<ul>" + kCrLf;
        for (size_t i = 0; i < pages.size(); ++i)
            body += "<li><a href=\"" + HtmlText(pages[i].file) + "\"" +
                    (i == at ? " aria-current=\"page\"" : "") + ">" + HtmlText(pages[i].title) + "</a></li>" +
                    kCrLf;
        body += std::string("</ul>") + kCrLf + "</nav>" + kCrLf;
    }
    // The index must be below the number of pages; it is not checked.
    const SitePage& page = pages[at];
    body += "<main class=\"" + HtmlText(page.mainClass) + "\">" + kCrLf;
    // One main heading per page: it is where the focus goes when the page changes.
    if (page.fragment.find("<h1") == std::string::npos)
        body += "<h1>" + HtmlText(page.title) + "</h1>" + kCrLf;
    // The fragment is markup and goes in as it is, unlike the title, which is escaped.
    body += page.fragment;
    if (!page.fragment.empty() && page.fragment.back() != '\n')
        body += kCrLf;
    body += std::string("</main>") + kCrLf;
    return body;
}

// A page with incomplete files does not stop the pages after it; any other exception, a cancel
// included, ends the site there.
std::vector<std::string> PublishSite(const std::vector<SitePage>& pages,
                                     const std::vector<std::string>& folderTable, const std::string& outDir,
                                     const PageContent& base, const MediaFolders& media,
                                     std::vector<std::string>* warnings, const PublishProgress& progress) {
    std::vector<std::string> paths, failures;
    std::string firstIncomplete;
    // Every page of someone else's stops the site before any page is written.
    if (!base.replaceForeignPage)
        CheckNoForeignPage(pages, outDir);
    // Each page is told the names of all pages, so that a track on one cannot overwrite another
    // published earlier or later.
    std::vector<std::string> files;
    for (const SitePage& page : pages)
        files.push_back(page.file);
    // The total is summed before any work: pages with one and two players and no local fonts give
    // 2 + 3 = 5 steps.
    size_t steps = 0;
    for (const SitePage& page : pages)
        steps += PageSteps(page.players, base);
    ProgressCount count(progress, steps);
    for (size_t i = 0; i < pages.size(); ++i) {
        // A fresh copy for each page; adding the navigation style to a shared one would repeat it
        // from page to page.
        PageContent content = base;
        content.file = pages[i].file;
        content.siteFiles = files;
        content.title = pages[i].title;
        content.body = SitePageBody(pages, i);
        if (pages.size() > 1)
            content.style += ".lvx-site-nav ul { display: flex; flex-wrap: wrap; gap: .5em 1.5em; margin: 0;"
                             " padding: 1em 1.5em; list-style: none; }\r\n"
                             ".lvx-site-nav a { color: inherit; }\r\n"
                             ".lvx-site-nav a[aria-current] { font-weight: 700; }\r\n";
        try {
            paths.push_back(PublishPageCounted(pages[i].players, PageBreakpoints(pages[i].players),
                                               folderTable, outDir, content, media, warnings, count));
        } catch (const PublishIncomplete& e) {
            // The page itself was written, so its path is listed in its place like the others.
            paths.push_back(e.page);
            if (firstIncomplete.empty())
                firstIncomplete = e.page;
            // Pages that share media report the same file again; each failure is kept once, in the
            // order first met.
            for (const std::string& f : e.failures)
                if (std::find(failures.begin(), failures.end(), f) == failures.end())
                    failures.push_back(f);
        }
    }
    // Any failure replaces the normal return: the exception names the first incomplete page and
    // the failures of all of them.
    if (!failures.empty())
        throw PublishIncomplete(firstIncomplete, failures);
    return paths;
}

namespace {
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Goes on behind the inserted text, so a replacement that contains the searched text does not
    // loop. The searched text must not be empty, as it would be found at every position.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

// Until the moves at the end, files already in the site stay as they were, so a cancel or an error
// during the publish costs nothing. An error during the moves can leave some files new and others
// old.
std::vector<std::string> PublishSiteStaged(const std::vector<SitePage>& pages,
                                           const std::vector<std::string>& folderTable,
                                           const std::string& outDir, const PageContent& base,
                                           std::vector<std::string>* warnings,
                                           const PublishProgress& progress) {
    namespace fs = std::filesystem;
    const std::string dir = WithSlash(outDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw HostError("cannot create " + dir + ": " + ec.message());
    if (!base.replaceForeignPage)
        CheckNoForeignPage(pages, dir);
    std::vector<std::string> pageFiles;
    for (const SitePage& page : pages)
        pageFiles.push_back(page.file);
    // Inside the folder the host names, so that every file is one rename from its place.
    std::string stagingTemplate = dir + ".lumivox-publishing-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so stagingTemplate holds the real
    // folder name afterwards.
    if (!::mkdtemp(stagingTemplate.data()))
        throw HostError("cannot publish into " + dir + ": " + std::strerror(errno));
    const std::string staging = WithSlash(stagingTemplate);
    // Declared right after the folder exists, so that every later way out, exceptions included,
    // removes it.
    const RemovedAtEnd removeStaging(staging);

    // Messages and paths made by PublishSite name the work folder. Replacing that prefix turns
    // "site/.lumivox-publishing-ab12cd/index.html" into "site/index.html", a place that still
    // exists after the call.
    const auto shown = [&](const std::string& text) { return Replaced(text, staging, dir); };
    PageContent content = base;
    content.replaceForeignPage = true; // asked about above, where the pages are
    std::vector<std::string> staged, paths;
    std::optional<PublishIncomplete> incomplete;
    try {
        paths = PublishSite(pages, folderTable, staging, content, {}, &staged, progress);
    } catch (const PublishIncomplete& e) {
        // Kept instead of thrown, so that the files that did succeed are still moved into the site
        // before the failures are reported.
        incomplete = e;
    } catch (const WorkCancelled&) {
        // Needs its own handler before the one for HostError, its base, which would turn it into a
        // plain error and hide from the caller that the user cancelled.
        throw;
    } catch (const HostError& e) {
        throw HostError(shown(e.what()));
    }
    if (warnings)
        for (const std::string& w : staged)
            warnings->push_back(shown(w));

    // The pages go last: until then a visitor gets the old page with the files it links.
    std::vector<std::string> files, last;
    // A failed increment turns the iterator into the end and leaves its error in ec, so the loop
    // stops by itself and the test after it tells a failure from a finished walk.
    for (auto it = fs::recursive_directory_iterator(staging, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file follows links, so a link to a file passes it; the second test keeps
        // links out of the site.
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        // Page names are compared with the path below the work folder: "index.html" can match and
        // goes last, while "fonts/a.woff2" goes with the files.
        const std::string relative = fs::relative(it->path(), staging).string();
        (std::find(pageFiles.begin(), pageFiles.end(), relative) != pageFiles.end() ? last : files)
            .push_back(relative);
    }
    if (ec)
        throw HostError("cannot read back what was published for " + dir + ": " + ec.message());
    files.insert(files.end(), last.begin(), last.end());
    for (const std::string& relative : files) {
        // "audio/a.wav" splits into folder "audio" and name "a.wav"; "index.html" has no slash and
        // gives an empty folder and the whole name.
        const size_t slash = relative.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash);
        const std::string name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
        const LvxFolder target = LvxFolder::OpenBelow(Wide(dir), Wide(folder), true);
        const CString from = Wide(staging + relative);
        // A folder of the site on another file system takes a copy instead.
        if (!target.MoveFileIn(from, Wide(name)) && !(errno == EXDEV && target.CopyFileIn(from, Wide(name))))
            throw HostError("cannot write " + dir + relative + ": " +
                            std::strerror(target.IsOpen()  ? errno
                                          : target.Error() ? target.Error()
                                                           : EIO));
    }
    // Thrown only now, with all files moved, and with its page and failures rewritten to places in
    // the site.
    if (incomplete) {
        std::vector<std::string> failures;
        for (const std::string& f : incomplete->failures)
            failures.push_back(shown(f));
        throw PublishIncomplete(shown(incomplete->page), failures);
    }
    for (std::string& p : paths)
        p = shown(p);
    return paths;
}
