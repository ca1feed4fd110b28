// The geometry of arranging boxes on the canvas: align and distribute a
// selection, and snap a moved or resized box to the page and to the other
// boxes. Plain rectangles in page coordinates, so that the rules are tested
// without a window.
#pragma once
#include "platform/core/types.h"
#include <vector>

// The rectangle moved by dx, dy.
RECT OffsetRect(RECT r, int dx, int dy);

enum class Alignment { Left, Centre, Right, Top, Middle, Bottom };
enum class Axis { Horizontal, Vertical };

// Each box moved (never resized) so that its chosen edge or centre lines up
// with that of the selection's bounding box; centres round down.
std::vector<RECT> AlignRects(const std::vector<RECT>& boxes, Alignment how);
// The boxes between the first and the last (in order along the axis) moved
// so that the gaps between neighbours are equal; the outer two stay. The
// remainder of an uneven split goes to the first gaps. Fewer than three
// boxes are returned as they are.
std::vector<RECT> DistributeRects(const std::vector<RECT>& boxes, Axis axis);

// What snapping found for a box being dragged: how far to shift it and the
// lines it now shares with the page or another box (drawn as guides).
struct Snap {
    int dx = 0, dy = 0;
    std::vector<int> xGuides, yGuides; // page coordinates of the lines
};
// Snaps box (already moved by the pointer) to the page's left, centre and
// right and to the others' edges and centres, within threshold pixels on
// each axis separately; the nearest line wins, the earlier on a tie. A
// resize moves only the right and bottom edges, so only they snap.
Snap SnapRect(const RECT& box, const std::vector<RECT>& others, int pageWidth, int threshold, bool resize);

// The canvas's zoom levels: steps from the current zoom to the next level up
// (positive) or down, within the first and last level; a zoom between
// levels goes to the nearest one in that direction.
double ZoomStep(double zoom, int steps);
// The zoom at which a page of pageWidth fits into width pixels of canvas
// beside margins of margin each: never above 1, never below the first level.
double FitZoom(int width, int pageWidth, int margin);
