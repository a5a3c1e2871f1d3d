// The cairo backend of `Renderer`: draws textured quads and solid boxes into a Texture.
// Node space is y up; the target's pixels are y down, so `baseTransform` flips y (and scales
// design units to pixels when the target is not of design size). Blend functions map onto
// cairo operators: normal = OVER, additive = ADD, (ZERO, ONE_MINUS_SRC_ALPHA) = DEST_OUT
// (erase), (ZERO, ONE) draws nothing. The target is marked changed when the renderer ends.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class CairoRenderer : public Renderer {
  public:
    // Design units are the target's pixels.
    explicit CairoRenderer(Texture* target);
    // `designSize` is stretched over the whole target.
    CairoRenderer(Texture* target, Size designSize);
    ~CairoRenderer() override;
    CairoRenderer(const CairoRenderer&) = delete;
    CairoRenderer& operator=(const CairoRenderer&) = delete;

    void drawTexture(Texture* texture, const Rect& source, const AffineTransform& toTarget,
                     Color4B color, BlendFunc blend) override;
    void fillRect(const Rect& rect, const AffineTransform& toTarget, Color4B color) override;
    void pushClip(const Rect& rect, const AffineTransform& toTarget) override;
    void popClip() override;
    AffineTransform baseTransform() const override { return base_; }

    // The frame's shortcuts: pre-turned copies of turned pictures, one-colour pictures drawn
    // as boxes, clear middles and borders left out, small white-only pictures stamped and
    // opaque erases that leave out what the erase before left clear here, and skipping what an
    // opaque full-screen picture covers and copying the opening draws the last frame began with
    // in the director's frame. On by default; a test turns them off to compare frames drawn both
    // ways.
    static void setShortcuts(bool on);
    static bool shortcuts();
    // Turned pictures resampled over their visible box only (on by default, while the shortcuts
    // are), within kTurnedBoxLevels of resampling them whole; a test turns it alone off.
    static void setTurnedVisibleBoxes(bool on);
    static constexpr int kTurnedBoxLevels = 2;

    // The director's frames stamp small white-only pictures (DotStamp.h), a level or two off
    // cairo's pixels; pictures the game may read back (render textures) are drawn by cairo alone.
    void setStampsDots(bool on) { stampsDots_ = on; }

    // Sets every pixel of the target (inside the current clip) to `color`, alpha included.
    void clear(Color4F color);

    // Whole pixels of the target (y down, ends exclusive) that the last draw, an erase by an
    // opaque box, left fully clear, with nothing drawn since; empty when there are none. A
    // further erase skips them: erasing a clear pixel leaves it clear.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    PixelBox clearedBox() const { return cleared_; }
    // Hands over what an earlier renderer found clear, when the target has not changed since.
    void assumeCleared(const PixelBox& box) { cleared_ = box; }
    Texture* target() const { return target_.get(); }
    cairo_t* context() const { return cr_; }

  private:
    // Applies `m` as the context's matrix; false (and nothing is drawn) when it has no inverse.
    bool useMatrix(const AffineTransform& m);
    // A solid source of one premultiplied ARGB pixel.
    void setSolidSource(uint32_t argb);
    // Draws a turned picture from its pre-turned copy; false when it must be drawn directly.
    bool drawTurnedCopy(Texture& texture, cairo_surface_t* pixels, const Rect& source,
                        const AffineTransform& toPixels, Color3B tint, cairo_operator_t op,
                        uint8_t alpha);

    // Draws a whole upright picture that is one opaque colour but for a small box (the round
    // fade's mask) as a box of that colour, its small box resampled and the clear square inside
    // that left out; false when it is no such picture.
    bool drawFramed(Texture& texture, cairo_surface_t* pixels, const AffineTransform& toPixels);
    // Draws a whole turned picture from only its visible box (its clear border left out);
    // false when it has no such box.
    bool drawTurnedVisibleBox(Texture& texture, cairo_surface_t* pixels,
                              const AffineTransform& toPixels, Color4B color, bool asMask,
                              cairo_operator_t op);
    // Stamps a small upright white-only picture straight into the target (DotStamp.h); false
    // when it must be drawn through cairo.
    bool drawStamped(Texture& texture, const Rect& source, const AffineTransform& toPixels,
                     Color4B color, cairo_operator_t op);
    // Clips out the clear middle of an upright unscaled picture, where drawing changes nothing.
    void clipOutClearHole(Texture& texture, const AffineTransform& toPixels);
    // Clips to `outer` but for `inner` (target pixels; `inner` may be empty or reach past it).
    void clipToRing(const Rect& outer, const Rect& inner);
    // Erases the outline (ox, oy, ow, oh) under `toPixels` as a box of the opaque `argb`,
    // leaving out the pixels `known` to be clear; false when the outline is not an upright box in
    // the target.
    bool eraseBox(const AffineTransform& toPixels, double ox, double oy, double ow, double oh,
                  uint32_t argb, const PixelBox& known);
    // The same, for a box in cairo's 256ths of a pixel, multiplying the pixels itself.
    bool eraseByCoverage(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t argb,
                         const PixelBox& known);

    RefPtr<Texture> target_;
    cairo_t* cr_ = nullptr;
    AffineTransform base_;
    int clipDepth_ = 0;
    bool stampsDots_ = false;
    PixelBox cleared_;
    cairo_surface_t* scratch_ = nullptr;  // where eraseByCoverage learns cairo's coverage
    cairo_t* scratchCr_ = nullptr;
};

}  // namespace engine
