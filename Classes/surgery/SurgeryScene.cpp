#include "surgery/SurgeryScene.h"

#include <cstdio>

#include "actions/SoundAction.h"
#include "core/BannerSqueeze.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/Level_Screen.h"
#include "shell/RoundFadeTransition.h"

using engine::Vec2;

namespace {
const char* const kSiren = "Ambulance Sound.mp3";
}  // namespace

SurgeryScene::SurgeryScene(const char* analyticsScreenName) : screenName(analyticsScreenName) {}

SurgeryScene::~SurgeryScene() = default;

engine::Scene* SurgeryScene::newSurgeryScene() {
    return BannerSqueeze::createScene();
}

// ---------------------------------------------------------------- the build's pieces

bool SurgeryScene::beginSurgeryBuild() {
    if (!Layer::init()) return false;
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    return true;
}

bool SurgeryScene::addSettingPanel(int z, bool setUp) {
    settingPanel = SettingPanel::create();
    if (!settingPanel) return false;
    addChild(settingPanel, z);
    if (setUp) settingPanel->setSettingPanel(false, false, 1);
    return true;
}

bool SurgeryScene::addHintAndParticles(int hintZ, int particlesZ) {
    hint = HintAnimation::create();
    particles = ParticleSetup::create();
    if (!hint || !particles) return false;
    addChild(hint, hintZ);
    addChild(particles, particlesZ);
    return true;
}

void SurgeryScene::sendScreenName() {
    if (screenNameSent) return;
    screenNameSent = true;
    GoogleAnalytics::sendScreen(screenName);
}

bool SurgeryScene::finishBuild() {
    sendScreenName();
    return true;
}

void SurgeryScene::TouchEnable(float) {
    setTouchEnabled(true);
}

void SurgeryScene::KeyPadEnable(float) {
    setKeypadEnabled(true);
}

// ---------------------------------------------------------------- geometry

float SurgeryScene::designX() const {
    return designScaleX();
}
float SurgeryScene::designY() const {
    return designScaleY();
}
float SurgeryScene::meanDesignScale() const {
    return ::meanDesignScale();
}
float SurgeryScene::W() const {
    return My_ScreenSize.width;
}
float SurgeryScene::H() const {
    return My_ScreenSize.height;
}

Vec2 SurgeryScene::scaled(Vec2 design) const {
    return {design.x * designX(), design.y * designY()};
}

std::string SurgeryScene::numbered(const char* pattern, int n) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

engine::AudioEngine& SurgeryScene::audio() {
    return engine::AudioEngine::instance();
}

// ---------------------------------------------------------------- the touch lock

void SurgeryScene::holdTouchOFF(float seconds) {
    touchLock = true;
    touchHold = true;
    unschedule(&SurgeryScene::setIsTouch);
    scheduleOnce(&SurgeryScene::setIsTouch, secondsOf(seconds));
}

void SurgeryScene::setIsTouch(float) {
    touchLock = false;
    touchHold = false;
}

// ---------------------------------------------------------------- prompts and paced effects

bool SurgeryScene::checkVocalOnce(int n) {
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= promptPlayed.size()) promptPlayed.resize(n + 1, false);
    if (promptPlayed[n]) return false;
    promptPlayed[n] = true;
    return true;
}

void SurgeryScene::playVocal(const char* file) {
    audio().stopEffect(vocalId);
    vocalId = audio().playEffect(file);
}

void SurgeryScene::checkAndPlayVocalOnce(int n, const char* file) {
    if (checkVocalOnce(n)) playVocal(file);
}

void SurgeryScene::playSfx(const char* file) {
    if (isRubbing) return;
    rubSoundId = audio().playEffect(file);
    isRubbing = true;
    scheduleOnce(&SurgeryScene::setIsRub, kPaceSeconds);
}

void SurgeryScene::setIsRub(float) {
    audio().stopEffect(rubSoundId);
    isRubbing = false;
}

// ---------------------------------------------------------------- red alarm

