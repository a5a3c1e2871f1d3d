/*
 * Builds a frame animation from image files: each one goes through the shared texture cache and
 * becomes a frame, in list order.
 */
#include "engine/Animation.h"

#include "engine/TextureCache.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithFiles(const std::vector<std::string>& files, double delayPerUnit) {
    Animation* animation = create();
    for (const std::string& file : files) animation->addSpriteFrameWithFileName(file);
    animation->setDelayPerUnit(delayPerUnit);
    return animation;
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    addSpriteFrameWithTexture(TextureCache::instance().addImage(file));
}

void Animation::addSpriteFrameWithTexture(Texture* texture) {
    // A null texture adds no frame, so the animation can have fewer frames than files.
    if (texture) frames_.emplace_back(texture);
}

}  // namespace engine
