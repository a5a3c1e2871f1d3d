/*
 * Finds a large box of fully transparent pixels around a picture's centre. clearHole answers for a
 * texture and stores the box beside its pixels, so the scan in findHole runs once for them. The
 * box is in picture pixels with exclusive ends, and all zeros when none is big enough.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CairoTexture.h"

namespace engine {

namespace {

// The widest rectangle of clear pixels through the picture's centre that grows a row at a time
// towards the side whose next row keeps it wider: each row's clear run around the centre column
// narrows the rectangle to the runs it spans.
void findHole(const unsigned char* data, int w, int h, int stride, int hole[4]) {
    hole[0] = hole[1] = hole[2] = hole[3] = 0;
    if (!data || w < 4 || h < 4) return;
    const int cx = w / 2, cy = h / 2;
    auto clear = [&](int x, int y) {
        return (reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] >>
                24) == 0;
    };
    std::vector<int> left(h), right(h);
    for (int y = 0; y < h; ++y) {
        if (!clear(cx, y)) {
            // An empty run makes the width towards this row come out as 0, so the rectangle cannot
            // grow across it.
            left[y] = right[y] = cx;
            continue;
        }
        int l = cx, r = cx + 1;
        while (l > 0 && clear(l - 1, y)) --l;
        while (r < w && clear(r, y)) ++r;
        left[y] = l, right[y] = r;
    }
    if (right[cy] <= left[cy]) return;
    int top = cy, bottom = cy + 1, l = left[cy], r = right[cy];
    long best = static_cast<long>(r - l);
    int bestBox[4] = {l, top, r, bottom};
    while (top > 0 || bottom < h) {
        const int upW = top > 0 ? std::min(r, right[top - 1]) - std::max(l, left[top - 1]) : -1;
        const int downW = bottom < h ? std::min(r, right[bottom]) - std::max(l, left[bottom]) : -1;
        if (upW <= 0 && downW <= 0) break;
        const int y = upW >= downW ? --top : bottom++;
        l = std::max(l, left[y]), r = std::min(r, right[y]);
        const long area = static_cast<long>(r - l) * (bottom - top);
        // A narrower row can shrink the area before later rows win it back: 10 by 3 is 30, 6 by 4
        // only 24, 6 by 6 is 36. So growth goes on and the best box is kept apart.
        if (area > best) {
            best = area;
            bestBox[0] = l, bestBox[1] = top, bestBox[2] = r, bestBox[3] = bottom;
        }
    }
    // In a 100 by 100 picture a box needs at least 2500 pixels to count.
    if (best * 4 < static_cast<long>(w) * h) return;
    std::copy(bestBox, bestBox + 4, hole);
}

}  // namespace

bool clearHole(const Texture& texture, int& x0, int& y0, int& x1, int& y1) {
    Texture::Pixels& px = texture.pixels();
    if (px.version != 0) return false;
    if (!px.holeChecked) {
        cairo_surface_t* surface = px.ready();
        cairo_surface_flush(surface);
        findHole(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                 cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                 px.hole);
        px.holeChecked = true;
    }
    // This may be the empty box, so a true result does not mean there is a hole.
    x0 = px.hole[0], y0 = px.hole[1], x1 = px.hole[2], y1 = px.hole[3];
    return true;
}

}  // namespace engine
