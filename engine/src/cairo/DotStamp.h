// Small white-only pictures (particle dots, glows) drawn upright straight into the target's
// pixels. Through cairo every such draw builds a clip mask for its unaligned box, about 15 us
// for a dot of a few pixels, and a trimmer's stroke draws a thousand of them a frame. Here the
// picture is resampled as pixman does (bilinear, 7-bit weights, edges repeated outward), its box
// edges cover their pixels by area, and the tint is blended over or added in 8-bit arithmetic:
// the pixels come out at most a level or two off cairo's, as FrameShortcutsTest checks.
#pragma once

#include <cairo.h>

#include "engine/Types.h"

namespace engine {

// The largest box, in target pixels on a side, drawn here; larger pictures go through cairo,
// whose per-draw cost is small beside their pixels'.
constexpr double kLargestStampSide = 64;

// Draws `picture` (ARGB32, every pixel white at some alpha) over its box `ox, oy, ow, oh` (its
// pixels, y down) through `toPixels` (upright: b and c zero, a and d positive) into `target`
// (ARGB32) in `color` (straight, alpha as the draw's opacity), blended over or, when `additive`,
// added. False, with nothing drawn, when the draw is not of that kind.
bool stampWhitePicture(cairo_surface_t* target, cairo_surface_t* picture, double ox, double oy,
                       double ow, double oh, const AffineTransform& toPixels, Color4B color,
                       bool additive);

}  // namespace engine
