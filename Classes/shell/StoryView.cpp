/*
 * Tells a level's story as a timed sequence and then swaps in that level's scene. init builds
 * everything unseen (picture and button at scale 0, lines at opacity 0) and schedules
 * openStoryPopup, which sets up all later steps at once as delayed actions on the nodes. The
 * timer, the close button and the back key meet in closeStoryPopup, which tidies up and calls
 * ReplaceMyScene. Picture, text, sound and timing follow `storyLevel`, copied in init, while the
 * next scene is looked up from `whichLevel` when the story ends.
 */
#include "shell/StoryView.h"

#include <cstdio>

#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "language/VeskMultiLanguageString.h"
#include "levels/LevelScenes.h"
#include "services/ScenePictures.h"
#include "shell/Level_Screen.h"

namespace {
// Seconds each line of a level's story stays up, by level.
constexpr float kLineSeconds[StoryView::kLevelCount] = {
    1.6425f, 1.72f, 2.18f, 1.9166666f, 1.92f, 1.99f, 2.2333333f, 2.19f, 1.55f, 2.3733332f};
constexpr float kUnknownLevelLineSeconds = 2;

// A level's surgery scene comes from LevelScenes; tests may put their own builder in its place.
// A level without a builder would end its story without a change of scene.
std::array<StoryView::SceneBuilder, StoryView::kLevelCount>& levelScenes() {
    // The table is filled on the first call, so no builder is looked up during static
    // initialisation. Index 0 holds level 1, hence the i + 1 here and the level - 1 at the other
    // uses.
    static std::array<StoryView::SceneBuilder, StoryView::kLevelCount> builders = [] {
        std::array<StoryView::SceneBuilder, StoryView::kLevelCount> initial{};
        for (int i = 0; i < StoryView::kLevelCount; ++i) initial[i] = LevelScenes::builderOf(i + 1);
        return initial;
    }();
    return builders;
}

static_assert(StoryView::kLevelCount == LevelScenes::kCount, "one story per surgery scene");

// The range check that must come before a level is used as an index into the tables above, which
// have no entry for 0 or 11.
bool isLevel(int level) {
    return level >= 1 && level <= StoryView::kLevelCount;
}

constexpr double kTouchOnSeconds = 2;
constexpr double kBackKeyOnSeconds = 3;
constexpr double kOpenSeconds = 0.5;
constexpr double kPopSeconds = 0.5;
constexpr double kNarrationDelay = 0.5;
constexpr double kLineFirstDelay = 0.6;
constexpr double kLineFadeSeconds = 0.1;
constexpr double kAutoCloseAfterLines = 0.3;
constexpr double kClosePulseSeconds = 0.1;
constexpr float kClosePulseGrowth = 1.1f;
constexpr float kCloseInset = 80;
constexpr float kButtonHeightShare = 0.8f;  // the phone layout's squat buttons
constexpr int kBitmapFontLanguage = 13;     // en
constexpr int kSmallTextLanguage = 41;      // ru
constexpr float kLineScale = 0.6f;
constexpr float kSmallLineScale = 0.5f;
constexpr float kLineX = 384;
constexpr float kLineY = 90;
constexpr float kLineDrop = 30;
constexpr float kLineRise = 60;
const engine::Color3B kLineColour{0, 65, 85};

// snprintf cuts the text at 63 characters, so a longer pattern would give a wrong file name or key
// but not overrun the buffer.
std::string formatted(const char* pattern, int a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string formatted(const char* pattern, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}
}  // namespace

float StoryView::lineSecondsOf(int level) {
    return isLevel(level) ? kLineSeconds[level - 1] : kUnknownLevelLineSeconds;
}

int StoryView::lineCountOf(int level) {
    return level == 1 || level == 8 ? 4 : 3;
}

StoryView::SceneBuilder StoryView::levelSceneBuilder(int level) {
    return isLevel(level) ? levelScenes()[level - 1] : nullptr;
}

// A level outside the range is ignored. The table is shared by all stories, so a builder put here
// stays until it is set again or resetLevelSceneBuilders runs.
void StoryView::setLevelSceneBuilder(int level, SceneBuilder builder) {
    if (isLevel(level)) levelScenes()[level - 1] = builder;
}

void StoryView::resetLevelSceneBuilders() {
    for (int level = 1; level <= kLevelCount; ++level)
        levelScenes()[level - 1] = LevelScenes::builderOf(level);
}

engine::Scene* StoryView::scene() {
    engine::Scene* scene = BannerSqueeze::createScene();
    if (StoryView* layer = create()) scene->addChild(layer);
    return scene;
}

std::string StoryView::pictureOf(int level) {
    return formatted("imgStory_%d.png", level);
}

// The new object starts with one reference: a failed init releases it, and a good one hands it to
// the autorelease pool, so the caller must add it to a parent or retain it.
StoryView* StoryView::create() {
    auto* layer = new StoryView();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

StoryView::~StoryView() = default;

// The height uses the mean of both scales, so a stretched screen distorts the button less. With
// scales 1.2 and 1.0 the result is 1.2 wide and 0.8 * 1.1 = 0.88 high.
engine::Vec2 StoryView::buttonScale() const {
    float mean = (designScaleX() + designScaleY()) / 2;
    return {designScaleX(), kButtonHeightShare * mean};
}

// Named once the fade from the map is over: the map, and the menu's pictures it names, are gone
// by then, so a large level does not decode beside them.
void StoryView::onEnterTransitionDidFinish() {
    TouchStoringLayer::onEnterTransitionDidFinish();
    picturesAhead = ScenePictures::decodeAhead(ScenePictures::level(whichLevel));
}

bool StoryView::init() {
    if (!Layer::init()) return false;
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    // Input stays off until the two timers below turn it on. Both come after the narration has
    // started at 1 s, so a tap or back key that ends the story finds `storySoundId` already set.
    setTouchEnabled(false);
    setKeypadEnabled(false);
    scheduleOnce(&StoryView::TouchEnable, kTouchOnSeconds);
    scheduleOnce(&StoryView::KeyPadEnable, kBackKeyOnSeconds);
    storyLevel = whichLevel;

    const std::string picture = pictureOf(storyLevel);
    // The picture has no callback, so tapping it does nothing; it is a menu item only for display.
    storyPicture = engine::MenuItemImage::create(picture, picture);
    storyPicture->setScale(0);
    pictureMenu = engine::Menu::create({storyPicture});
    pictureMenu->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    addChild(pictureMenu);

    storyCloseButton = engine::MenuItemImage::create("imgStoryClose.png", "imgStoryClose.png",
                                                     [this](engine::Ref*) { closeButtonAction(); });
    storyCloseButton->setScale(0);
    closeMenu = engine::Menu::create({storyCloseButton});
    // Both insets use the x scale, which keeps the button equally far from the right and top edges
    // when the two scales differ.
    closeMenu->setPosition(My_ScreenSize.width - kCloseInset * designScaleX(),
                           My_ScreenSize.height - kCloseInset * designScaleX());
    addChild(closeMenu);

    addLines();
    GoogleAnalytics::sendScreen(ScreenName::SplashScreen);
    scheduleOnce(&StoryView::openStoryPopup, kOpenSeconds);
    return true;
}

void StoryView::addLines() {
    // The array has one entry more than the longest story, so even four lines leave a null at the
    // end. The loops in openStoryPopup and closeStoryPopup stop at that null.
    storyLines.fill(nullptr);
    int lines = lineCountOf(storyLevel);
    for (int k = 1; k <= lines; ++k) {
        bool bitmapFont = LanguageID == kBitmapFontLanguage;  // read before the lookup sets it
        std::string text = VeskMultiLanguageString(formatted("Story_%d_%d", storyLevel, k));
        engine::Node* label = nullptr;
        if (bitmapFont) {
            label = engine::LabelBMFont::create(text, "font.fnt");
        } else {
            label = engine::LabelTTF::create(text, "Arial", 50);
            label->setColor(kLineColour);
        }
        float scale = LanguageID == kSmallTextLanguage ? kSmallLineScale : kLineScale;
        label->setScale(scale * designScaleX(), scale * designScaleY());
        label->setPosition(kLineX * designScaleX(), kLineY * designScaleY());
        label->setOpacity(0);
        addChild(label);
        storyLines[k - 1] = label;
    }
}

void StoryView::TouchEnable(float) {
    setTouchEnabled(true);
}

void StoryView::KeyPadEnable(float) {
    setKeypadEnabled(true);
}

// Starts every timed step together; the delays below count from this call. Actions on one node run
// side by side, so the close button can grow, wait for the narration and wait for the automatic
// close at the same time.
void StoryView::openStoryPopup(float) {
    float d = lineSecondsOf(storyLevel);
    int lines = lineCountOf(storyLevel);
    engine::Vec2 scale = buttonScale();
    isStory = 1;
    storyPicture->runAction(engine::EaseBackOut::create(
        engine::ScaleTo::create(kPopSeconds, designScaleX(), designScaleY())));
    storyCloseButton->runAction(
        engine::EaseBackOut::create(engine::ScaleTo::create(kPopSeconds, scale.x, scale.y)));
    storyCloseButton->runAction(
        engine::Sequence::create(engine::DelayTime::create(kNarrationDelay),
                                 engine::CallFunc::create([this] { playStorySound(); })));

    double shown = secondsOf(d);
    for (int i = 0; storyLines[i]; ++i) {
        engine::Node* line = storyLines[i];
        // The line starts 30 below its place and rises 60, so it passes that place halfway: from
        // 60 through 90 to 120, before scaling.
        line->setPositionY(line->getPositionY() - kLineDrop * designScaleY());
        auto* fade = engine::Sequence::create(engine::FadeTo::create(kLineFadeSeconds, 255),
                                              engine::DelayTime::create(shown),
                                              engine::FadeTo::create(kLineFadeSeconds, 0));
        auto* rise = engine::Sequence::create(
            engine::DelayTime::create(kLineFadeSeconds),
            engine::MoveBy::create(shown, {0, kLineRise * designScaleY()}));
        // For level 3 (d = 2.18) the lines start at 0.6, 2.78 and 4.96 s. Each takes d + 0.2 s
        // with its fades, so the first ends at 2.98 s and overlaps the second by 0.2 s.
        double start = secondsOf(static_cast<float>(i * d + kLineFirstDelay));
        line->runAction(engine::Sequence::create(engine::DelayTime::create(start),
                                                 engine::Spawn::create(fade, rise)));
    }

    // For level 3 this is 3 * 2.18 + 0.3 = 6.84 s, while the last line would run until 7.34 s. The
    // story therefore closes during the last line, and closeStoryPopup hides it.
    double autoClose = secondsOf(static_cast<float>(lines * d + kAutoCloseAfterLines));
    storyCloseButton->runAction(
        engine::Sequence::create(engine::DelayTime::create(autoClose),
                                 engine::CallFunc::create([this] { closeStoryPopup(); })));
    engine::debugLog("Story No : %d", storyLevel);
}

// The id is kept so that closeStoryPopup can stop this one sound and leave other effects, such as
// the button's, playing.
void StoryView::playStorySound() {
    storySoundId =
        engine::AudioEngine::instance().playEffect(formatted("sndStory_%d.mp3", storyLevel));
}

void StoryView::closeButtonAction() {
    if (!opacity_state::isArmed(storyCloseButton)) return;
    engine::AudioEngine::instance().playEffect("Other button.mp3");
    // The button is marked before its pulse starts, so a second tap during the 0.2 s pulse returns
    // at the check above and does not queue another close.
    opacity_state::markPlaced(storyCloseButton);
    engine::Vec2 scale = buttonScale();
    storyCloseButton->runAction(engine::Sequence::create(
        engine::ScaleTo::create(kClosePulseSeconds, kClosePulseGrowth * scale.x,
                                kClosePulseGrowth * scale.y),
        engine::ScaleTo::create(kClosePulseSeconds, scale.x, scale.y),
        engine::CallFunc::create([this] { closeStoryPopup(); })));
}

// Unlike the close button, this skips the pulse and silences every effect, not just the narration.
// The keypad goes off first so that another press does not close the story again.
void StoryView::keyBackClicked() {
    setTouchEnabled(false);
    setKeypadEnabled(false);
    engine::AudioEngine::instance().stopAllEffects();
    closeStoryPopup();
}

// The shrinking actions are only started here; the scene change is requested in the same call and
// does not wait their 0.5 s. The lines are hidden through visibility because their fades may still
// be running and would overwrite an opacity set here.
void StoryView::closeStoryPopup() {
    isStory = 0;
    storyPicture->runAction(engine::EaseBackIn::create(engine::ScaleTo::create(kPopSeconds, 0)));
    storyCloseButton->runAction(
        engine::EaseBackIn::create(engine::ScaleTo::create(kPopSeconds, 0)));
    engine::AudioEngine::instance().stopEffect(storySoundId);
    for (int i = 0; storyLines[i]; ++i) storyLines[i]->setVisible(false);
    ReplaceMyScene();
}

void StoryView::ReplaceMyScene() {
    engine::debugLog("ABC : REplace");
    SceneBuilder builder = levelSceneBuilder(whichLevel);
    if (!builder) {
        engine::debugLog("Level %d has no scene yet: the story ends here", whichLevel);
        return;
    }
    // The builder is called only at this point, so the level's scene is not constructed while its
    // story is still being told.
    BannerSqueeze::replaceScene(builder());
}

void StoryView::ccTouchesEnded(const engine::TouchSet& touches) {
    TouchStoringLayer::ccTouchesEnded(touches);
    engine::debugLog("ccp(%0.2f*POSX,%0.2f*POSY)", touchPoint.x, touchPoint.y);
}
