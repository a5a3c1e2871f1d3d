/*
 * Records a frame's draws in order and plays them into a CairoRenderer later. As draws arrive, the
 * list notes the index of the latest one that hides everything before it, and replayInto starts
 * there. Given a FramePrefix, it also describes the opening draws as keys, lets the prefix put
 * back what it kept, and draws only the rest. Nothing here empties the list, so one list serves
 * one frame.
 */
#include "cairo/DrawList.h"

#include <algorithm>
#include <cmath>

#include "CairoTexture.h"
#include "cairo/CairoRenderer.h"
#include "cairo/FramePrefix.h"

namespace engine {

namespace {

bool isPlainOver(BlendFunc blend) {
    // Premultiplied pictures: SRC_ALPHA / ONE_MINUS_SRC_ALPHA is OVER too.
    return blend == kBlendNormal || blend == BlendFunc{kBlendSrcAlpha, kBlendOneMinusSrcAlpha};
}

// Replaces the target's pixels, alpha included, which equals OVER when the source is opaque.
constexpr BlendFunc kCopy{kBlendOne, kBlendZero};

}  // namespace

DrawList::DrawList(const CairoRenderer& target)
    : base_(target.baseTransform()), targetPixels_(target.target()->getContentSize()) {}

// True when the node-space box lands upright over every pixel of the target.
bool DrawList::coversTarget(const Rect& rect, const AffineTransform& toTarget) const {
    // Two opposite corners give the extent of an upright box only; a turned one is refused even if
    // it would cover.
    if (std::fabs(toTarget.b) > 1e-9 || std::fabs(toTarget.c) > 1e-9) return false;
    const Vec2 a = toTarget.apply({rect.origin.x, rect.origin.y});
    const Vec2 b = toTarget.apply({rect.getMaxX(), rect.getMaxY()});
    // The y flip can swap which corner is lower, hence min and max.
    return std::min(a.x, b.x) <= 0 && std::min(a.y, b.y) <= 0 &&
           std::max(a.x, b.x) >= targetPixels_.width && std::max(a.y, b.y) >= targetPixels_.height;
}

void DrawList::drawTexture(Texture* texture, const Rect& source, const AffineTransform& toTarget,
                           Color4B color, BlendFunc blend) {
    if (!texture) return;
    // These conditions keep earlier draws from showing through or around this one; a tinted
    // picture is turned away as well, even an opaque one.
    const bool covers = clipDepth_ == 0 && color == Color4B{255, 255, 255, 255} &&
                        isPlainOver(blend) && source.size.width > 0 && source.size.height > 0 &&
                        coversTarget(Rect(0, 0, source.size.width, source.size.height), toTarget) &&
                        isOpaque(*texture, source);
    if (covers) {
        // The size before push_back is this draw's own index. A later cover overwrites it: with
        // covers at 2 and 5 the replay starts at 5.
        firstShown_ = draws_.size();
        covered_ = true;
    }
    draws_.push_back({Kind::Texture, texture, source, toTarget, color, covers ? kCopy : blend});
}

void DrawList::fillRect(const Rect& rect, const AffineTransform& toTarget, Color4B color) {
    if (clipDepth_ == 0 && color.a == 255 && coversTarget(rect, toTarget)) {
        firstShown_ = draws_.size();
        covered_ = true;
    }
    draws_.push_back({Kind::Fill, nullptr, rect, toTarget, color, kBlendNormal});
}

void DrawList::pushClip(const Rect& rect, const AffineTransform& toTarget) {
    // Covers are accepted only at depth 0, so a replay never starts inside a clip: each push it
    // skips has its pop skipped too.
    ++clipDepth_;
    draws_.push_back({Kind::PushClip, nullptr, rect, toTarget, {}, kBlendNormal});
}

void DrawList::popClip() {
    if (clipDepth_ > 0) --clipDepth_;
    draws_.push_back({Kind::PopClip, nullptr, {}, {}, {}, kBlendNormal});
}

bool DrawList::coversWholeFrame() const {
    // firstShown_ alone cannot tell, as it is 0 both without a cover and when the very first draw
    // covers.
    return covered_;
}

void DrawList::replayInto(CairoRenderer& target, FramePrefix* prefix) const {
    const bool covered = coversWholeFrame();
    const size_t first = covered ? firstShown_ : 0;
    if (!prefix) {
        replayRange(target, first, draws_.size());
        return;
    }
    // The opening draws whose pixels depend on nothing but what lies under them.
    std::vector<FramePrefix::Key> keys;
    // Stops at the first clip change or turned picture, so that keys[i] always describes
    // draws_[first + i].
    for (size_t i = first; i < draws_.size(); ++i) {
        const Draw& d = draws_[i];
        const bool upright = std::fabs(d.toTarget.b) < 1e-9 && std::fabs(d.toTarget.c) < 1e-9;
        if (d.kind == Kind::Fill)
            keys.push_back({true, nullptr, 0, 0, d.rect, d.toTarget, d.color, d.blend});
        else if (d.kind == Kind::Texture && upright)
            keys.push_back({false, d.texture.get(), d.texture->pixels().serial,
                            d.texture->pixels().version, d.rect, d.toTarget, d.color, d.blend});
        else
            break;
    }
    cairo_surface_t* pixels = cairoSurface(*target.target());
    const size_t restored = prefix->restore(keys, covered, pixels);
    const size_t kept = prefix->worthKeeping(keys, covered, restored);
    if (kept > 0) {
        // With first 5, restored 3 and kept 6, draws 8 to 10 are made, keep is called, and 11
        // onwards follow. keep must come between, while no later draw has touched the target. This
        // relies on a nonzero kept being no less than restored.
        replayRange(target, first + restored, first + kept);
        prefix->keep(keys, kept, covered, pixels);
        replayRange(target, first + kept, draws_.size());
    } else {
        replayRange(target, first + restored, draws_.size());
    }
    // Comes last because it moves the keys away.
    prefix->remember(std::move(keys), covered);
}

void DrawList::replayRange(CairoRenderer& target, size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i) {
        const Draw& d = draws_[i];
        switch (d.kind) {
            case Kind::Texture:
                target.drawTexture(d.texture.get(), d.rect, d.toTarget, d.color, d.blend);
                break;
            case Kind::Fill:
                target.fillRect(d.rect, d.toTarget, d.color);
                break;
            case Kind::PushClip:
                target.pushClip(d.rect, d.toTarget);
                break;
            case Kind::PopClip:
                target.popClip();
                break;
        }
    }
}

}  // namespace engine
