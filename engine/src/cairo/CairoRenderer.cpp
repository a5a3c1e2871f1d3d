#include "cairo/CairoRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "CairoTexture.h"
#include "cairo/DotStamp.h"

namespace engine {

namespace {

// How a blend function composites, as a cairo operator; false when it leaves the target as it is.
bool operatorFor(BlendFunc blend, cairo_operator_t* op) {
    const int s = blend.src, d = blend.dst;
    if (s == kBlendZero && d == kBlendOne) return false;
    if (s == kBlendZero && d == kBlendOneMinusSrcAlpha)
        *op = CAIRO_OPERATOR_DEST_OUT;
    else if (s == kBlendZero && d == kBlendSrcAlpha)
        *op = CAIRO_OPERATOR_DEST_IN;
    else if (s == kBlendZero && d == kBlendSrcColor)
        *op = CAIRO_OPERATOR_MULTIPLY;
    else if (s == kBlendOne && d == kBlendZero)
        *op = CAIRO_OPERATOR_SOURCE;
    else if (s == kBlendOne && d == kBlendOneMinusSrcColor)
        *op = CAIRO_OPERATOR_SCREEN;
    else if (s == kBlendOneMinusDstAlpha && d == kBlendOne)
        *op = CAIRO_OPERATOR_DEST_OVER;
    else if (d == kBlendOne)
        *op = CAIRO_OPERATOR_ADD;
    // Pictures are premultiplied, so SRC_ALPHA / ONE_MINUS_SRC_ALPHA is plain OVER as well.
    else
        *op = CAIRO_OPERATOR_OVER;
    return true;
}

// Operators that change the target outside the drawn shape unless clipped to it.
bool isUnbounded(cairo_operator_t op) {
    return op == CAIRO_OPERATOR_SOURCE || op == CAIRO_OPERATOR_DEST_IN || op == CAIRO_OPERATOR_IN ||
           op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_ATOP;
}

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

bool isUsable(const AffineTransform& t) {
    double det = t.a * t.d - t.b * t.c;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(t.tx) &&
           std::isfinite(t.ty);
}

// Texture pixels (y down) to the node space of `source` drawn at the origin (y up).
AffineTransform texturePixelsToNode(const Rect& source, int textureHeight) {
    return {1, 0, 0, -1, -source.origin.x, textureHeight - source.origin.y};
}

std::atomic<bool> gShortcuts{true};
std::atomic<uint64_t> gTurnedUses{0};
std::atomic<bool> gTurnedBoxes{true};

// Angles are kept to a twentieth of a degree and scales to a hundred-thousandth: a 500-pixel
// picture's far edge then moves by at most a fifth of a pixel.
constexpr double kAngleStep = M_PI / 3600;
// Positions are kept to a sixteenth of a pixel: edges move by at most a thirty-second.
constexpr int kPhaseSteps = 16;
constexpr double kScaleSteps = 100000;
constexpr size_t kTurnedCopiesPerTexture = 8;
// All copies together stay below this (five full-screen pictures), so that they fit the
// game's memory beside the scenes' own pictures; past it, pictures are turned directly.
constexpr size_t kTurnedBytesAtMost = 16u << 20;
constexpr double kMaxTurnedPixels = 2048.0 * 2048.0;

}  // namespace

void CairoRenderer::setShortcuts(bool on) {
    gShortcuts = on;
}

bool CairoRenderer::shortcuts() {
    return gShortcuts;
}

void CairoRenderer::setTurnedVisibleBoxes(bool on) {
    gTurnedBoxes = on;
}

bool frameShortcuts() {
    return gShortcuts;
}

// A turned (rotated, maybe scaled or mirrored, never skewed) picture is rendered once into an
// upright copy, its angle rounded to a twentieth of a degree and its position's fraction to a
// sixteenth of a pixel, and then copied at a whole pixel: no resampling while it holds still. A way
// of drawing is copied only when it comes a second time, so a picture that turns every frame costs
// nothing extra.
bool CairoRenderer::drawTurnedCopy(Texture& texture, cairo_surface_t* pixels, const Rect& source,
                                   const AffineTransform& toPixels, Color3B tint,
                                   cairo_operator_t op, uint8_t alpha) {
    const double a = toPixels.a, b = toPixels.b, c = toPixels.c, d = toPixels.d;
    const double sx = std::hypot(a, b), sy = std::hypot(c, d);
    if (sx < 1e-6 || sy < 1e-6 || std::fabs(a * c + b * d) > 1e-6 * sx * sy) return false;
    const double sy2 = a * d - b * c > 0 ? sy : -sy;
    Texture::Pixels& px = texture.pixels();
    Texture::Pixels::TurnedKey key;
    key.version = px.version;
    key.tint = tint;
    key.source = source;
    key.angle = static_cast<int>(std::lround(std::atan2(b, a) / kAngleStep));
    key.sx = static_cast<int32_t>(std::lround(sx * kScaleSteps));
    key.sy = static_cast<int32_t>(std::lround(sy2 * kScaleSteps));
    double wholeX = std::floor(toPixels.tx), wholeY = std::floor(toPixels.ty);
    int fx = static_cast<int>(std::lround((toPixels.tx - wholeX) * kPhaseSteps));
    int fy = static_cast<int>(std::lround((toPixels.ty - wholeY) * kPhaseSteps));
    if (fx == kPhaseSteps) wholeX += 1, fx = 0;
    if (fy == kPhaseSteps) wholeY += 1, fy = 0;
    key.fx = static_cast<int8_t>(fx);
    key.fy = static_cast<int8_t>(fy);

    auto found = std::find_if(px.turned.begin(), px.turned.end(),
                              [&](const Texture::Pixels::Turned& t) { return t.key == key; });
    if (found == px.turned.end()) {
        // Copies of the picture as it was before a change are of no more use.
        for (auto& t : px.turned)
            if (t.key.version != px.version) releaseTurnedCopy(t);
        std::erase_if(px.turned, [&](const auto& t) { return t.key.version != px.version; });
        // First sight: remember the way, draw directly.
        if (px.turned.size() >= kTurnedCopiesPerTexture) {
            auto oldest = std::min_element(
                px.turned.begin(), px.turned.end(),
                [](const auto& x, const auto& y) { return x.lastUse < y.lastUse; });
            releaseTurnedCopy(*oldest);
            px.turned.erase(oldest);
        }
        px.turned.push_back({key, nullptr, 0, 0, ++gTurnedUses});
        return false;
    }
    found->lastUse = ++gTurnedUses;
    if (!found->surface) {
        // The picture's matrix with the rounded angle and scale, placed at the rounded fraction.
        const double angle = key.angle * kAngleStep;
        const double qx = double(key.sx) / kScaleSteps, qy = double(key.sy) / kScaleSteps;
        const double cs = std::cos(angle), sn = std::sin(angle);
        AffineTransform turned{qx * cs,
                               qx * sn,
                               -qy * sn,
                               qy * cs,
                               double(fx) / kPhaseSteps,
                               double(fy) / kPhaseSteps};
        const int texH = texture.getPixelsHigh();
        const Rect outline(source.origin.x, texH - source.origin.y - source.size.height,
                           source.size.width, source.size.height);
        const Rect bounds = turned.applyToRect(outline);
        const int x0 = static_cast<int>(std::floor(bounds.getMinX())) - 1;
        const int y0 = static_cast<int>(std::floor(bounds.getMinY())) - 1;
        const int w = static_cast<int>(std::ceil(bounds.getMaxX())) + 1 - x0;
        const int h = static_cast<int>(std::ceil(bounds.getMaxY())) + 1 - y0;
        if (w <= 0 || h <= 0 || static_cast<double>(w) * h > kMaxTurnedPixels ||
            turnedCopyBytes() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4 >
                kTurnedBytesAtMost)
            return false;
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(copy);
        cairo_translate(cr, -x0, -y0);
        cairo_matrix_t m = toCairo(turned);
        cairo_transform(cr, &m);
        cairo_pattern_t* picture = cairo_pattern_create_for_surface(pixels);
        cairo_pattern_set_filter(picture, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(picture, CAIRO_EXTEND_NONE);
        cairo_set_source(cr, picture);
        // As the direct draw: a whole picture is bounded by its own transparent border, a part
        // of one by its outline.
        const bool whole = source.origin.x <= 0 && source.origin.y <= 0 &&
                           source.size.width >= texture.getPixelsWide() &&
                           source.size.height >= texH;
        if (whole) {
            cairo_paint(cr);
        } else {
            cairo_rectangle(cr, outline.origin.x, outline.origin.y, outline.size.width,
                            outline.size.height);
            cairo_fill(cr);
        }
        cairo_pattern_destroy(picture);
        cairo_destroy(cr);
        cairo_surface_flush(copy);
        found->surface = copy;
        turnedCopyBytes() +=
            static_cast<size_t>(cairo_image_surface_get_stride(copy)) * static_cast<size_t>(h);
        found->x = x0;
        found->y = y0;
    }
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_operator(cr_, op);
    cairo_set_source_surface(cr_, found->surface, wholeX + found->x, wholeY + found->y);
    cairo_paint_with_alpha(cr_, alpha / 255.0);
    cairo_restore(cr_);
    return true;
}

namespace {

// The whole pixels `r` touches, or those wholly inside it.
Rect pixelsTouched(const Rect& r) {
    const double x0 = std::floor(r.getMinX()), y0 = std::floor(r.getMinY());
    return Rect(x0, y0, std::ceil(r.getMaxX()) - x0, std::ceil(r.getMaxY()) - y0);
}
Rect pixelsInside(const Rect& r) {
    const double x0 = std::ceil(r.getMinX()), y0 = std::ceil(r.getMinY());
    const double x1 = std::floor(r.getMaxX()), y1 = std::floor(r.getMaxY());
    return Rect(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

}  // namespace

void CairoRenderer::clipToRing(const Rect& outer, const Rect& inner) {
    const double ox0 = outer.getMinX(), oy0 = outer.getMinY();
    const double ox1 = outer.getMaxX(), oy1 = outer.getMaxY();
    const double ix0 = std::clamp<double>(inner.getMinX(), ox0, ox1);
    const double ix1 = std::clamp<double>(inner.getMaxX(), ix0, ox1);
    const double iy0 = std::clamp<double>(inner.getMinY(), oy0, oy1);
    const double iy1 = std::clamp<double>(inner.getMaxY(), iy0, oy1);
    if (inner.size.width <= 0 || inner.size.height <= 0) {
        cairo_rectangle(cr_, ox0, oy0, ox1 - ox0, oy1 - oy0);
    } else {
        cairo_rectangle(cr_, ox0, oy0, ox1 - ox0, iy0 - oy0);  // above
        cairo_rectangle(cr_, ox0, iy1, ox1 - ox0, oy1 - iy1);  // below
        cairo_rectangle(cr_, ox0, iy0, ix0 - ox0, iy1 - iy0);  // left
        cairo_rectangle(cr_, ix1, iy0, ox1 - ix1, iy1 - iy0);  // right
    }
    cairo_clip(cr_);
}

// Outside the odd box's reach (a texel past it, as bilinear reads one further) every sample is
// the frame's colour, so a box of it gives the same pixels; inside the clear square (a texel
// short of it) every sample is clear and draws nothing. Only the ring between is resampled. The
// clips are whole pixels, so no pixel is drawn twice; the ring's samples start from its own
// edges, which may round them a level or two differently from a draw of the whole picture.
bool CairoRenderer::drawFramed(Texture& texture, cairo_surface_t* pixels,
                               const AffineTransform& toPixels) {
    // Mirrored, pixman steps the ring's samples the other way and rounds them further apart.
    if (toPixels.a <= 0 || toPixels.d <= 0) return false;
    FramedBox frame;
    if (!framedBox(texture, frame)) return false;
    const Rect odd(frame.x0 - 1, frame.y0 - 1, frame.x1 - frame.x0 + 2, frame.y1 - frame.y0 + 2);
    const Rect ring = pixelsTouched(toPixels.applyToRect(odd));
    Rect hole;
    if (frame.clearX1 - frame.clearX0 > 2 && frame.clearY1 - frame.clearY0 > 2) {
        const Rect clear(frame.clearX0 + 1, frame.clearY0 + 1, frame.clearX1 - frame.clearX0 - 2,
                         frame.clearY1 - frame.clearY0 - 2);
        hole = pixelsInside(toPixels.applyToRect(clear));
    }
    const Size px = target_->getContentSize();
    const double x0 = std::min<double>(0, ring.getMinX()) - 1;
    const double y0 = std::min<double>(0, ring.getMinY()) - 1;
    const double x1 = std::max<double>(px.width, ring.getMaxX()) + 1;
    const double y1 = std::max<double>(px.height, ring.getMaxY()) + 1;
    const Rect everywhere(x0, y0, x1 - x0, y1 - y0);
    const int texW = texture.getPixelsWide(), texH = texture.getPixelsHigh();
    cairo_matrix_t m = toCairo(toPixels);

    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    clipToRing(everywhere, ring);
    cairo_set_matrix(cr_, &m);
    setSolidSource(frame.argb);
    cairo_rectangle(cr_, 0, 0, texW, texH);
    cairo_fill(cr_);
    cairo_restore(cr_);

    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    clipToRing(ring, hole);
    cairo_set_matrix(cr_, &m);
    cairo_pattern_t* picture = cairo_pattern_create_for_surface(pixels);
    cairo_pattern_set_filter(picture, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(picture, CAIRO_EXTEND_PAD);
    cairo_set_source(cr_, picture);
    cairo_rectangle(cr_, 0, 0, texW, texH);
    cairo_fill(cr_);
    cairo_pattern_destroy(picture);
    cairo_restore(cr_);
    return true;
}

// A small upright white-only picture (a particle dot) is stamped straight into the target's
// pixels, without cairo's per-draw clip mask; not inside a pushed clip, which the stamp ignores.
bool CairoRenderer::drawStamped(Texture& texture, const Rect& source,
                                const AffineTransform& toPixels, Color4B color,
                                cairo_operator_t op) {
    if (!stampsDots_ || clipDepth_ > 0 || (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_ADD))
        return false;
    if (std::fabs(toPixels.a) * source.size.width > kLargestStampSide ||
        std::fabs(toPixels.d) * source.size.height > kLargestStampSide || !isWhiteOnly(texture))
        return false;
    const double oy = texture.getPixelsHigh() - source.origin.y - source.size.height;
    return stampWhitePicture(cairoSurface(*target_), cairoSurface(texture), source.origin.x, oy,
                             source.size.width, source.size.height, toPixels, color,
                             op == CAIRO_OPERATOR_ADD);
}

// An upright unscaled picture with a large clear middle (a full-screen frame overlay) leaves the
// pixels over that middle as they are, so they are clipped out: every pixel left out samples only
// clear ones (a texel short of the hole's edge, as bilinear reaches one further), and the clip is
// whole pixels, which an unscaled picture's sample points do not depend on.
void CairoRenderer::clipOutClearHole(Texture& texture, const AffineTransform& toPixels) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!clearHole(texture, x0, y0, x1, y1) || x1 - x0 <= 2 || y1 - y0 <= 2) return;
    const Rect hole =
        pixelsInside(toPixels.applyToRect(Rect(x0 + 1, y0 + 1, x1 - x0 - 2, y1 - y0 - 2)));
    if (hole.size.width <= 0 || hole.size.height <= 0) return;
    const Size px = target_->getContentSize();
    const double left = std::min<double>(0, hole.getMinX()) - 1;
    const double top = std::min<double>(0, hole.getMinY()) - 1;
    const double right = std::max<double>(px.width, hole.getMaxX()) + 1;
    const double bottom = std::max<double>(px.height, hole.getMaxY()) + 1;
    cairo_identity_matrix(cr_);
    clipToRing(Rect(left, top, right - left, bottom - top), hole);
}

namespace {

// A device coordinate as cairo keeps a path's points: in 256ths of a pixel, rounded to the
// nearest (ties to even, as cairo's own conversion does).
constexpr double kFixedOne = 256;
int64_t toFixed(double v) {
    return static_cast<int64_t>(std::nearbyint(v * kFixedOne));
}
int64_t floorPixel(int64_t fixed) {
    return fixed >> 8;  // an arithmetic shift floors
}
int64_t ceilPixel(int64_t fixed) {
    return (fixed + 255) >> 8;
}

}  // namespace

// An erase by an opaque colour leaves a fully covered pixel at exactly 0, and erasing a pixel
// that is 0 changes nothing. The box is taken with cairo's own corners (its path keeps them in
// 256ths of a pixel), so every pixel still erased gets the coverage it would have had; the
// pixels an erase just before left clear are simply left out. A box of three pixels or more
// each way is erased here by cairo's own factors (eraseByCoverage); a smaller one is drawn by
// cairo in strips cut along whole pixels, so that none of them shares a pixel with another. A
// stroke of stamps a pixel apart then erases bands a pixel or two wide instead of whole boxes.
bool CairoRenderer::eraseBox(const AffineTransform& toPixels, double ox, double oy, double ow,
                             double oh, uint32_t argb, const PixelBox& known) {
    // The corners as cairo_rectangle makes them: the first placed, each next one a step on.
    const cairo_matrix_t m = toCairo(toPixels);
    double px = ox, py = oy, ax = ow, ay = 0, bx = 0, by = oh;
    cairo_matrix_transform_point(&m, &px, &py);
    cairo_matrix_transform_distance(&m, &ax, &ay);
    cairo_matrix_transform_distance(&m, &bx, &by);
    constexpr double kFar = 1 << 22;  // well inside cairo's 24.8 fixed point
    for (double v : {px, py, ax, ay, bx, by})
        if (!(std::fabs(v) < kFar)) return false;
    const int64_t x0 = toFixed(px), y0 = toFixed(py);
    const int64_t x1 = x0 + toFixed(ax), y1 = y0 + toFixed(ay);
    const int64_t x2 = x1 + toFixed(bx), y2 = y1 + toFixed(by);
    if (y1 != y0 || x2 != x1 || x0 == x1 || y1 == y2) return false;
    const int64_t left = std::min(x0, x2), right = std::max(x0, x2);
    const int64_t top = std::min(y0, y2), bottom = std::max(y0, y2);

    if (!eraseByCoverage(left, top, right, bottom, argb, known)) {
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
        setSolidSource(argb);
        auto box = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
            if (l >= r || t >= b) return;
            cairo_rectangle(cr_, l / kFixedOne, t / kFixedOne, (r - l) / kFixedOne,
                            (b - t) / kFixedOne);
            cairo_fill(cr_);
        };
        const int64_t kl = std::max<int64_t>(int64_t{known.x0} << 8, left);
        const int64_t kr = std::min<int64_t>(int64_t{known.x1} << 8, right);
        const int64_t kt = std::max<int64_t>(int64_t{known.y0} << 8, top);
        const int64_t kb = std::min<int64_t>(int64_t{known.y1} << 8, bottom);
        if (known.empty() || kl >= kr || kt >= kb) {
            box(left, top, right, bottom);
        } else {
            box(left, top, right, kt);     // above what is clear
            box(left, kb, right, bottom);  // below
            box(left, kt, kl, kb);         // left of it
            box(kr, kt, right, kb);        // right of it
        }
        cairo_restore(cr_);
    }

    const Size size = target_->getContentSize();
    cleared_.x0 = static_cast<int>(std::max<int64_t>(0, ceilPixel(left)));
    cleared_.y0 = static_cast<int>(std::max<int64_t>(0, ceilPixel(top)));
    cleared_.x1 =
        static_cast<int>(std::min<int64_t>(static_cast<int64_t>(size.width), floorPixel(right)));
    cleared_.y1 =
        static_cast<int>(std::min<int64_t>(static_cast<int64_t>(size.height), floorPixel(bottom)));
    return true;
}

// A box at least three pixels each way covers every pixel of its edge column in a fully covered
// row alike, every pixel of its edge row in a fully covered column alike, and each corner, and
// cairo's erase multiplies a pixel's channels by 255 minus that coverage. A three-by-three box
// with the same fractions, drawn by cairo in opaque white on a clear scratch picture, gives all
// nine coverages as its alpha (cheaper than erasing it, and the same coverage); the pixels left
// to erase are then multiplied here, rounded as cairo rounds. False for a smaller box, which
// cairo erases itself.
bool CairoRenderer::eraseByCoverage(int64_t left, int64_t top, int64_t right, int64_t bottom,
                                    uint32_t argb, const PixelBox& known) {
    const int64_t x0 = floorPixel(left), x1 = ceilPixel(right);
    const int64_t y0 = floorPixel(top), y1 = ceilPixel(bottom);
    if (x1 - x0 < 3 || y1 - y0 < 3) return false;

    constexpr int kScratch = 5;
    if (!scratch_) {
        scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScratch, kScratch);
        scratchCr_ = cairo_create(scratch_);
        cairo_set_operator(scratchCr_, CAIRO_OPERATOR_OVER);
    }
    cairo_surface_flush(scratch_);
    unsigned char* sdata = cairo_image_surface_get_data(scratch_);
    const int sstride = cairo_image_surface_get_stride(scratch_);
    for (int y = 0; y < kScratch; ++y) std::memset(sdata + y * sstride, 0, kScratch * 4);
    cairo_surface_mark_dirty(scratch_);
    // The same fractions, the box's first pixel column and row at 1 and its last at 3; the
    // erase's factor is 255 minus the alpha drawn.
    const int64_t sl = left - ((x0 - 1) << 8), st = top - ((y0 - 1) << 8);
    const int64_t sr = right - ((x1 - 4) << 8), sb = bottom - ((y1 - 4) << 8);
    cairo_set_source_rgba(scratchCr_, 1, 1, 1, (argb >> 24) / 255.0);
    cairo_rectangle(scratchCr_, sl / kFixedOne, st / kFixedOne, (sr - sl) / kFixedOne,
                    (sb - st) / kFixedOne);
    cairo_fill(scratchCr_);
    cairo_surface_flush(scratch_);
    uint8_t factor[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            uint32_t px;
            std::memcpy(&px, sdata + (r + 1) * sstride + (c + 1) * 4, 4);
            factor[r][c] = static_cast<uint8_t>(255 - (px >> 24));
        }

    cairo_surface_t* surface = cairoSurface(*target_);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int64_t w = cairo_image_surface_get_width(surface);
    const int64_t h = cairo_image_surface_get_height(surface);
    const int64_t cx0 = std::max<int64_t>(x0, 0), cx1 = std::min(x1, w);
    const int64_t cy0 = std::max<int64_t>(y0, 0), cy1 = std::min(y1, h);
    if (cx0 >= cx1 || cy0 >= cy1) return true;
    // Each channel times k / 255, rounded to the nearest, two channels at a time.
    auto multiply = [](uint32_t px, uint32_t k) {
        constexpr uint32_t kPair = 0x00FF00FF, kHalf = 0x00800080;
        uint32_t rb = (px & kPair) * k + kHalf;
        rb = ((rb + ((rb >> 8) & kPair)) >> 8) & kPair;
        uint32_t ag = ((px >> 8) & kPair) * k + kHalf;
        ag = (ag + ((ag >> 8) & kPair)) & ~kPair;
        return rb | ag;
    };
    auto erasePixel = [&](uint32_t& px, uint32_t f) {
        if (f == 0)
            px = 0;
        else if (f != 255)
            px = multiply(px, f);
    };
    // One span of a row: its first and last columns may be the box's edges, the rest inside.
    auto eraseSpan = [&](uint32_t* row, const uint8_t* k, int64_t from, int64_t to) {
        if (from >= to) return;
        if (from == x0) erasePixel(row[from++], k[0]);
        if (from < to && to == x1) erasePixel(row[--to], k[2]);
        const uint32_t f = k[1];
        if (f == 0)
            std::fill(row + from, row + std::max(from, to), 0u);
        else if (f != 255)
            for (int64_t x = from; x < to; ++x) row[x] = multiply(row[x], f);
    };
    for (int64_t y = cy0; y < cy1; ++y) {
        const uint8_t* k = factor[y == y0 ? 0 : y == y1 - 1 ? 2 : 1];
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        if (y >= known.y0 && y < known.y1 && known.x0 < known.x1) {  // but what is clear already
            eraseSpan(row, k, cx0, std::min<int64_t>(cx1, known.x0));
            eraseSpan(row, k, std::max<int64_t>(cx0, known.x1), cx1);
        } else {
            eraseSpan(row, k, cx0, cx1);
        }
    }
    cairo_surface_mark_dirty_rectangle(surface, static_cast<int>(cx0), static_cast<int>(cy0),
                                       static_cast<int>(cx1 - cx0), static_cast<int>(cy1 - cy0));
    return true;
}

CairoRenderer::CairoRenderer(Texture* target)
    : CairoRenderer(target, target ? target->getContentSize() : Size{}) {}

CairoRenderer::CairoRenderer(Texture* target, Size designSize) : target_(target) {
    if (!target_) target_ = Texture::create(0, 0);
    cr_ = cairo_create(cairoSurface(*target_));
    Size px = target_->getContentSize();
    double sx = designSize.width > 0 ? px.width / designSize.width : 1;
    double sy = designSize.height > 0 ? px.height / designSize.height : 1;
    base_ = {sx, 0, 0, -sy, 0, px.height};
}

CairoRenderer::~CairoRenderer() {
    while (clipDepth_ > 0) popClip();
    cairo_destroy(cr_);
    if (scratchCr_) cairo_destroy(scratchCr_);
    if (scratch_) cairo_surface_destroy(scratch_);
    cairo_surface_flush(cairoSurface(*target_));
    markTextureChanged(*target_);
}

// Premultiplied 8-bit channels as cairo's colour: cairo premultiplies again and rounds to the
// same 8 bits, so the box has the picture's exact pixel.
void CairoRenderer::setSolidSource(uint32_t argb) {
    const double a = (argb >> 24) / 255.0;
    auto straight = [&](int shift) {
        return a == 0 ? 0.0 : std::min(1.0, ((argb >> shift) & 0xFF) / 255.0 / a);
    };
    cairo_set_source_rgba(cr_, straight(16), straight(8), straight(0), a);
}

bool CairoRenderer::useMatrix(const AffineTransform& m) {
    if (!isUsable(m)) return false;
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr_, &cm);
    return true;
}

