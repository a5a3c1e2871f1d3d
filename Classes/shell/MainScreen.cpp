/*
 * Builds the main menu and answers its buttons. init puts up the pictures with touch and the back
 * key off; delayed calls then start the music at 1 s and open input at 2 s. ccTouchesBegan hands a
 * press to play, openLanguagePopup, switchMusic, switchVoice or wobbleTitle. titleBusy holds back
 * both play and the title during the title's pause, while isMultiLanguagePopupOpen blocks the
 * buttons and decides what the back key does. The character runs apart from the buttons:
 * setMainanimation chooses an animation and schedules its own next call.
 */
#include "shell/MainScreen.h"

#include "actions/SoundAction.h"
#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "language/GameLanguage.h"
#include "services/ParticleSetup.h"
#include "services/ScenePictures.h"
#include "services/SkeletonCache.h"
#include "shell/LanguageSelection.h"
#include "shell/Level_Screen.h"
#include "shell/RoundFadeTransition.h"
#include "surgery/OpacityState.h"

namespace {
using engine::Vec2;

constexpr double kTouchOnDelay = 2;
constexpr double kEntryDelay = 1;
// Counted from EntrySound at 1 s, so after the build play and the title answer from 3.19 s,
// although touch is on from 2 s.
constexpr double kTitlePause = 2.19;
// Just over the 1.0 s a pulse takes (two halves of kPulseSeconds), so a spent button has finished
// its pulse before it can be pressed again.
constexpr double kRearmDelay = 1.1;
constexpr double kPulseSeconds = 0.5;
constexpr float kToLevelMapSeconds = 1.5f;
constexpr int kParticleZ = 100;
constexpr int kTopZ = 2;
constexpr int kNotesZ = 100;
// The phone layout's share of the vertical scale for the character and the small buttons.
constexpr float kPhoneY = 0.8f;

constexpr Vec2 kCharacterAt{415.932465f, 9.941748f};
constexpr Vec2 kTitleStart{381.02829f, 20000};
constexpr Vec2 kTitleRest{381.02829f, 857.367676f};

struct PropSpec {
    const char* picture;
    Vec2 at;
};
// init walks this table by the size of props, and addMusicNotes walks kNotes by the size of
// musicNotes; a table shorter than its array would be read past its end.
const PropSpec kProps[] = {
    {"MS_machine.png", {122.542847f, 108.710846f}},
    {"MS_injection.png", {330.130859f, 112.601097f}},
    {"MS_plucker.png", {405.018158f, 72.834106f}},
};
const PropSpec kNotes[] = {
    {"pink.plist", {659.505249f, 114.762344f}},
    {"Blue.plist", {657.560181f, 94.662727f}},
    {"Green.plist", {657.560181f, 110.662727f}},
};

// 1, 2, 3 or 4 seconds.
double randomPause() {
    return static_cast<double>(engine::platformRandom() % 4 + 1);
}

void playClick() {
    engine::AudioEngine::instance().playEffect("Other button.mp3");
}

bool holds(const engine::Node* node, Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}
}  // namespace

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

void MainScreen::onEnter() {
    Layer::onEnter();
    picturesAhead =
        ScenePictures::decodeAhead({ScenePictures::levelMap(), ScenePictures::languageSelection()});
}

