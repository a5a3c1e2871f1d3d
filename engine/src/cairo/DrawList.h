// A frame's draws, gathered before any is drawn, so that nothing an opaque full-screen picture
// covers is drawn at all: the list is replayed from the last draw that covers the whole
// target with an opaque picture (or a solid box), and that draw is a plain copy. What the frame
// shows is the same pixel for pixel. Render textures draw straight into their target instead.
#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class CairoRenderer;
class FramePrefix;

class DrawList : public Renderer {
  public:
    // Gathers draws meant for `target` (its base transform, its size).
    explicit DrawList(const CairoRenderer& target);

    void drawTexture(Texture* texture, const Rect& source, const AffineTransform& toTarget,
                     Color4B color, BlendFunc blend) override;
    void fillRect(const Rect& rect, const AffineTransform& toTarget, Color4B color) override;
    void pushClip(const Rect& rect, const AffineTransform& toTarget) override;
    void popClip() override;
    AffineTransform baseTransform() const override { return base_; }

    // True when a covering draw begins what shows: the target needs no clearing first.
    bool coversWholeFrame() const;
    // Draws what shows into `target`; with `prefix`, the draws that begin the frame as they began
    // the last one come from its kept pixels (FramePrefix.h).
    void replayInto(CairoRenderer& target, FramePrefix* prefix = nullptr) const;
    size_t size() const { return draws_.size(); }
    // Where the replay starts (0 when nothing covers the whole frame).
    size_t firstShown() const { return firstShown_; }

  private:
    enum class Kind { Texture, Fill, PushClip, PopClip };
    struct Draw {
        Kind kind;
        RefPtr<Texture> texture;
        Rect rect;  // the source of a texture, or the box
        AffineTransform toTarget;
        Color4B color;
        BlendFunc blend;
    };
    bool coversTarget(const Rect& rect, const AffineTransform& toTarget) const;
    void replayRange(CairoRenderer& target, size_t from, size_t to) const;

    AffineTransform base_;
    Size targetPixels_;
    std::vector<Draw> draws_;
    int clipDepth_ = 0;
    size_t firstShown_ = 0;
    bool covered_ = false;  // a draw covers the whole frame (the one at firstShown_)
};

}  // namespace engine
