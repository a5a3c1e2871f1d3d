/*
 * Builds the screen layer in two steps, allocation and then init; the scene is returned even when
 * the layer could not be built.
 */
#include "MainScreen.h"

#include "BannerSqueeze.h"
#include "engine/Scene.h"

engine::Scene* MainScreen::scene() {
    engine::Scene* scene = BannerSqueeze::createScene();
    if (MainScreen* layer = create()) scene->addChild(layer);
    return scene;
}

MainScreen* MainScreen::create() {
    auto* layer = new MainScreen();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}
