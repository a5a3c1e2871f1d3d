/*
 * Draws a texture, or a part of one, at its own size and mirrored on request. Both setTexture
 * forms end in the one taking a Texture, which keeps the content size in step with the picture;
 * the create and init methods go through it too. draw passes the whole picture to drawPart, where
 * flipping is worked out.
 */
#include "engine/Sprite.h"

#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() {
    anchor_ = {0.5f, 0.5f};
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = create();
    sprite->initWithFile(file);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = create();
    sprite->initWithTexture(texture);
    return sprite;
}

bool Sprite::initWithFile(const std::string& file) {
    setTexture(file);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    setTexture(texture);
    return texture != nullptr;
}

// Null is allowed: the size becomes zero and draw does nothing. textureChanged_ runs last, so it
// sees the new texture and size.
void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    setContentSize(texture ? texture->getContentSize() : Size{});
    if (textureChanged_) textureChanged_();
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::instance().addImage(file));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toTarget) {
    if (!texture_) return;
    const Size tex = texture_->getContentSize();
    drawPart(renderer, toTarget, Rect(0, 0, tex.width, tex.height), drawColor());
}

void Sprite::drawPart(Renderer& renderer, const AffineTransform& toTarget, const Rect& part,
                      Color4B color) const {
    if (!texture_ || part.size.width <= 0 || part.size.height <= 0) return;
    // The picture is drawn at its own pixel size from the box's corner; a flip reads the
    // mirrored part of the picture and mirrors it back into place.
    const Size tex = texture_->getContentSize();
    Rect source = part;
    AffineTransform place{1, 0, 0, 1, part.origin.x, part.origin.y};
    if (flipX_) {
        // With a picture 100 wide, a part at x 10 and width 20 reads from x 70; the mirrored
        // placement then runs from 30 back to 10, covering the same area as without the flip.
        source.origin.x = tex.width - part.getMaxX();
        place.a = -1;
        place.tx = part.getMaxX();
    }
    if (flipY_) {
        source.origin.y = tex.height - part.getMaxY();
        place.d = -1;
        place.ty = part.getMaxY();
    }
    renderer.drawTexture(texture_.get(), source, toTarget * place, color, blend_);
}

}  // namespace engine