// Some of the order here matters. The popup flag is cleared before addCharacter, whose first
// setMainanimation reads it, and Effect comes after the buttons have their final scale, which
// breathe takes as its base. The character is added between the chair and the panel, so at equal z
// it shows in front of one and behind the other.
bool MainScreen::init() {
    if (!Layer::init()) return false;
    setKeypadEnabled(false);
    setTouchEnabled(false);
    scheduleOnce(&MainScreen::TouchOn, kTouchOnDelay);

    isMultiLanguagePopupOpen = 0;
    scheduleOnce(&MainScreen::showCustomPopup, kEntryDelay);

    isMainScreen = 1;
    titleBusy = 1;

    particle = ParticleSetup::create();
    if (particle) addChild(particle, kParticleZ);

    float sx = designScaleX(), sy = designScaleY(), s = meanDesignScale();
    Vec2 centre{384, 512};
    background = addPicture("MS_bg.png", centre, sx, sy);
    chair = addPicture("MS_Chair.png", centre, sx, sy);
    addCharacter();
    addTitle();
    panel = addPicture("MS_panel.png", centre, sx, sy);
    for (size_t i = 0; i < props.size(); ++i)
        props[i] = addPicture(kProps[i].picture, kProps[i].at, sx, sy);
    playButton = addPicture("MS_play.png", {149.450394f, 117.571968f}, sx, sy, kTopZ);
    musicButton = addPicture("MS_radio.png", {661.558472f, 112.601097f}, sx, s * kPhoneY);
    voiceButton =
        addPicture("MS_micon.png", {62.676235f, 964.133362f}, 1.1f * sx, 1.1f * s * kPhoneY);
    languageButton =
        addPicture("MS_multi.png", {62.58548f, 703.270569f}, 1.1f * sx, 1.1f * s * kPhoneY);
    addMusicNotes();

    // Music that is off still plays, at volume 0; that is why switchMusic has no track to start
    // and changes the volume alone.
    if (musicBG == 0) {
        showMusicNotes(false);
        engine::AudioEngine::instance().setBackgroundMusicVolume(0);
    }
    if (musicVocal == 0) voiceButton->setTexture("MS_micoff.png");
    Effect();
    scheduleOnce(&MainScreen::EntrySound, kEntryDelay);
    GoogleAnalytics::sendScreen(ScreenName::MainScreen);
    scheduleOnce(&MainScreen::EnabledKeyBack, kTouchOnDelay);
    return true;
}

engine::Sprite* MainScreen::addPicture(const std::string& file, Vec2 at, float scaleX, float scaleY,
                                       int z) {
    auto* sprite = engine::Sprite::create(file);
    sprite->setPosition(at.x * designScaleX(), at.y * designScaleY());
    sprite->setScale(scaleX, scaleY);
    addChild(sprite, z);
    return sprite;
}

void MainScreen::addCharacter() {
    menuCharacter = SkeletonCache::createSkeleton("MAIN.json", "MAIN.atlas", 1);
    addChild(menuCharacter);
    menuCharacter->setPosition(kCharacterAt.x * designScaleX(), kCharacterAt.y * designScaleY());
    menuCharacter->setScale(meanDesignScale(), meanDesignScale() * kPhoneY);
    setMainanimation();
}

void MainScreen::addTitle() {
    float sx = designScaleX(), sy = designScaleY();
    titlePicture = addPicture(GameLanguage::titlePicture(LanguageID), kTitleStart, sx, sy, kTopZ);
    Vec2 rest{kTitleRest.x * sx, kTitleRest.y * sy};
    // The drop and the rocking run side by side on one sprite: one changes the position, the other
    // the angle, in rounds of 3 s.
    titlePicture->runAction(engine::Sequence::create({
        engine::DelayTime::create(0),
        engine::MoveTo::create(1, rest),
    }));
    titlePicture->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::RotateTo::create(1, -3),
        engine::RotateTo::create(1, 3),
        engine::RotateTo::create(1, 0),
    })));
}

void MainScreen::addMusicNotes() {
    for (size_t i = 0; i < musicNotes.size(); ++i) {
        auto* notes = engine::ParticleSystem::create(kNotes[i].picture);
        notes->setPosition(kNotes[i].at.x * designScaleX(), kNotes[i].at.y * designScaleY());
        notes->setScale(designScaleX(), designScaleY());
        addChild(notes, kNotesZ);
        musicNotes[i] = notes;
    }
}

void MainScreen::showMusicNotes(bool shown) {
    for (auto* notes : musicNotes) notes->setVisible(shown);
}

void MainScreen::TouchOn(float) {
    setTouchEnabled(true);
    setKeypadEnabled(true);
}

void MainScreen::EnabledKeyBack(float) {
    setKeypadEnabled(true);
}

void MainScreen::showCustomPopup(float) {
    auto& audio = engine::AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic("MAIN SCREEN.mp3", true);
    demoClass::VESKPromotion_ShowMoreButton();
    demoClass::VESKPromotion_ShowHomeScreenPopup(true);
}

// Runs after the same delay as showCustomPopup, and both start this track. Stopping it first in
// both makes the order between them unimportant: one copy plays.
void MainScreen::EntrySound(float) {
    auto& audio = engine::AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.playBackgroundMusic("MAIN SCREEN.mp3", true);
    audio.playEffect("WARDLARK.mp3");
    scheduleOnce(&MainScreen::TitleEnable, kTitlePause);
}

