/*
 * Moves rectangles by plain integer arithmetic and picks zoom factors, holding no state between
 * calls. Aligning, distributing and snapping share one approach: a box is reduced to its lines
 * along an axis, and the result is a shift, so sizes never change here. Aligning and distributing
 * return new boxes in the caller's order, while snapping returns only the shift and guides for the
 * caller to apply. The zoom functions stand apart and share one table of levels, whose first entry
 * is the lower limit for both.
 */
#include "host/studio/arrange.h"
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <numeric>

RECT OffsetRect(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

namespace {

// The lines of a box along one axis: its near edge, centre and far edge.
struct Lines {
    int lo, mid, hi;
};
// The centre rounds towards the near edge: 10 to 15 gives 12.
Lines Along(const RECT& r, bool x) {
    const int lo = x ? r.left : r.top, hi = x ? r.right : r.bottom;
    return {lo, lo + (hi - lo) / 2, hi};
}

// The nearest target within threshold of any of the candidates, as the shift
// that lands the candidate on it; the guides are every target the shifted
// candidates then touch.
void SnapAxis(const std::vector<int>& candidates, const std::vector<int>& targets, int threshold, int& shift,
              std::vector<int>& guides) {
    // One past the threshold means nothing found yet, so a target exactly at the threshold still
    // counts. The strict comparison below keeps the first pair on a tie, which makes the order of
    // both lists matter.
    int best = threshold + 1;
    shift = 0;
    for (int c : candidates)
        for (int t : targets)
            if (std::abs(t - c) < best) {
                best = std::abs(t - c);
                shift = t - c;
            }
    if (best > threshold)
        return;
    // A second pass, because the final shift may land several candidates on targets at once. Boxes
    // often share a line, hence the check for duplicates.
    for (int t : targets)
        for (int c : candidates)
            if (c + shift == t && std::find(guides.begin(), guides.end(), t) == guides.end())
                guides.push_back(t);
    std::sort(guides.begin(), guides.end());
}
} // namespace

std::vector<RECT> AlignRects(const std::vector<RECT>& boxes, Alignment how) {
    if (boxes.empty())
        return boxes;
    // Starts from a real box, not from zeros, which would pull the page's origin into the bounds.
    RECT all = boxes.front();
    for (const RECT& r : boxes) {
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    std::vector<RECT> out;
    for (const RECT& r : boxes) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        switch (how) {
        case Alignment::Left:
            out.push_back(OffsetRect(r, all.left - r.left, 0));
            break;
        case Alignment::Right:
            out.push_back(OffsetRect(r, all.right - r.right, 0));
            break;
        case Alignment::Centre:
            out.push_back(OffsetRect(r, all.left + (all.right - all.left - w) / 2 - r.left, 0));
            break;
        case Alignment::Top:
            out.push_back(OffsetRect(r, 0, all.top - r.top));
            break;
        case Alignment::Bottom:
            out.push_back(OffsetRect(r, 0, all.bottom - r.bottom));
            break;
        case Alignment::Middle:
            out.push_back(OffsetRect(r, 0, all.top + (all.bottom - all.top - h) / 2 - r.top));
            break;
        }
    }
    return out;
}

std::vector<RECT> DistributeRects(const std::vector<RECT>& boxes, Axis axis) {
    if (boxes.size() < 3)
        return boxes;
    const bool x = axis == Axis::Horizontal;
    // Sorts indices, not boxes, so each result can be written back to its box's own place.
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    // By near edge, then by the original order, so that equal boxes keep theirs.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Along(boxes[a], x).lo < Along(boxes[b], x).lo; });
    const Lines first = Along(boxes[order.front()], x), last = Along(boxes[order.back()], x);
    long sizes = 0;
    for (const RECT& r : boxes)
        sizes += Along(r, x).hi - Along(r, x).lo;
    // Boxes at 0-10, 15-25, 30-40 and 61-71 leave 71 - 0 - 40 = 31 for three gaps: 10 each and 1
    // extra, so the middle two land at 21 and 41.
    const long room = long(last.hi) - first.lo - sizes;
    const long gaps = long(boxes.size()) - 1;
    // Floor division, so that overlapping boxes (a negative room) split evenly too.
    const long gap = room >= 0 ? room / gaps : -((-room + gaps - 1) / gaps);
    // Never negative, thanks to the floor: a room of -5 over two gaps gives -3 and 1 extra, hence
    // gaps of -2 and -3.
    long extra = room - gap * gaps;
    std::vector<RECT> out = boxes;
    long at = first.hi;
    for (size_t i = 1; i + 1 < order.size(); ++i) {
        at += gap + (extra > 0 ? 1 : 0);
        if (extra > 0)
            --extra;
        const RECT& r = boxes[order[i]];
        const int shift = int(at) - Along(r, x).lo;
        out[order[i]] = x ? OffsetRect(r, shift, 0) : OffsetRect(r, 0, shift);
        at += Along(r, x).hi - Along(r, x).lo;
    }
    return out;
}

Snap SnapRect(const RECT& box, const std::vector<RECT>& others, int pageWidth, int threshold, bool resize) {
    Snap s;
    // Page lines come first, so they win a candidate's tie against another box. Vertically the
    // page offers only its top.
    std::vector<int> xs = {0, pageWidth / 2, pageWidth}, ys = {0};
    for (const RECT& o : others) {
        const Lines h = Along(o, true), v = Along(o, false);
        xs.insert(xs.end(), {h.lo, h.mid, h.hi});
        ys.insert(ys.end(), {v.lo, v.mid, v.hi});
    }
    const Lines h = Along(box, true), v = Along(box, false);
    const std::vector<int> cx = resize ? std::vector<int>{h.hi} : std::vector<int>{h.lo, h.mid, h.hi};
    const std::vector<int> cy = resize ? std::vector<int>{v.hi} : std::vector<int>{v.lo, v.mid, v.hi};
    SnapAxis(cx, xs, threshold, s.dx, s.xGuides);
    SnapAxis(cy, ys, threshold, s.dy, s.yGuides);
    return s;
}

namespace {
// Must stay ascending: the scans below stop at the first level past the zoom, and the ends serve
// as limits.
constexpr double kZoomLevels[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 0.9, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
}

double ZoomStep(double zoom, int steps) {
    // Keeps a rounded zoom from stepping onto its own level: 0.333333 goes up to 0.5, not to 1/3.
    constexpr double kNear = 1e-6;
    constexpr size_t n = std::size(kZoomLevels);
    double z = std::clamp(zoom, kZoomLevels[0], kZoomLevels[n - 1]);
    for (; steps > 0; --steps) {
        size_t i = 0;
        while (i < n - 1 && kZoomLevels[i] <= z + kNear)
            ++i;
        z = std::max(z, kZoomLevels[i]);
    }
    for (; steps < 0; ++steps) {
        size_t i = n - 1;
        while (i > 0 && kZoomLevels[i] >= z - kNear)
            --i;
        z = std::min(z, kZoomLevels[i]);
    }
    return z;
}

double FitZoom(int width, int pageWidth, int margin) {
    if (pageWidth <= 0)
        return 1.0;
    // A canvas of 1000 with margins of 20 shows a page of 1200 at 960 / 1200 = 0.8. A canvas
    // narrower than its margins goes negative and is clamped to the first level.
    const double fit = double(width - 2 * margin) / pageWidth;
    return std::clamp(fit, kZoomLevels[0], 1.0);
}
