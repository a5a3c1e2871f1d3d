// A node that shows one picture: its content size is the picture's size, and it draws with its
// own opacity, colour (a multiplying tint) and blend function.
// Rules kept here:
// - A picture swap (`setTexture`) changes the content size to the new picture's; position,
//   anchor, scale, rotation, flips, colour and opacity stay.
// - The default anchor is the centre (0.5, 0.5). Flips mirror the picture inside its own box,
//   so neither the box nor the anchor moves.
// - A sprite retains its texture: dropping the texture cache never blanks it.
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class Sprite : public Node {
  public:
    // No picture: nothing drawn, content size 0 x 0.
    static Sprite* create();
    // Through the texture cache; a missing file shows the cache's placeholder.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture* texture);

    virtual void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    // Called after every picture swap; a progress timer uses it to follow its sprite's size.
    void setTextureChangedCallback(std::function<void()> callback) {
        textureChanged_ = std::move(callback);
    }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void draw(Renderer& renderer, const AffineTransform& toTarget) override;
    std::string getDescription() const override { return "Sprite"; }

    // Draws `part` of the picture (in content-box units, y up) where it sits in the box,
    // honouring the flips; the progress timer shows its bar through this.
    void drawPart(Renderer& renderer, const AffineTransform& toTarget, const Rect& part,
                  Color4B color) const;
    // The colour and opacity the picture is drawn with.
    Color4B drawColor() const { return {color_.r, color_.g, color_.b, opacity_}; }

  protected:
    std::function<void()> textureChanged_;
    Sprite();

    RefPtr<Texture> texture_;
    BlendFunc blend_ = kBlendNormal;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