void SurgeryScene::createRedAlarm(uint8_t startOpacity) {
    redAlarm = engine::Sprite::create("Screen_Red.png");
    redAlarm->setPosition(W() / 2, H() / 2);
    redAlarm->setScale(designX(), designY());
    redAlarm->setOpacity(startOpacity);
    addChild(redAlarm, kRedAlarmZ);
    setRedEffect();
}

void SurgeryScene::setRedEffect() {
    redAlarm->setVisible(true);
    auto* pulse = engine::Repeat::create(seq(fadeTo(0.3, 100), fadeTo(0.3, 255)), 20);
    redAlarm->runAction(engine::RepeatForever::create(seq(pulse, fadeTo(0, 0))));
    if (sirenStarted) return;
    sirenStarted = true;
    redAlarm->runAction(
        seq(SoundAction::create(kSiren, 8.34f), SoundAction::create(kSiren, 3.66f)));
}

void SurgeryScene::stopRedEffect() {
    redAlarm->stopAllActions();
    redAlarm->setVisible(false);
    audio().stopAllEffects();
}

// ---------------------------------------------------------------- progress bar

void SurgeryScene::createProgressBar() {
    progressBarFrame = engine::Sprite::create("ProgerssBar_1.png");
    progressBarFrame->setPosition(W() / 2, H() + kProgressParkedAbove * designY());
    progressBarFrame->setScale(designX(), designY());
    addChild(progressBarFrame, kProgressFrameZ);

    progressBar = engine::ProgressTimer::create(engine::Sprite::create("ProgerssBar_2.png"));
    progressBar->setScale(designX(), designY());
    engine::Size frame = progressBarFrame->getContentSize();
    progressBar->setPosition(frame.width / 2 - 6, frame.height / 2 + 14);
    progressBar->setMidpoint({0, 1});
    progressBar->setBarChangeRate({1, 0});
    progressBar->setType(engine::ProgressTimer::Type::Bar);
    progressBar->setPercentage(0);
    progressBarFrame->addChild(progressBar, kProgressBarZ);
}

void SurgeryScene::progressBarIn(double after) {
    auto* drop =
        easeBackOut(moveTo(kProgressBarSeconds, {W() / 2, H() - kProgressParkedAbove * designY()}));
    if (after > 0)
        progressBarFrame->runAction(seq(delay(after), drop));
    else
        progressBarFrame->runAction(drop);
}

void SurgeryScene::progressBarOut() {
    progressBarFrame->runAction(
        easeBackIn(moveTo(kProgressBarSeconds, {W() / 2, H() + kProgressParkedAbove * designY()})));
}

// ---------------------------------------------------------------- the body's zoom

void SurgeryScene::createBodyLayer() {
    bodyLayer = engine::Layer::create();
    addChild(bodyLayer, 0);
    bodyLayer->setScale(1.2f);
    bodyLayer->runAction(seq(delay(1), scaleTo(1, 1, 1)));
    bodyScale = {1, 1};
}

void SurgeryScene::ViewZoomIn() {
    bodyLayer->stopAllActions();
    bodyLayer->runAction(scaleTo(kZoomSeconds, bodyScale.x + zoomStep(), bodyScale.y + zoomStep()));
}

void SurgeryScene::ViewZoomOut(float) {
    bodyLayer->stopAllActions();
    bodyLayer->runAction(scaleTo(kZoomSeconds, bodyScale.x, bodyScale.y));
}

bool SurgeryScene::isZoomed() const {
    return bodyLayer->getScaleX() != bodyScale.x;
}

// ---------------------------------------------------------------- the way back

void SurgeryScene::keyBackClicked() {
    if (isSettingWorking) return;
    if (onBackKey()) return;
    leaveForLevelMap();
}

void SurgeryScene::leaveForLevelMap() {
    setKeypadEnabled(false);
    setTouchEnabled(false);
    audio().stopAllEffects();
    unscheduleAllSelectors();
    // The whole level stops where it is: tools, panels and the services' pending bursts too,
    // so nothing of it sounds or moves over the way back.
    pauseSchedulerAndActionsInTree();
    replaceByLevelMap();
}

void SurgeryScene::replaceByLevelMap() {
    BannerSqueeze::replaceScene(
        RoundFadeTransition::create(static_cast<float>(kWayBackSeconds), Level_Screen::scene()));
}
