/*
 * Gives a surgery level its common machinery as separate pieces. Build helpers create the nodes
 * and keep plain pointers to them, and later calls animate the nodes through those pointers, so
 * the alarm, the bar and the body layer must be created before anything pulses, moves or zooms
 * them. The style handed in at creation is stored, because the later moves read it again. Short
 * locks, on touch and on the paced effect, are flags that a one-shot timer on the scene clears.
 * Leaving for the map cancels those timers, then freezes the whole tree.
 */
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

// Defined here so that the sceneOf template in the header can make its scene without knowing
// BannerSqueeze.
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

// Both are created before either is added, so when one fails neither joins the scene.
bool SurgeryScene::addHintAndParticles(int hintZ, int particlesZ) {
    hint = HintAnimation::create();
    particles = ParticleSetup::create();
    if (!hint || !particles) return false;
    addChild(hint, hintZ);
    addChild(particles, particlesZ);
    return true;
}

void SurgeryScene::onEnter() {
    Layer::onEnter();
    // whichLevel is read at this moment, so it must already name the level when the scene is
    // entered.
    levelPictures = ScenePictures::decodeAhead(ScenePictures::level(whichLevel));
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

// The unused float gives this the signature of a timer, so it can be scheduled as well as called
// directly.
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
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::meanDesignScale();
}
float SurgeryScene::W() const {
    return My_ScreenSize.width;
}
float SurgeryScene::H() const {
    return My_ScreenSize.height;
}

// With designX 1.5 and designY 2, the design point (100, 200) becomes (150, 400).
Vec2 SurgeryScene::scaled(Vec2 design) const {
    return {design.x * designX(), design.y * designY()};
}

// The pattern must hold exactly one int conversion such as %d. The result is cut at 127
// characters, the buffer's size less its terminator.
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
    // Drops the timer of an earlier hold. A hold of 1 s followed half a second later by one of 2 s
    // then ends at 2.5 s; without this line the first timer would open the lock at 1 s.
    unschedule(&SurgeryScene::setIsTouch);
    scheduleOnce(&SurgeryScene::setIsTouch, secondsOf(seconds));
}

// Called directly, it lifts the lock early. A timer still pending then just clears both flags
// again, and a newer hold cancels that timer first.
void SurgeryScene::setIsTouch(float) {
    touchLock = false;
    touchHold = false;
}

// ---------------------------------------------------------------- prompts and paced effects

bool SurgeryScene::checkVocalOnce(int n) {
    // Asking uses the prompt up: the first call for n records it and returns true, whether or not
    // the caller then plays anything. A negative n is refused, since it would index before the
    // vector.
    if (n < 0) return false;
    // Grows on demand: n = 4 on an empty vector makes five entries, and 0 to 3 still count as
    // unplayed.
    if (static_cast<size_t>(n) >= promptPlayed.size()) promptPlayed.resize(n + 1, false);
    if (promptPlayed[n]) return false;
    promptPlayed[n] = true;
    return true;
}

// Stops the earlier prompt by its id, so the siren and tool sounds go on underneath.
void SurgeryScene::playVocal(const char* file) {
    audio().stopEffect(vocalId);
    vocalId = audio().playEffect(file);
}

void SurgeryScene::checkAndPlayVocalOnce(int n, const char* file) {
    if (checkVocalOnce(n)) playVocal(file);
}

// Calls that come while isRubbing is set are dropped, not queued, so a caller may ask as often as
// it likes while a finger moves. The id is kept because setIsRub cuts this very sound when it
// opens the window again.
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
    RedAlarmStyle style;
    style.startOpacity = startOpacity;
    createRedAlarm(style);
}

void SurgeryScene::createRedAlarm(const RedAlarmStyle& style) {
    // Stored before anything else, because setRedEffect below takes its pulses and siren from the
    // member, not from the argument.
    redAlarmStyle = style;
    redAlarm = engine::Sprite::create("Screen_Red.png");
    redAlarm->setPosition(W() / 2, H() / 2);
    redAlarm->setScale(designX(), designY());
    // The starting opacity shapes just the first fade: from 0 the alarm rises to 100 and then 255,
    // from 255 it dims to 100 first.
    redAlarm->setOpacity(style.startOpacity);
    addChild(redAlarm, style.z);
    setRedEffect();
}

