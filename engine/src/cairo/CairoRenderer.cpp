#include "cairo/CairoRenderer.h"

#include <cmath>

#include "CairoTexture.h"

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

}  // namespace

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
    cairo_surface_flush(cairoSurface(*target_));
    markTextureChanged(*target_);
}

bool CairoRenderer::useMatrix(const AffineTransform& m) {
    if (!isUsable(m)) return false;
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr_, &cm);
    return true;
}

void CairoRenderer::drawTexture(Texture* texture, const Rect& source,
                                const AffineTransform& toTarget, Color4B color, BlendFunc blend) {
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

    cairo_save(cr_);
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
        if (needsOutline)
            cairo_rectangle(cr_, source.origin.x, texH - source.origin.y - source.size.height,
                            source.size.width, source.size.height);
        if (asMask) {
            if (needsOutline) cairo_clip(cr_);
            cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0,
                                  color.a / 255.0);
            cairo_mask(cr_, picture);
        } else {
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

void CairoRenderer::fillRect(const Rect& rect, const AffineTransform& toTarget, Color4B color) {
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
    auto unit = [](float v) { return std::fmin(1.0, std::fmax(0.0, v)); };
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, unit(color.r), unit(color.g), unit(color.b), unit(color.a));
    cairo_paint(cr_);
    cairo_restore(cr_);
}

}  // namespace engine
