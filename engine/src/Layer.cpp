/*
 * Gives a node touch and key input by registering it with the director's dispatcher. The enabled
 * flags record what is wanted, while registration follows whether the layer is running: a setter
 * called earlier just stores its flag, onEnter registers according to the flags, and onExit
 * withdraws. LayerColor adds a filled rectangle as large as the layer.
 */
#include "engine/Layer.h"

#include "TouchDispatcher.h"
#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
// Null when there is no director, so a layer can still be destroyed or exit then; callers skip the
// dispatcher in that case.
TouchDispatcher* liveDispatcher() {
    Director* d = Director::peekInstance();
    return d ? &d->touchDispatcher() : nullptr;
}
}  // namespace

Layer::Layer() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
}

Layer::~Layer() {
    // The dispatcher is handed plain `this` pointers, so the layer withdraws before its memory
    // goes.
    if (TouchDispatcher* d = liveDispatcher()) {
        d->removeTouchLayer(this);
        d->removeKeypadLayer(this);
    }
}

Layer* Layer::create() {
    Layer* layer = new Layer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (TouchDispatcher* d = liveDispatcher()) {
        if (enabled)
            d->addTouchLayer(this);
        else
            d->removeTouchLayer(this);
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (TouchDispatcher* d = liveDispatcher()) {
        if (enabled)
            d->addKeypadLayer(this);
        else
            d->removeKeypadLayer(this);
    }
}

void Layer::onEnter() {
    if (TouchDispatcher* d = liveDispatcher()) {
        if (touchEnabled_) d->addTouchLayer(this);
        if (keypadEnabled_) d->addKeypadLayer(this);
    }
    Node::onEnter();
}

// The flags are left as they are, so entering again restores the same input.
void Layer::onExit() {
    if (TouchDispatcher* d = liveDispatcher()) {
        d->removeTouchLayer(this);
        d->removeKeypadLayer(this);
    }
    Node::onExit();
}

LayerColor* LayerColor::create(Color4B color) {
    auto* layer = new LayerColor();
    layer->init();
    layer->fill_ = color;
    layer->autorelease();
    return layer;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toTarget) {
    Color4B c = fill_;
    // Scales the fill's own alpha by the node's opacity: alpha 200 at opacity 128 gives 200 * 128
    // / 255 = 100.
    c.a = static_cast<uint8_t>(c.a * opacity_ / 255);
    renderer.fillRect(Rect(0, 0, contentSize_.width, contentSize_.height), toTarget, c);
}

}  // namespace engine
