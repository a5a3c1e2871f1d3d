/*
 * Shows one picture scaled to the screen while the next screen's pictures are being prepared, then
 * replaces itself through a single timer. Control runs from scene() through create() to init(),
 * which sets the host state and schedules RunMyScene; onEnter names the pictures to decode.
 */
#include "shell/SplashScreen.h"

#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Scene.h"
#include "services/ScenePictures.h"
#include "shell/MainScreen.h"

namespace {
constexpr double kSplashSeconds = 0.5;
}

engine::Scene* SplashScreen::scene() {
    engine::Scene* scene = BannerSqueeze::createScene();
    if (SplashScreen* layer = create()) scene->addChild(layer);
    return scene;
}

SplashScreen* SplashScreen::create() {
    auto* layer = new SplashScreen();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SplashScreen::init() {
    if (!Layer::init()) return false;
    GoogleAnalytics::sendScreen(ScreenName::SplashScreen);
    isMainScreen = 0;
    demoClass::VESKPromotion_HideMoreButton();
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);

    splashPicture = engine::Sprite::create("Default~ipad 2.png");
    splashPicture->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    splashPicture->setScale(designScaleX(), designScaleY());
    addChild(splashPicture);

    scheduleOnce(&SplashScreen::RunMyScene, kSplashSeconds);
    return true;
}

void SplashScreen::onEnter() {
    Layer::onEnter();
    picturesAhead = ScenePictures::decodeAhead(ScenePictures::mainScreen());
}

// The menu is built only now, when the timer fires, so the splash is already on screen and the
// decoding has had its head start before MainScreen is constructed.
void SplashScreen::RunMyScene(float) {
    BannerSqueeze::replaceScene(MainScreen::scene());
}