void CairoRenderer::drawTexture(Texture* texture, const Rect& source,
                                const AffineTransform& toTarget, Color4B color, BlendFunc blend) {
    const PixelBox known = std::exchange(cleared_, {});  // true only up to the next draw
    if (!texture || texture == target_.get()) return;
    if (source.size.width <= 0 || source.size.height <= 0) return;
    cairo_operator_t op;
    if (!operatorFor(blend, &op)) return;
    if (color.a == 0 && !isUnbounded(op)) return;

    const bool tinted = !(color.r == 255 && color.g == 255 && color.b == 255);
    const bool asMask = tinted && isWhiteOnly(*texture);
    cairo_surface_t* pixels = tinted && !asMask
                                  ? tintedSurface(*texture, {color.r, color.g, color.b})
                                  : cairoSurface(*texture);
    const int texW = texture->getPixelsWide(), texH = texture->getPixelsHigh();
    const bool whole = source.origin.x <= 0 && source.origin.y <= 0 && source.size.width >= texW &&
                       source.size.height >= texH;
    const AffineTransform toPixels = toTarget * texturePixelsToNode(source, texH);
    const bool axisAligned = std::fabs(toPixels.b) < 1e-9 && std::fabs(toPixels.c) < 1e-9;
    if (axisAligned && gShortcuts && drawStamped(*texture, source, toPixels, color, op)) return;
    if (!axisAligned && !asMask && !isUnbounded(op) && gShortcuts && isUsable(toPixels) &&
        drawTurnedCopy(*texture, pixels, source, toPixels, {color.r, color.g, color.b}, op,
                       color.a))
        return;
    if (!axisAligned && whole && !isUnbounded(op) && gShortcuts && gTurnedBoxes &&
        isUsable(toPixels) && drawTurnedVisibleBox(*texture, pixels, toPixels, color, asMask, op))
        return;

    if (axisAligned && whole && !tinted && color.a == 255 && op == CAIRO_OPERATOR_OVER &&
        gShortcuts && isUsable(toPixels) && drawFramed(*texture, pixels, toPixels))
        return;

    // The outline, in the picture's pixels (y down).
    double ox = source.origin.x, oy = texH - source.origin.y - source.size.height;
    double ow = source.size.width, oh = source.size.height;
    const bool unscaled = std::fabs(std::fabs(toPixels.a) - 1) < 1e-12 &&
                          std::fabs(std::fabs(toPixels.d) - 1) < 1e-12;
    if (axisAligned && unscaled && gShortcuts && !isUnbounded(op)) {
        // What a bounded draw does with a fully transparent pixel is nothing: an upright picture
        // is drawn only over its visible box, widened so that every pixel left out sampled
        // only transparent ones (bilinear reaches a pixel further). Only unscaled: pixman
        // steps a scaled picture's sample points from where the drawn box starts, and a box
        // that starts elsewhere would round some of them a level differently.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (visibleBox(*texture, x0, y0, x1, y1)) {
            if (x0 >= x1 || y0 >= y1) return;  // nothing shows
            constexpr double mx = 3, my = 3;
            const double left = std::max(ox, x0 - mx), top = std::max(oy, y0 - my);
            const double right = std::min(ox + ow, x1 + mx), bottom = std::min(oy + oh, y1 + my);
            if (right <= left || bottom <= top) return;
            ox = left, oy = top, ow = right - left, oh = bottom - top;
        }
    }

    uint32_t argb = 0;
    if (op == CAIRO_OPERATOR_DEST_OUT && !tinted && color.a == 255 && axisAligned && gShortcuts &&
        clipDepth_ == 0 && isUsable(toPixels) && isOneColour(*texture, argb) &&
        (argb >> 24) == 0xFF && eraseBox(toPixels, ox, oy, ow, oh, argb, known))
        return;

    cairo_save(cr_);
    if (axisAligned && unscaled && gShortcuts && !isUnbounded(op))
        clipOutClearHole(*texture, toPixels);
    if (useMatrix(toPixels)) {
        cairo_set_operator(cr_, op);
        cairo_pattern_t* picture = cairo_pattern_create_for_surface(pixels);
        cairo_pattern_set_filter(picture, CAIRO_FILTER_BILINEAR);
        // Upright quads repeat their edge pixels outward, as a clamped texture does, and are
        // cut by their outline: scaled pictures keep crisp edges at box-clip speed. Turned
        // quads let the picture's own transparent border bound them, which avoids cairo's
        // slow polygon clip; their edges come out antialiased.
        cairo_pattern_set_extend(picture, axisAligned ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        const bool needsOutline = axisAligned || !whole || isUnbounded(op);
        if (needsOutline) cairo_rectangle(cr_, ox, oy, ow, oh);
        if (asMask) {
            if (needsOutline) cairo_clip(cr_);
            cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0,
                                  color.a / 255.0);
            cairo_mask(cr_, picture);
        } else {
            // An upright untinted picture of one colour resamples to that colour everywhere
            // inside its outline: a box of it, without fetching a single pixel. (Faded, cairo
            // would fold the opacity into the colour and round it otherwise.)
            if (!tinted && color.a == 255 && axisAligned && gShortcuts &&
                isOneColour(*texture, argb))
                setSolidSource(argb);
            else
                cairo_set_source(cr_, picture);
            if (needsOutline && color.a == 255 && !isUnbounded(op)) {
                cairo_fill(cr_);
            } else {
                if (needsOutline) cairo_clip(cr_);
                cairo_paint_with_alpha(cr_, color.a / 255.0);
            }
        }
        cairo_pattern_destroy(picture);
    }
    cairo_restore(cr_);
}

