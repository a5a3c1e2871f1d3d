// A picture that nodes are drawn into, shown in the tree like a sprite (a canvas the player
// erases, a screenshot to share).
// Rules kept here:
// - Between `begin` and `end`, `drawNode(node)` draws the node and its subtree with the node's
//   own transform taken as texture pixels (origin bottom left, y up): its position is read in
//   its parent's units, its ancestors are ignored. One begin/end pair keeps one drawing
//   context, so many draws in between are cheap.
// - Each draw honours the nodes' blend functions: a sprite with (ZERO, ONE_MINUS_SRC_ALPHA)
//   erases the canvas under its opaque pixels.
// - The node's content size is the texture's, its anchor the centre, and its picture (the
//   sprite `getSprite`) fills that box, so a canvas at (w/2, h/2) covers (0, 0, w, h).
// - `saveToFile` writes a PNG into the writable folder and reports "saved FILE" in the trace;
//   a failure is logged and returns false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {

class CairoRenderer;

class RenderTexture : public Node {
  public:
    static RenderTexture* create(int pixelsWide, int pixelsHigh);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Sets every pixel to the colour; works inside or outside begin/end.
    void clear(float r, float g, float b, float a);
    void end();
    bool isDrawing() const { return renderer_ != nullptr; }

    // Draws `node`'s subtree into the texture (see the rules above); ignored outside begin/end.
    void drawNode(Node* node);
    void draw(Node* node) { drawNode(node); }  // the same, by its shorter name
    using Node::draw;
    // The renderer of the open begin/end, for callers that visit nodes themselves; null outside.
    Renderer* getRenderer() const;

    bool saveToFile(const std::string& fileName);
    Sprite* getSprite() const { return sprite_.get(); }
    Texture* getTexture() const { return texture_.get(); }
    std::string getDescription() const override { return "RenderTexture"; }

  private:
    RenderTexture() = default;

    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;
    std::unique_ptr<CairoRenderer> renderer_;
    // The whole pixels the last begin/end's erases left clear (see CairoRenderer), true while
    // the picture is at version `clearedAt_`.
    int cleared_[4] = {0, 0, 0, 0};
    uint64_t clearedAt_ = UINT64_MAX;
};

}  // namespace engine
