// iconmap, glyph, family and svg: the module's icon font toolkit, reached
// through the public operations the module exports by name.
#include "host/record_items.h"
#include "host/session.h"
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace {
OptionRegistration optLibrary({"--font-library", "DIR",
                               "icon fonts: the font library folder (one subfolder per icon font)"});
OptionRegistration optAwesome({"--fontawesome-folder", "DIR",
                               "icon fonts: the folder holding fontawesome-webfont.ttf"});
OptionRegistration optIconFont(
    {"--icon-font", "NAME", "svg: the element's icon font (default: the element's own, \"Font Awesome\")"});
OptionRegistration optDocument({"--svg-document", nullptr,
                                "svg: write a whole SVG document around the path (1024 x 1024, larger "
                                "where the outline reaches past it)"});

// The exported operations are non-virtual members; on this ABI a member is
// called like a function taking the object first (a returned CString goes
// through the same hidden pointer either way).
struct IconApi {
    void (*map)(IBrixelElement*, const char16_t*, CStringArray&);
    CString (*glyph)(IBrixelElement*, const char16_t*, const char16_t*);
    CString (*family)(IBrixelElement*, const char16_t*);
    CString (*svg)(IBrixelElement*, const char16_t*);
    CString (*fontFile)(IBrixelElement*, const char16_t*);
    CString (*awesomeFile)(IBrixelElement*);
};

template <class F> void Resolve(void* handle, const char* symbol, const char* what, F& out) {
    void* p = ::dlsym(handle, symbol);
    if (!p)
        throw HostError(std::string("the module does not export CBrixelExtension::") + what);
    out = reinterpret_cast<F>(p);
}

IconApi LoadIconApi(const ElementModule& module) {
    // The module is loaded already; this only takes another reference to it.
    void* handle = ::dlopen(module.Path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        throw HostError("cannot reach the loaded module " + module.Path());
    IconApi api{};
    Resolve(handle, "_ZN16CBrixelExtension14GetIconFontMapEPKDsR12CStringArray", "GetIconFontMap", api.map);
    Resolve(handle, "_ZN16CBrixelExtension16GetIconFontGlyphEPKDsS1_", "GetIconFontGlyph", api.glyph);
    Resolve(handle, "_ZN16CBrixelExtension13GetFamilyNameEPKDs", "GetFamilyName", api.family);
    Resolve(handle, "_ZN16CBrixelExtension10GetIconSVGEPKDs", "GetIconSVG", api.svg);
    Resolve(handle, "_ZN16CBrixelExtension19GetIconFontFileNameEPKDs", "GetIconFontFileName", api.fontFile);
    Resolve(handle, "_ZN16CBrixelExtension22GetFontAwesomeFileNameEv", "GetFontAwesomeFileName",
            api.awesomeFile);
    ::dlclose(handle);
    return api;
}

// The icon font name has no way into the element but a record, so the host
// rewrites that item the way a project file holds it.
void SetIconFontName(IBrixelElement& e, const std::string& name) {
    std::vector<RecordItem> items = ReadRecordItems(StoreRecordBytes(e));
    items[kRecordIconFontItem - 1].text = Wide(name);
    LoadRecordBytes(e, WriteRecordItems(items), "the element's record");
}

ElementModule::Element PrepareIconElement(HostContext& ctx) {
    auto e = PrepareElement(ctx);
    const Options& o = ctx.options;
    if (o.Has("--font-library") || o.Has("--fontawesome-folder"))
        e->SetFontLibraryFolder(Wide(WithSlash(o.Get("--font-library"))),
                                Wide(WithSlash(o.Get("--fontawesome-folder"))));
    if (o.Has("--icon-font"))
        SetIconFontName(*e, o.Get("--icon-font"));
    return e;
}

// How every icon command starts: its arguments counted, then the module's icon
// operations and an element made ready from the options.
struct IconCommand {
    IconApi api;
    ElementModule::Element e;
};
IconCommand StartIconCommand(HostContext& ctx, size_t arguments, const char* usage) {
    if (ctx.options.args.size() != arguments)
        throw UsageError(usage);
    IconApi api = LoadIconApi(ctx.module);
    return {api, PrepareIconElement(ctx)};
}

void Print(const CString& s) {
    std::printf("%s\n", Narrow(s).c_str());
}

// The code point of a glyph: both halves of a surrogate pair joined.
unsigned CodePointOf(const CString& glyph) {
    const unsigned first = glyph[0];
    if (first >= 0xD800 && first <= 0xDBFF && glyph.GetLength() > 1 && glyph[1] >= 0xDC00 &&
        glyph[1] <= 0xDFFF)
        return 0x10000 + ((first - 0xD800) << 10) + (unsigned(glyph[1]) - 0xDC00);
    return first;
}

// A glyph part the module reads as a code: more than one character, all of
// them hexadecimal digits after an optional "0x". (One character is the
// glyph itself.)
bool IsHexGlyph(const CString& part) {
    const std::u16string& s = part.str();
    size_t i = s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X') ? 2 : 0;
    if (s.size() < 2)
        return false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A map file of another shape (an IcoMoon selection.json, say) still yields
// entries, each named after some value and "coded" by some key: the lookups
// then find nonsense. Such a list has glyph parts longer than one character
// and none of them hexadecimal; the keyboard fallback has only single ones.
bool LooksLikeAForeignMap(const CStringArray& entries) {
    bool longGlyph = false;
    for (const CString& entry : entries) {
        const int bar = entry.Find(u'|');
        if (bar < 0)
            continue;
        const int second = entry.Find(u'|', bar + 1);
        const CString part = second < 0 ? entry.Mid(bar + 1) : entry.Mid(bar + 1, second - bar - 1);
        if (IsHexGlyph(part))
            return false;
        longGlyph |= part.GetLength() > 1;
    }
    return longGlyph;
}

struct ViewBox {
    long x, y, width, height;
};

// The smallest box that holds 0 0 1024 1024 and every point of the path data:
// a curve stays within its control points, and every number in the data is
// an x or a y, in turn.
ViewBox ViewBoxOf(const std::string& d) {
    long minX = 0, minY = 0, maxX = 1024, maxY = 1024;
    long value = 0;
    bool inNumber = false, negative = false, isY = false;
    auto flush = [&] {
        if (!inNumber)
            return;
        const long v = negative ? -value : value;
        if (isY) {
            minY = std::min(minY, v);
            maxY = std::max(maxY, v);
        } else {
            minX = std::min(minX, v);
            maxX = std::max(maxX, v);
        }
        isY = !isY;
        inNumber = negative = false;
        value = 0;
    };
    for (const char c : d) {
        if (c >= '0' && c <= '9') {
            inNumber = true;
            value = std::min(value * 10 + (c - '0'), 1L << 40);
        } else {
            flush();
            negative = c == '-';
        }
    }
    flush();
    return {minX, minY, maxX - minX, maxY - minY};
}

int RunIconMap(HostContext& ctx) {
    const auto [api, e] = StartIconCommand(ctx, 1, "iconmap needs one FONT");
    CStringArray entries;
    api.map(e.get(), Wide(ctx.options.args[0]), entries);
    for (const CString& entry : entries)
        Print(entry);
    if (LooksLikeAForeignMap(entries))
        std::fprintf(
            stderr,
            "warning: none of the %d entries of '%s' has a hexadecimal glyph: its map file is not an "
            "icon map (an object \"icons\" keyed by each glyph's hexadecimal code, each holding "
            "\"name\"; see the manual)\n",
            int(entries.GetSize()), ctx.options.args[0].c_str());
    return 0;
}

int RunGlyph(HostContext& ctx) {
    const auto [api, e] = StartIconCommand(ctx, 2, "glyph needs FONT and NAME");
    const std::string& font = ctx.options.args[0];
    const std::string& name = ctx.options.args[1];
    const CString glyph = api.glyph(e.get(), Wide(font), Wide(name));
    if (glyph.IsEmpty())
        throw HostError("no icon '" + name + "' in the icon font '" + font + "'");
    std::printf("U+%04X %s\n", CodePointOf(glyph), Narrow(glyph).c_str());
    return 0;
}

int RunFamily(HostContext& ctx) {
    const auto [api, e] = StartIconCommand(ctx, 1, "family needs one FONT");
    const CString font = Wide(ctx.options.args[0]);
    Print(api.family(e.get(), font));
    const CString file = font == u"Font Awesome" ? api.awesomeFile(e.get()) : api.fontFile(e.get(), font);
    if (!file.IsEmpty())
        std::fprintf(stderr, "font file: %s\n", TerminalText(Narrow(file)).c_str());
    return 0;
}

int RunSvg(HostContext& ctx) {
    const auto [api, e] = StartIconCommand(ctx, 1, "svg needs one icon NAME");
    const std::string& name = ctx.options.args[0];
    const CString d = api.svg(e.get(), Wide(name));
    if (d.IsEmpty())
        throw HostError("no outline for the icon '" + name +
                        "' (check the icon font, its folder and the name)");
    if (ctx.options.Has("--svg-document")) {
        // Wide glyphs are not centred and tall ones are centred past the top,
        // so a fixed 1024 box would cut them off.
        const std::string path = Narrow(d);
        const ViewBox box = ViewBoxOf(path);
        std::printf("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%ld %ld %ld %ld\" width=\"%ld\" "
                    "height=\"%ld\">\n<path fill=\"#000\" d=\"%s\"/>\n</svg>\n",
                    box.x, box.y, box.width, box.height, box.width, box.height, path.c_str());
    } else
        Print(d);
    return 0;
}

CommandRegistration
    iconmap({"iconmap", "iconmap FONT", "list the icon map of an icon font, one name|glyph a line",
             "Prints GetIconFontMap for FONT: the built-in table of \"Font Awesome\", \"Material Icons\"\n"
             "or \"Glyphicons Halflings\", else the map file in the font library's folder FONT/, else\n"
             "the keyboard characters. Warns on standard error when the map file's entries have no\n"
             "hexadecimal glyph (a map file of another format).\n\n"
             "Example:\n  lumivox-host iconmap \"Material Icons\"\n"
             "  lumivox-host iconmap MyIcons --font-library ~/fonts/",
             RunIconMap});
CommandRegistration
    glyph({"glyph", "glyph FONT NAME", "show the glyph of one icon (names compared without case)",
           "Prints GetIconFontGlyph for FONT and NAME as U+XXXX and the character; exit 1 when\n"
           "the icon is not found.\n\n"
           "Example:\n  lumivox-host glyph \"Font Awesome\" play",
           RunGlyph});
CommandRegistration
    family({"family", "family FONT", "show the family name under which an icon font's glyphs are addressed",
            "Prints GetFamilyName for FONT (and the font file it found, on standard error).\n\n"
            "Example:\n  lumivox-host family \"Font Awesome 5 Regular\"",
            RunFamily});
CommandRegistration
    svg({"svg", "svg NAME", "print the SVG path data of an icon of the element's icon font",
         "Prints GetIconSVG for NAME: the path data of the glyph centred in 1024 x 1024. The icon\n"
         "font is the element's (--icon-font NAME, default \"Font Awesome\", whose file is\n"
         "--fontawesome-folder DIR/fontawesome-webfont.ttf; other fonts live in --font-library).\n"
         "--svg-document wraps it in an SVG document whose view box is 0 0 1024 1024, grown to\n"
         "hold the whole outline where the glyph reaches past it.\n\n"
         "Example:\n  lumivox-host svg play --fontawesome-folder node_modules/font-awesome/fonts/\n"
         "  lumivox-host svg home --icon-font \"Material Icons\" --font-library lib/ --svg-document",
         RunSvg});
} // namespace
