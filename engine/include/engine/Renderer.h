// The one seam between nodes and what draws them. Nodes hand textured quads to a Renderer;
// the cairo backend draws them into an ARGB32 target (the frame, or a render texture).
#pragma once

#include <cstdint>

#include "engine/Types.h"

namespace engine {

class Texture;

// Blend factors use the usual GL numbers so particle files can name them.
enum BlendFactor : int {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColor = 0x0300,
    kBlendOneMinusSrcColor = 0x0301,
    kBlendSrcAlpha = 0x0302,
    kBlendOneMinusSrcAlpha = 0x0303,
    kBlendDstAlpha = 0x0304,
    kBlendOneMinusDstAlpha = 0x0305,
};

struct BlendFunc {
    int src = kBlendOne;
    int dst = kBlendOneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc& o) const = default;
};
constexpr BlendFunc kBlendNormal{kBlendOne, kBlendOneMinusSrcAlpha};
constexpr BlendFunc kBlendAdditive{kBlendSrcAlpha, kBlendOne};

// True while the frame's shortcuts are on (the default); a test turns them off to compare
// frames drawn the long way, and a node that draws less than it could asks here.
bool frameShortcuts();

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws `source` (in texture pixels, origin bottom left) of `texture` so that the
    // rectangle (0, 0, source.width, source.height) of node space lands through `toTarget`.
    // `color` tints (multiplies) and `color.a` is the opacity.
    virtual void drawTexture(Texture* texture, const Rect& source, const AffineTransform& toTarget,
                             Color4B color, BlendFunc blend) = 0;
    // A solid rectangle of node space.
    virtual void fillRect(const Rect& rect, const AffineTransform& toTarget, Color4B color) = 0;
    // Limits drawing to a rectangle of node space until the matching popClip.
    virtual void pushClip(const Rect& rect, const AffineTransform& toTarget) = 0;
    virtual void popClip() = 0;
    // Design units to target pixels (the frame's y flip and scale).
    virtual AffineTransform baseTransform() const = 0;
};

}  // namespace engine
