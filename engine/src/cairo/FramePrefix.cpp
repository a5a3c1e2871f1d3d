/*
 * Skips redrawing the start of a frame by comparing its list of draws with earlier lists.
 * `restore` looks at the list whose pixels are held, while `worthKeeping` looks at the previous
 * frame's list, so a run of draws has to repeat once before it is kept. `remember` overwrites that
 * previous list and must therefore come after `worthKeeping` in a frame.
 */
#include "cairo/FramePrefix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// Equal strides matter as much as equal sizes: `copyPixels` copies stride times height bytes in
// one block.
bool sameSize(cairo_surface_t* x, cairo_surface_t* y) {
    return cairo_image_surface_get_width(x) == cairo_image_surface_get_width(y) &&
           cairo_image_surface_get_height(x) == cairo_image_surface_get_height(y) &&
           cairo_image_surface_get_stride(x) == cairo_image_surface_get_stride(y);
}

// Cairo needs the flush before its pixels are touched directly, and the dirty mark afterwards so
// that it drops anything cached from the old ones.
void copyPixels(cairo_surface_t* from, cairo_surface_t* to) {
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    std::memcpy(cairo_image_surface_get_data(to), cairo_image_surface_get_data(from),
                static_cast<size_t>(cairo_image_surface_get_stride(from)) *
                    static_cast<size_t>(cairo_image_surface_get_height(from)));
    cairo_surface_mark_dirty(to);
}

// Copying the kept pixels costs about as much as copying one full-frame picture: it pays only
// where the draws it stands for resample a large picture, scaled.
bool resamplesLargely(const FramePrefix::Key& k) {
    // Measured in target pixels: a 100 x 100 picture at scale 1.5 covers 22500, above 16384, and
    // counts; at scale 1 no size does.
    constexpr double kLargePixels = 128 * 128;
    const double sx = std::fabs(k.toTarget.a), sy = std::fabs(k.toTarget.d);
    return !k.fill && (std::fabs(sx - 1) > 1e-9 || std::fabs(sy - 1) > 1e-9) &&
           k.rect.size.width * sx * k.rect.size.height * sy >= kLargePixels;
}

}  // namespace

// Coordinates compare exactly, so the slightest movement makes a different draw.
bool FramePrefix::Key::operator==(const Key& o) const {
    return fill == o.fill && texture == o.texture && serial == o.serial && version == o.version &&
           rect.origin.x == o.rect.origin.x && rect.origin.y == o.rect.origin.y &&
           rect.size.width == o.rect.size.width && rect.size.height == o.rect.size.height &&
           sameTransform(toTarget, o.toTarget) && color == o.color && blend == o.blend;
}

FramePrefix::~FramePrefix() {
    release();
}

void FramePrefix::release() {
    if (pixels_) cairo_surface_destroy(pixels_);
    pixels_ = nullptr;
    kept_.clear();
}

size_t FramePrefix::restore(const std::vector<Key>& keys, bool covered, cairo_surface_t* target) {
    // All or nothing: five kept draws are no use to a frame that repeats four. The size test also
    // stops `std::equal` reading past `keys`.
    if (!pixels_ || kept_.empty() || covered != keptCovered_ || kept_.size() > keys.size() ||
        !sameSize(pixels_, target) || !std::equal(kept_.begin(), kept_.end(), keys.begin()))
        return 0;
    copyPixels(pixels_, target);
    return kept_.size();
}

size_t FramePrefix::worthKeeping(const std::vector<Key>& keys, bool covered,
                                 size_t restored) const {
    size_t same = 0;
    if (lastCovered_ == covered)
        while (same < keys.size() && same < last_.size() && keys[same] == last_[same]) ++same;
    // With A B C D last frame and A B C E now, `same` is 3; if 3 were already restored, another
    // copy gains nothing.
    if (same <= restored) return 0;
    return std::any_of(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(same),
                       resamplesLargely)
               ? same
               : 0;
}

void FramePrefix::keep(const std::vector<Key>& keys, size_t count, bool covered,
                       cairo_surface_t* target) {
    if (pixels_ && !sameSize(pixels_, target)) release();
    if (!pixels_) {
        pixels_ =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(target),
                                       cairo_image_surface_get_height(target));
        // On failure nothing stays kept, so the next `restore` returns 0.
        if (cairo_surface_status(pixels_) != CAIRO_STATUS_SUCCESS || !sameSize(pixels_, target)) {
            release();
            return;
        }
    }
    // `target` must hold exactly the first `count` draws at this moment, or later frames would
    // start from wrong pixels.
    copyPixels(target, pixels_);
    kept_.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
    keptCovered_ = covered;
}

void FramePrefix::remember(std::vector<Key> keys, bool covered) {
    last_ = std::move(keys);
    lastCovered_ = covered;
}

}  // namespace engine
