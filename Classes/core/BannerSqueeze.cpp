/*
 * Wraps scene creation and the director's scene changes so that the banner's scale moves from one
 * scene to the next. Run, push and replace each hand over from the running scene first and then
 * ask the director for the change.
 */
#include "core/BannerSqueeze.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Settings.h"

engine::Scene* BannerSqueeze::createScene() {
    engine::Scene* scene = engine::Scene::create();
    anchorScene(scene);
    return scene;
}

void BannerSqueeze::anchorScene(engine::Scene* scene) {
    if (!scene) return;
    bool pinnedAtTop = engine::Settings::instance().getBoolForKey("Ad_Gravity_Bottom");
    scene->setAnchorPoint({0.5f, pinnedAtTop ? 1.0f : 0.0f});
}

void BannerSqueeze::handOver(engine::Scene* outgoing, engine::Scene* incoming) {
    if (outgoing) {
        // Stopping comes before the reset: a squeeze still easing would otherwise go on changing
        // the scale after it was set to 1.
        outgoing->stopAllActions();
        outgoing->setScaleY(1);
    }
    if (incoming) {
        incoming->setScaleY(1);
        incoming->setScaleY(engine::Settings::instance().getFloatForKey("Scale_Ratio"));
    }
}

void BannerSqueeze::runWithScene(engine::Scene* scene) {
    // Leaving before the hand-over keeps the running scene's squeeze when there is no scene to
    // change to.
    if (!scene) return;
    auto* director = engine::Director::getInstance();
    handOver(director->getRunningScene(), scene);
    director->runWithScene(scene);
}

void BannerSqueeze::pushScene(engine::Scene* scene) {
    if (!scene) return;
    auto* director = engine::Director::getInstance();
    handOver(director->getRunningScene(), scene);
    director->pushScene(scene);
}

void BannerSqueeze::replaceScene(engine::Scene* scene) {
    if (!scene) return;
    auto* director = engine::Director::getInstance();
    handOver(director->getRunningScene(), scene);
    director->replaceScene(scene);
}
