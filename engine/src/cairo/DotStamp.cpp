/*
 * Blends a tinted, scaled white picture into an image's pixels by hand, without a cairo context.
 * stampWhitePicture turns away draws it cannot do, then finds the target pixels the box touches;
 * for each it samples the picture's alpha through tapAt, scales that by the part of the pixel
 * covered and uses the result as a mask for the tint. Each refusal comes before the first write,
 * so a caller may draw the same thing another way after false.
 */
#include "cairo/DotStamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine {

namespace {

// a * b / 255, rounded, as pixman multiplies 8-bit channels.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

// A colour channel of cairo's solid source: premultiplied in 16 bits, then cut to 8.
inline uint32_t premultiplied(uint8_t channel, double alpha) {
    return static_cast<uint32_t>(channel / 255.0 * alpha * 65535.0 + 0.5) >> 8;
}

// Box edges in 24.8 fixed point, as cairo keeps them.
inline int64_t toFixed(double v) {
    return static_cast<int64_t>(std::llround(v * 256));
}

// A sample's texel and its 8-bit weight towards the next one, from the pixel centre's place in
// the picture, in 16.16 fixed point with bilinear's half-texel shift.
struct Tap {
    int first, second;
    uint32_t weight;
};
// For a place of 2.75, f is 2.25 in 16.16, which gives texels 2 and 3 and a weight of 64 out of
// 256. At 0.25 the shift floors to texel -1, and the clamp makes both taps texel 0.
inline Tap tapAt(double place, int size) {
    const int64_t f = std::llround(place * 65536) - 0x8000;
    const int i = static_cast<int>(f >> 16);
    const uint32_t weight = static_cast<uint32_t>((f >> 9) & 0x7F) << 1;
    return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), weight};
}

}  // namespace

bool stampWhitePicture(cairo_surface_t* target, cairo_surface_t* picture, double ox, double oy,
                       double ow, double oh, const AffineTransform& m, Color4B color,
                       bool additive) {
    // The scales are tested by negated comparisons so that a NaN is turned away too.
    if (m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d > 0) || color.a == 0) return false;
    if (cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
        return false;
    const double left = m.a * ox + m.tx, right = m.a * (ox + ow) + m.tx;
    const double top = m.d * oy + m.ty, bottom = m.d * (oy + oh) + m.ty;
    if (!(right - left <= kLargestStampSide) || !(bottom - top <= kLargestStampSide) ||
        !std::isfinite(left) || !std::isfinite(top))
        return false;
    const int targetW = cairo_image_surface_get_width(target);
    const int targetH = cairo_image_surface_get_height(target);
    const int64_t fx0 = toFixed(left), fx1 = toFixed(right);
    const int64_t fy0 = toFixed(top), fy1 = toFixed(bottom);
    // Rounds outward to whole pixels: a box from 10.3 to 12.6 is 2637 to 3226 in 256ths, so x0 is
    // 10 and x1 is 13, and pixels 10, 11 and 12 are covered by 179, 256 and 154.
    const int x0 = static_cast<int>(std::max<int64_t>(0, fx0 >> 8));
    const int x1 = static_cast<int>(std::min<int64_t>(targetW, (fx1 + 255) >> 8));
    const int y0 = static_cast<int>(std::max<int64_t>(0, fy0 >> 8));
    const int y1 = static_cast<int>(std::min<int64_t>(targetH, (fy1 + 255) >> 8));
    if (x0 >= x1 || y0 >= y1) return true;  // wholly off the target

    const double alpha = color.a / 255.0;
    const uint32_t sa = static_cast<uint32_t>(alpha * 65535.0 + 0.5) >> 8;
    const uint32_t sr = premultiplied(color.r, alpha), sg = premultiplied(color.g, alpha),
                   sb = premultiplied(color.b, alpha);
    const int picW = cairo_image_surface_get_width(picture);
    const int picH = cairo_image_surface_get_height(picture);
    cairo_surface_flush(picture);
    const unsigned char* texels = cairo_image_surface_get_data(picture);
    const int picStride = cairo_image_surface_get_stride(picture);
    // Cairo must finish pending drawing before the pixels are changed directly, and must be told
    // of the change afterwards, which the mark_dirty call at the end does.
    cairo_surface_flush(target);
    unsigned char* pixels = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    if (!texels || !pixels || picW <= 0 || picH <= 0) return false;
    // Alpha alone is enough, since a premultiplied white pixel has the same value in all four
    // channels.
    auto alphaAt = [&](int x, int y) -> uint32_t {
        return reinterpret_cast<const uint32_t*>(texels +
                                                 static_cast<std::ptrdiff_t>(y) * picStride)[x] >>
               24;
    };

    for (int y = y0; y < y1; ++y) {
        const int64_t coverY =
            std::min<int64_t>(fy1, (y + 1) * 256) - std::max<int64_t>(fy0, y * 256);
        if (coverY <= 0) continue;
        // Takes the pixel's centre back into the picture: with a scale of 2 and an offset of 10,
        // row 13 gives (13.5 - 10) / 2 = 1.75.
        const Tap ty = tapAt((y + 0.5 - m.ty) / m.d, picH);
        uint32_t* row =
            reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = x0; x < x1; ++x) {
            const int64_t coverX =
                std::min<int64_t>(fx1, (x + 1) * 256) - std::max<int64_t>(fx0, x * 256);
            if (coverX <= 0) continue;
            const Tap tx = tapAt((x + 0.5 - m.tx) / m.a, picW);
            const uint32_t wx = tx.weight, wy = ty.weight;
            // The four weights add up to 65536, so the shift by 16 gives an average from 0 to 255,
            // and four opaque texels give exactly 255.
            const uint64_t sum = uint64_t(alphaAt(tx.first, ty.first)) * (256 - wx) * (256 - wy) +
                                 uint64_t(alphaAt(tx.second, ty.first)) * wx * (256 - wy) +
                                 uint64_t(alphaAt(tx.first, ty.second)) * (256 - wx) * wy +
                                 uint64_t(alphaAt(tx.second, ty.second)) * wx * wy;
            uint32_t weight = static_cast<uint32_t>(sum >> 16);
            const int64_t cover = coverX * coverY;  // of 65536
            // A corner pixel half covered each way has a cover of 128 * 128 = 16384, which becomes
            // 64 of 255.
            if (cover < 65536)
                weight = mul255(weight, static_cast<uint32_t>((cover * 255 + 32768) >> 16));
            if (weight == 0) continue;
            const uint32_t a = mul255(sa, weight), r = mul255(sr, weight), g = mul255(sg, weight),
                           b = mul255(sb, weight);
            const uint32_t d = row[x];
            uint32_t da = d >> 24, dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            if (additive) {
                da = std::min(255u, da + a), dr = std::min(255u, dr + r);
                dg = std::min(255u, dg + g), db = std::min(255u, db + b);
            } else {
                // With a = 64 over an opaque pixel, keep is 191 and 64 + 191 leaves its alpha at
                // 255.
                const uint32_t keep = 255 - a;
                da = std::min(255u, a + mul255(da, keep)),
                dr = std::min(255u, r + mul255(dr, keep));
                dg = std::min(255u, g + mul255(dg, keep)),
                db = std::min(255u, b + mul255(db, keep));
            }
            row[x] = da << 24 | dr << 16 | dg << 8 | db;
        }
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace engine