void MainScreen::TitleEnable(float) {
    titleBusy = 0;
}

// Plays one animation, then Idle, and calls itself again when they are through. While idleStarted
// is not yet 1, or the language popup is open, it takes Idle_EB; otherwise it tosses between that
// and Idle_to_Face_Cut, which brings its own sound.
void MainScreen::setMainanimation() {
    std::string choice = "Idle_EB";
    if (isMultiLanguagePopupOpen == 0 && idleStarted == 1) {
        if (engine::platformRandom() % 2 == 0) {
            choice = "Idle_to_Face_Cut";
            menuCharacter->runAction(engine::Sequence::create({
                engine::DelayTime::create(0),
                SoundAction::create("idle to face .mp3", 4),
            }));
        }
    } else {
        idleStarted = 1;
    }
    menuCharacter->setAnimation(1, choice, true);
    if (const engine::SkeletonData* data = menuCharacter->getSkeletonData()) {
        for (const auto& animation : data->animations())
            engine::debugLog("%s,%f", animation.name.c_str(), animation.duration);
    }
    menuCharacter->addAnimation(1, "Idle", true, 0);

    double chosen = menuCharacter->getAnimationDuration(choice);
    double idle = menuCharacter->getAnimationDuration("Idle");
    if (chosen < 0 || idle < 0 || chosen + 2 * idle <= 0) {
        // The skeleton was unreadable or lacks a name (the node has logged it): the character
        // keeps what it shows instead of choosing again every frame.
        return;
    }
    // Time for one pass of the chosen animation and two of Idle: 3 s and 2 s would give 7 s until
    // the next choice.
    menuCharacter->runAction(engine::Sequence::create({
        engine::DelayTime::create(chosen + 2 * idle),
        engine::CallFunc::create([this] { setMainanimation(); }),
    }));
}

void MainScreen::Effect() {
    float sx = designScaleX(), sy = designScaleY();
    // The base is the scale the button has at this call, already squeezed for these two. With all
    // design scales at 1 the voice button grows from 1.1 by 0.88 to 1.2 by 0.98 and returns, in a
    // round of 2.5 + 1.4 = 3.9 s.
    auto breathe = [sx, sy](engine::Sprite* button, double pause) {
        float bx = button->getScaleX(), by = button->getScaleY();
        button->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::DelayTime::create(pause),
            engine::ScaleTo::create(0.7, bx + 0.1f * sx, by + 0.1f * sy),
            engine::ScaleTo::create(0.7, bx, by),
        })));
    };
    breathe(languageButton, 2);
    breathe(voiceButton, 2.5);

    // Ends at full height: after its first round the music button is no longer squeezed.
    auto beat = engine::Sequence::create({
        engine::ScaleTo::create(0.2, 1.1f * sx, 1.1f * sy),
        engine::ScaleTo::create(0.2, sx, sy),
    });
    // The pause is drawn once, when the action is built, so the button keeps its rhythm for the
    // life of the screen. A draw of 2 gives a round of 2 + 2 * 0.4 = 2.8 s.
    musicButton->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(randomPause()),
        engine::Repeat::create(beat, 2),
    })));
    playButton->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(randomPause()),
        engine::RotateBy::create(0.5, 360),
    })));
}

void MainScreen::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint = convertTouchToNodeSpace(touches.front());
    if (isMultiLanguagePopupOpen == 1) return;
    // The first match takes the press. Readiness is part of the condition, so a press on a button
    // that is not ready goes on to the tests below. The language button needs no such test, as the
    // popup flag above already stops presses.
    if (holds(playButton, touchPoint) && titleBusy == 0)
        play();
    else if (holds(languageButton, touchPoint))
        openLanguagePopup();
    else if (holds(musicButton, touchPoint) && opacity_state::isArmed(musicButton))
        switchMusic();
    else if (holds(voiceButton, touchPoint) && opacity_state::isArmed(voiceButton))
        switchVoice();
    else if (holds(titlePicture, touchPoint) && titleBusy == 0)
        wobbleTitle();
}

void MainScreen::ccTouchesMoved(const engine::TouchSet& touches) {
    if (!touches.empty()) touchPoint = convertTouchToNodeSpace(touches.front());
}

void MainScreen::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint = convertTouchToNodeSpace(touches.front());
    engine::debugLog("\n%1f*POSX,%1f*POSY", touchPoint.x, touchPoint.y);
}