void SurgeryScene::setRedEffect() {
    const RedAlarmStyle& style = redAlarmStyle;
    redAlarm->setVisible(true);
    // One pulse lasts 0.6 s, so the default 20 take 12 s.
    auto* pulse = seq(fadeTo(0.3, 100), fadeTo(0.3, 255));
    // Without dimsAndAgain a counted pulse ends on its fade to 255, so the alarm stays fully red
    // until it is faded or hidden. With it, each round ends at opacity 0 and the next one begins
    // by rising to 100.
    if (style.pulses == 0)
        redAlarm->runAction(engine::RepeatForever::create(pulse));
    else if (style.dimsAndAgain)
        redAlarm->runAction(engine::RepeatForever::create(
            seq(engine::Repeat::create(pulse, style.pulses), fadeTo(0, 0))));
    else
        redAlarm->runAction(engine::Repeat::create(pulse, style.pulses));
    // Calling this again restarts the pulse alone. stopRedEffect leaves the flag set, so the siren
    // does not return with the alarm.
    if (sirenStarted) return;
    sirenStarted = true;
    // The looping sound belongs to the audio engine and is stopped by its id. The two plays are an
    // action of the alarm, so stopping the alarm's actions also cancels a play that has not begun.
    if (style.loopingSiren)
        sirenSoundId = audio().playEffect(kSiren, true);
    else
        redAlarm->runAction(
            seq(SoundAction::create(kSiren, 8.34f), SoundAction::create(kSiren, 3.66f)));
}

void SurgeryScene::stopRedEffect() {
    redAlarm->stopAllActions();
    redAlarm->setVisible(false);
    // Every effect is cut, prompts included, because the two-play siren leaves no id here to stop
    // it by.
    audio().stopAllEffects();
}

void SurgeryScene::fadeRedAlarm(double seconds) {
    // The endless pulse has to go first, or it would keep setting the opacity against the fade.
    redAlarm->stopAllActions();
    redAlarm->runAction(fadeTo(seconds, 0));
    audio().stopEffect(sirenSoundId);
}

// ---------------------------------------------------------------- progress bar

void SurgeryScene::createProgressBar() {
    createProgressBar(ProgressBarStyle{});
}

void SurgeryScene::createProgressBar(const ProgressBarStyle& style) {
    progressBarStyle = style;
    if (style.beside) {
        createProgressBarBeside(*style.beside);
        return;
    }
    progressBarFrame = engine::Sprite::create("ProgerssBar_1.png");
    progressBarFrame->setPosition(W() / 2, H() + kProgressParkedAbove * designY());
    progressBarFrame->setScale(designX(), designY());
    addChild(progressBarFrame, kProgressFrameZ);

    progressBar = engine::ProgressTimer::create(engine::Sprite::create("ProgerssBar_2.png"));
    progressBar->setScale(designX(), designY());
    engine::Size frame = progressBarFrame->getContentSize();
    // The bar is a child of the frame and is placed in the frame's own picture units: a frame of
    // 200 by 60 puts it at (94, 44). Moving the frame therefore carries the bar along.
    progressBar->setPosition(frame.width / 2 - 6, frame.height / 2 + 14);
    progressBar->setMidpoint(style.barMidpoint);
    // The bar grows along x alone. With the default midpoint x of 0 it fills from the left, so 50
    // % shows the left half.
    progressBar->setBarChangeRate({1, 0});
    progressBar->setType(engine::ProgressTimer::Type::Bar);
    progressBar->setPercentage(0);
    progressBarFrame->addChild(progressBar, kProgressBarZ);
}

void SurgeryScene::createProgressBarBeside(const ProgressBarStyle::Beside& beside) {
    progressBarFrame = engine::Sprite::create("ProgerssBar_1.png");
    progressBarFrame->setPosition(scaled(beside.frameParked));
    progressBarFrame->setScale(designX(), designY());
    beside.parent->addChild(progressBarFrame, beside.z);

    progressBar = engine::ProgressTimer::create(engine::Sprite::create("ProgerssBar_2.png"));
    progressBar->setType(engine::ProgressTimer::Type::Bar);
    progressBar->setMidpoint(progressBarStyle.barMidpoint);
    progressBar->setBarChangeRate({1, 0});
    progressBar->setPercentage(0);
    progressBar->setPosition(scaled(beside.barParked));
    progressBar->setScale(designX(), designY());
    // Frame and bar are siblings here, so moveProgressBar has to move both. Added after the frame
    // at the same z, the bar draws over it.
    beside.parent->addChild(progressBar, beside.z);
}

void SurgeryScene::progressBarIn(double after) {
    moveProgressBar(true, after);
}

void SurgeryScene::progressBarOut() {
    moveProgressBar(false, progressBarStyle.outAfter);
}

