/*
 * An off-screen canvas: nodes are drawn into a texture that a child sprite shows. begin creates a
 * renderer on the texture, drawNode and clear paint through it, and end drops it. Between passes
 * the canvas remembers which box was left clear and the texture version that this holds for.
 */
#include "engine/RenderTexture.h"

#include "CairoTexture.h"
#include "cairo/CairoRenderer.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace engine {

RenderTexture* RenderTexture::create(int pixelsWide, int pixelsHigh) {
    auto* canvas = new RenderTexture();
    canvas->autorelease();
    canvas->init();
    canvas->anchor_ = {0.5f, 0.5f};
    canvas->texture_ = Texture::create(pixelsWide, pixelsHigh);
    canvas->setContentSize(canvas->texture_->getContentSize());
    canvas->sprite_ = Sprite::createWithTexture(canvas->texture_.get());
    canvas->sprite_->setPosition(canvas->getContentSize().width / 2,
                                 canvas->getContentSize().height / 2);
    canvas->addChild(canvas->sprite_.get());
    return canvas;
}

RenderTexture::~RenderTexture() = default;

// What the last begin/end's erases left clear still holds when nothing has changed the
// picture since (every change counts in its version).
void RenderTexture::begin() {
    // A second begin before end keeps the running renderer.
    if (renderer_) return;
    renderer_ = std::make_unique<CairoRenderer>(texture_.get());
    if (texture_->pixels().version == clearedAt_)
        renderer_->assumeCleared({cleared_[0], cleared_[1], cleared_[2], cleared_[3]});
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (renderer_) {
        renderer_->clear({r, g, b, a});
        return;
    }
    // Outside begin and end a renderer is made for this one clear; the running one is left to end.
    CairoRenderer once(texture_.get());
    once.clear({r, g, b, a});
}

void RenderTexture::end() {
    if (!renderer_) return;
    // The box must be read before the renderer goes. The version is taken afterwards, so a change
    // made while the renderer is destroyed is counted in it.
    const CairoRenderer::PixelBox box = renderer_->clearedBox();
    cleared_[0] = box.x0, cleared_[1] = box.y0, cleared_[2] = box.x1, cleared_[3] = box.y1;
    renderer_.reset();
    clearedAt_ = texture_->pixels().version;
}

void RenderTexture::drawNode(Node* node) {
    // Draws nothing outside begin and end.
    if (!renderer_ || !node) return;
    node->visit(*renderer_, renderer_->baseTransform());
}

Renderer* RenderTexture::getRenderer() const {
    return renderer_.get();
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    std::string folder = FileUtils::instance().getWritablePath();
    // The file name is appended directly, so the folder needs its closing slash.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (!texture_->saveToPNG(folder + fileName)) {
        debugLog("RenderTexture: cannot save \"%s\" in \"%s\"", fileName.c_str(), folder.c_str());
        return false;
    }
    Trace::instance().emit("saved " + fileName);
    return true;
}

}  // namespace engine
