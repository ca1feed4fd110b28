// render: the element's design-time picture as a PNG, and with --trace the
// drawing calls it makes, one JSON object per line, in drawing order.
#include "host/session.h"
#include "platform/gdi/surfaces.h"
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {
// Draws the element onto up to two surfaces: a recording one whose calls become JSON lines, and an
// image one that is written as a PNG. RunRender checks size, resolution, rectangle and background
// before it prepares the element, then calls Draw once for each surface with the same rectangle.
// The parsing and formatting helpers share no state, and Surface releases a device context at the
// end of its block, also when an exception leaves it.
OptionRegistration optDpi({"--dpi", "N", "render: the surface's resolution in dots per inch (default 96)"});
OptionRegistration
    optRect({"--rect", "L,T,R,B",
             "render: the rectangle passed to Draw (default 0,0,W,H; may be inverted or offset)"});
OptionRegistration optTrace({"--trace", nullptr,
                             "render: print the drawing calls as JSON lines on standard output"});
OptionRegistration
    optBackground({"--background", "#RRGGBB",
                   "render: the canvas colour around the element, or \"none\" (default #FFFFFF)"});

// Large enough for any canvas, small enough that a typo cannot ask for gigabytes.
constexpr int kMaxSide = 16384;

// Reads one decimal integer at pos and moves pos just past it, so that callers can test the
// separator that follows. On failure pos and out stay unchanged. Leading blanks and a sign are
// accepted because stol accepts them.
bool ParseInt(const std::string& s, size_t& pos, int& out) {
    size_t used = 0;
    try {
        long v = std::stol(s.substr(pos), &used, 10);
        // long can be wider than int, so a value such as 3000000000 may pass stol and has to be
        // stopped before the cast.
        if (used == 0 || v < INT32_MIN || v > INT32_MAX)
            return false;
        out = int(v);
    } catch (const std::exception&) {
        // stol throws when there are no digits or the value does not fit a long, and substr throws
        // when pos is beyond the end; all of these count as a failed parse.
        return false;
    }
    pos += used;
    return true;
}

void ParseSize(const std::string& text, int& w, int& h) {
    size_t pos = 0;
    // For "1000x200" the first read leaves pos at 4, on the 'x'; the increment steps over it and
    // the second read ends at 8, the length of the text. The short-circuit order matters, as
    // text[pos] is read only after pos is known to be inside the text.
    if (!ParseInt(text, pos, w) || pos >= text.size() || (text[pos] != 'x' && text[pos] != 'X') ||
        !ParseInt(text, ++pos, h) || pos != text.size())
        throw UsageError("render needs a size WxH, e.g. 1000x200 (got \"" + text + "\")");
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw UsageError("render: width and height must be 1 to " + std::to_string(kMaxSide));
}

RECT ParseRect(const std::string& text) {
    int v[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // From the second number on, a comma must come first, and pos++ consumes it. The order of
        // the four values is kept as typed, so 600,400,0,0 yields an inverted rectangle and is not
        // refused.
        if ((i > 0 && (pos >= text.size() || text[pos++] != ',')) || !ParseInt(text, pos, v[i]))
            throw UsageError("--rect needs four integers L,T,R,B (got \"" + text + "\")");
    }
    // Catches text after the fourth number, such as a fifth value.
    if (pos != text.size())
        throw UsageError("--rect needs four integers L,T,R,B (got \"" + text + "\")");
    return RECT{v[0], v[1], v[2], v[3]};
}

std::string Hex(COLORREF c) {
    // Exactly enough for '#', six hex digits and the terminator.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// Accepts only '#' and six hex digits in either case, and leaves out alone on failure. The digits
// build up one number with red on top: "#FF8000" gives 0xFF8000, which is split into 255, 128 and
// 0. RGB then packs them in COLORREF order, where red is the lowest byte.
bool ParseColor(const std::string& text, COLORREF& out) {
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            return false;
        v = v * 16 + unsigned(d);
    }
    out = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

std::string Face(const LOGFONTW& f) {
    std::u16string face;
    // The length limit guards against a name that fills the array and has no terminator.
    for (int i = 0; i < LF_FACESIZE && f.lfFaceName[i]; ++i)
        face += f.lfFaceName[i];
    return Narrow(CString(face));
}

// The ordered JSON type keeps keys in insertion order, so the order of the assignments here is the
// order in the output. Text calls return early with their own set of keys and never carry fill,
// edge or corner.
nlohmann::ordered_json CallToJson(const LvxRecordedCall& c) {
    nlohmann::ordered_json j;
    j["op"] = LvxRecordedOpName(c.op);
    j["rect"] = {c.rect.left, c.rect.top, c.rect.right, c.rect.bottom};
    if (c.op == LvxRecordedCall::kText) {
        j["text"] = Narrow(CString(c.text));
        j["face"] = Face(c.font);
        j["height"] = c.font.lfHeight;
        j["weight"] = c.font.lfWeight;
        j["color"] = Hex(c.textColor);
        j["format"] = c.format;
        return j;
    }
    // CLR_INVALID marks a colour that is not there; the key is then left out instead of printing a
    // false colour.
    if (c.fill != CLR_INVALID)
        j["fill"] = Hex(c.fill);
    if (c.edge != CLR_INVALID && c.op != LvxRecordedCall::kFillRect)
        j["edge"] = Hex(c.edge);
    if (c.op == LvxRecordedCall::kRoundRect)
        j["corner"] = {c.corner.cx, c.corner.cy};
    return j;
}

// Owns a surface for the length of one command.
struct Surface {
    explicit Surface(HDC h) : dc(h) {}
    ~Surface() { LvxDeleteDC(dc); }
    // A copy would hold the same handle, and the two destructors would delete it twice.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    HDC dc;
};

int RunRender(HostContext& ctx) {
    const Options& o = ctx.options;
    const bool trace = o.Has("--trace");
    // One argument is enough only with --trace; without it the PNG name is required, as there
    // would be nothing to produce.
    if (o.args.empty() || o.args.size() > 2 || (o.args.size() == 1 && !trace))
        throw UsageError("render needs WxH and OUT.png (OUT.png may be left out with --trace)");
    int w = 0, h = 0;
    ParseSize(o.args[0], w, h);
    const int dpi = o.GetInt("--dpi", 96);
    if (dpi < 1 || dpi > 2400)
        throw UsageError("--dpi must be 1 to 2400");
    const RECT rect = o.Has("--rect") ? ParseRect(o.Get("--rect")) : RECT{0, 0, w, h};
    const std::string background = o.Get("--background", "#FFFFFF");
    COLORREF canvas = 0;
    const bool paintCanvas = background != "none";
    if (paintCanvas && !ParseColor(background, canvas))
        throw UsageError("--background needs #RRGGBB or none (got \"" + background + "\")");

    auto e = PrepareElement(ctx);
    if (trace) {
        Surface rec(LvxCreateRecordingDC(dpi));
        e->Draw(rec.dc, &rect);
        // The calls are read while rec still exists, because its destructor deletes the device
        // context they are fetched from. The replace handler makes dump substitute invalid UTF-8,
        // where the default would throw in the middle of the listing.
        for (const LvxRecordedCall& c : *LvxRecordedCalls(rec.dc))
            std::printf("%s\n",
                        CallToJson(c).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        // Pushes the trace out before the image step, which can still fail with an exception.
        std::fflush(stdout);
    }
    if (o.args.size() == 2) {
        const std::string& out = o.args[1];
        Surface image(LvxCreateImageDC(w, h, dpi));
        if (!image.dc)
            throw HostError("render: cannot make a " + std::to_string(w) + " x " + std::to_string(h) +
                            " image");
        if (paintCanvas) {
            // The canvas covers the whole image and not the Draw rectangle, so the area around an
            // offset or smaller element gets the colour too.
            const RECT all{0, 0, w, h};
            HBRUSH brush = CreateSolidBrush(canvas);
            FillRect(image.dc, &all, brush);
            DeleteObject(brush);
        }
        e->Draw(image.dc, &rect);
        if (!LvxWritePng(image.dc, out))
            throw HostError("render: cannot write " + out);
    }
    return 0;
}

CommandRegistration
    render({"render", "render WxH [OUT.png]",
            "draw the element's design-time picture into a PNG (--trace: list the calls)",
            "Creates an element (with --record and --breakpoint applied) and calls Draw on a\n"
            "W x H image, which is written to OUT.png. --rect gives the rectangle passed to\n"
            "Draw (default 0,0,W,H), --dpi the surface's resolution, --background the canvas\n"
            "colour around the element. --trace prints every drawing call as one JSON object\n"
            "per line (op, rect, fill, edge, corner; for text: text, face, height, weight,\n"
            "color, format); OUT.png may then be left out.\n\n"
            "Examples:\n  lumivox-host render 1000x200 player.png\n"
            "  lumivox-host render 600x400 --trace --rect 600,400,0,0",
            RunRender});
} // namespace