// A turned picture's clear border samples to nothing, yet cairo resamples every pixel of the
// turned whole picture's bounding box: a picture of only the visible box, placed where that box
// lies, gives the same samples. pixman steps its sample points from where the drawn box starts,
// so a few land a 65536th of a pixel apart and round up to kTurnedBoxLevels differently.
bool CairoRenderer::drawTurnedVisibleBox(Texture& texture, cairo_surface_t* pixels,
                                         const AffineTransform& toPixels, Color4B color,
                                         bool asMask, cairo_operator_t op) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!visibleBox(texture, x0, y0, x1, y1)) return false;
    if (x0 >= x1 || y0 >= y1) return true;  // nothing shows
    const int texW = texture.getPixelsWide(), texH = texture.getPixelsHigh();
    if (x0 == 0 && y0 == 0 && x1 == texW && y1 == texH) return false;  // no border to leave out
    cairo_surface_t* box = cairo_surface_create_for_rectangle(pixels, x0, y0, x1 - x0, y1 - y0);
    cairo_save(cr_);
    const AffineTransform placed = toPixels * AffineTransform{1, 0, 0, 1, double(x0), double(y0)};
    useMatrix(placed);
    cairo_set_operator(cr_, op);
    cairo_pattern_t* picture = cairo_pattern_create_for_surface(box);
    cairo_pattern_set_filter(picture, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(picture, CAIRO_EXTEND_NONE);
    if (asMask) {
        cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0,
                              color.a / 255.0);
        cairo_mask(cr_, picture);
    } else {
        cairo_set_source(cr_, picture);
        cairo_paint_with_alpha(cr_, color.a / 255.0);
    }
    cairo_pattern_destroy(picture);
    cairo_restore(cr_);
    cairo_surface_destroy(box);
    return true;
}

void CairoRenderer::fillRect(const Rect& rect, const AffineTransform& toTarget, Color4B color) {
    cleared_ = {};
    if (color.a == 0 || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_save(cr_);
    if (useMatrix(toTarget)) {
        cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0,
                              color.a / 255.0);
        cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_fill(cr_);
    }
    cairo_restore(cr_);
}

void CairoRenderer::pushClip(const Rect& rect, const AffineTransform& toTarget) {
    cleared_ = {};
    cairo_save(cr_);
    ++clipDepth_;
    if (useMatrix(toTarget))
        cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    else
        cairo_rectangle(cr_, 0, 0, 0, 0);  // a collapsed clip shows nothing
    cairo_identity_matrix(cr_);
    cairo_clip(cr_);
}

void CairoRenderer::popClip() {
    if (clipDepth_ == 0) return;
    --clipDepth_;
    cairo_restore(cr_);
}

void CairoRenderer::clear(Color4F color) {
    cleared_ = {};
    auto unit = [](float v) { return std::fmin(1.0, std::fmax(0.0, v)); };
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, unit(color.r), unit(color.g), unit(color.b), unit(color.a));
    cairo_paint(cr_);
    cairo_restore(cr_);
}

}  // namespace engine
