/*
 * Draws the box with cairo straight into a new texture's surface: one path, filled and then
 * stroked in a darker shade.
 */
#include "cairo/RoundedBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CairoTexture.h"

namespace engine {

namespace {
constexpr int kMaxBoxSide = 2048;
}

Texture* makeRoundedBox(float width, float height, Color4B color) {
    const int w = std::clamp(static_cast<int>(std::ceil(width)), 1, kMaxBoxSide);
    const int h = std::clamp(static_cast<int>(std::ceil(height)), 1, kMaxBoxSide);
    Texture* box = Texture::create(w, h);
    cairo_surface_t* surface = cairoSurface(*box);
    cairo_t* cr = cairo_create(surface);
    // Two pixels wide, thinner once a side is under 8: a side of 4 gives 1.
    const double line = std::min({2.0, w / 4.0, h / 4.0});
    // A 100 x 50 box gets 10 - 1 = 9, so the outline's outer edge curves at 10.
    const double r = std::max(0.0, std::min(w, h) * 0.2 - line / 2);
    // Inset by half the line, or the stroke's outer half would be cut off at the texture's edge.
    const double x0 = line / 2, y0 = line / 2, x1 = w - line / 2, y1 = h - line / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x0 + r, y0 + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    const double a = color.a / 255.0;
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, a);
    cairo_fill_preserve(cr);
    // Dividing by 400 instead of 255 leaves about 64% of the brightness.
    cairo_set_source_rgba(cr, color.r / 400.0, color.g / 400.0, color.b / 400.0, a);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    markTextureChanged(*box);
    return box;
}

}  // namespace engine