void SurgeryScene::moveProgressBar(bool in, double after) {
    const ProgressBarStyle& style = progressBarStyle;
    // The way in overshoots and settles; the way out does the same in reverse unless the style
    // turns that off.
    auto ease = [&](engine::ActionInterval* move) {
        return in || !style.outEasesBackIn ? easeBackOut(move) : easeBackIn(move);
    };
    auto run = [&](engine::Node* node, Vec2 to) {
        auto* move = ease(moveTo(style.seconds, to));
        if (after > 0)
            node->runAction(seq(delay(after), move));
        else
            node->runAction(move);
    };
    if (style.beside) {
        const ProgressBarStyle::Beside& b = *style.beside;
        // Both nodes get the same delay, time and easing, which keeps them together on the way.
        run(progressBarFrame, scaled(in ? b.frameShown : b.frameParked));
        run(progressBar, scaled(in ? b.barShown : b.barParked));
        return;
    }
    // The same distance serves both sides of the edge: with H 1024 and designY 1 the frame waits
    // at 1104 and shows at 944.
    float offset = kProgressParkedAbove * designY();
    run(progressBarFrame, {W() / 2, in ? H() - offset : H() + offset});
}

// ---------------------------------------------------------------- the body's zoom

void SurgeryScene::createBodyLayer() {
    addBodyLayer();
    openBodyZoom(OpeningZoom{});
}

void SurgeryScene::addBodyLayer() {
    bodyLayer = engine::Layer::create();
    addChild(bodyLayer, 0);
    // The rest scale that isZoomed and both view zooms go by.
    bodyScale = {1, 1};
}

// `then` is the tail of the layer's own action. zoomBody, ViewZoomIn and ViewZoomOut begin by
// stopping those actions, so one of them called during the opening drops `then` for good.
void SurgeryScene::openBodyZoom(const OpeningZoom& zoom, engine::FiniteTimeAction* then) {
    bodyLayer->setScale(zoom.from);
    engine::ActionInterval* settle = scaleTo(zoom.seconds, 1, 1);
    if (zoom.easesOut) settle = easeOut(settle);
    if (zoom.wait > 0 && then)
        bodyLayer->runAction(seq(delay(zoom.wait), settle, then));
    else if (zoom.wait > 0)
        bodyLayer->runAction(seq(delay(zoom.wait), settle));
    else if (then)
        bodyLayer->runAction(seq(settle, then));
    else
        bodyLayer->runAction(settle);
}

void SurgeryScene::zoomBody(Vec2 anchor, float scale, std::optional<Vec2> to, bool easeInward) {
    // Two zooms running together would fight over the scale.
    bodyLayer->stopAllActions();
    bodyLayer->setAnchorPoint(anchor);
    // bodyScale is left alone, so isZoomed and ViewZoomOut still go by the rest scale set earlier.
    engine::ActionInterval* zoom = scaleToDesign(kZoomSeconds, scale);
    zoom = easeInward ? easeIn(zoom) : easeOut(zoom);
    if (to)
        bodyLayer->runAction(spawn(zoom, moveTo(kZoomSeconds, *to)));
    else
        bodyLayer->runAction(spawn(zoom));
}

engine::ScaleTo* SurgeryScene::scaleToDesign(double s, float factor) {
    return scaleTo(s, factor * designX(), factor * designY());
}

void SurgeryScene::ViewZoomIn() {
    bodyLayer->stopAllActions();
    // The target is absolute, so a second call does not zoom further: from a bodyScale of 1 and a
    // step of 0.08 both calls end at 1.08.
    bodyLayer->runAction(scaleTo(kZoomSeconds, bodyScale.x + zoomStep(), bodyScale.y + zoomStep()));
}

void SurgeryScene::ViewZoomOut(float) {
    bodyLayer->stopAllActions();
    bodyLayer->runAction(scaleTo(kZoomSeconds, bodyScale.x, bodyScale.y));
}

bool SurgeryScene::isZoomed() const {
    // Looks at x alone and allows no tolerance, so it is also true while the opening zoom is still
    // settling.
    return bodyLayer->getScaleX() != bodyScale.x;
}

// ---------------------------------------------------------------- the way back

void SurgeryScene::keyBackClicked() {
    if (isSettingWorking) return;
    // The hook comes after the setting check and before leaving, so a scene can use the key up and
    // stay.
    if (onBackKey()) return;
    leaveForLevelMap();
}

void SurgeryScene::leaveForLevelMap() {
    // Input goes off first, so a second back press during the transition cannot replace the scene
    // again.
    setKeypadEnabled(false);
    setTouchEnabled(false);
    audio().stopAllEffects();
    // Pending timers such as TouchEnable or KeyPadEnable would otherwise switch input back on
    // during the way out.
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