void MainScreen::pulse(engine::Sprite* button) {
    float bx = button->getScaleX(), by = button->getScaleY();
    button->runAction(engine::Sequence::create({
        engine::ScaleTo::create(kPulseSeconds, bx + 0.1f * designScaleX(),
                                by + 0.1f * designScaleY()),
        engine::ScaleTo::create(kPulseSeconds, bx, by),
    }));
}

void MainScreen::spend(engine::Sprite* button) {
    opacity_state::markPlaced(button);
    button->runAction(engine::Sequence::create({
        engine::DelayTime::create(kRearmDelay),
        engine::FadeTo::create(0, opacity_state::kArmed),
    }));
}

void MainScreen::play() {
    pulse(playButton);
    demoClass::VESKPromotion_HideMoreButton();
    isMainScreen = 0;
    setKeypadEnabled(false);
    setTouchEnabled(false);
    engine::AudioEngine::instance().stopAllEffects();
    unscheduleAllSelectors();
    pauseSchedulerAndActions();
    if (particle) particle->ResetParticle(false, playButton->getPosition(), 0.1f, true);
    // Building the level map runs its init at once, which stops this screen's music and starts its
    // own, so the track changes as the fade begins and not when it ends.
    BannerSqueeze::replaceScene(
        RoundFadeTransition::create(kToLevelMapSeconds, Level_Screen::scene()));
}

void MainScreen::openLanguagePopup() {
    playClick();
    pulse(languageButton);
    // Set before the popup is created. From here presses on the menu are ignored, keyBackClicked
    // closes the popup, and the character keeps to Idle_EB.
    isMultiLanguagePopupOpen = 1;
    demoClass::VESKPromotion_HideMoreButton();
    MultiLanguage = LanguageSelection::create();
    if (!MultiLanguage) return;
    addChild(MultiLanguage, kLanguagePopupZ, kLanguagePopupTag);
    if (isIphone5) {
        MultiLanguage->setScaleY(0.8f);
        MultiLanguage->setPositionY(static_cast<float>(-(I5_Height / 2)));
    }
}

void MainScreen::switchMusic() {
    spend(musicButton);
    playClick();
    pulse(musicButton);
    musicBG = musicBG == 1 ? 0 : 1;
    engine::AudioEngine::instance().setBackgroundMusicVolume(musicBG == 1 ? 1.0f : 0.0f);
    showMusicNotes(musicBG == 1);
}

void MainScreen::switchVoice() {
    spend(voiceButton);
    playClick();
    pulse(voiceButton);
    musicVocal = musicVocal == 1 ? 0 : 1;
    engine::AudioEngine::instance().setEffectsVolume(musicVocal == 1 ? 1.0f : 0.0f);
    voiceButton->setTexture(musicVocal == 1 ? "MS_micon.png" : "MS_micoff.png");
}

void MainScreen::wobbleTitle() {
    float sx = designScaleX(), sy = designScaleY();
    // The steps take 0.4 + 0.5 + 0.2 + 1.2 = 2.3 s, and titleBusy is released after 2.19 s, close
    // to their end. Play is blocked for the same time as the title.
    titlePicture->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.4, 1.05f * sx, 0.9f * sy),
        engine::ScaleTo::create(0.5, 0.8f * sx, 1.1f * sy),
        engine::ScaleTo::create(0.2, sy),
        engine::RotateTo::create(1.2, 0),
    }));
    titleBusy = 1;
    engine::AudioEngine::instance().playEffect("WARDLARK.mp3");
    scheduleOnce(&MainScreen::TitleEnable, kTitlePause);
}

void MainScreen::keyBackClicked() {
    // Here the global flag tells whether a popup is open, where Level_Screen looks for the child
    // itself. Code that closes the popup has to clear the flag too, or the menu stays dead to
    // presses.
    if (isMultiLanguagePopupOpen == 1) {
        isMultiLanguagePopupOpen = 0;
        removeChildByTag(kLanguagePopupTag, true);
        MultiLanguage = nullptr;
        demoClass::VESKPromotion_ShowHomeScreenPopup(true);
        demoClass::VESKPromotion_ShowMoreButton();
        return;
    }
    engine::debugLog("Open Web View......");
    // Without a popup the key leaves this screen as it is and calls out to the host activity.
    demoClass::callHostActivity("getInstance");
}
