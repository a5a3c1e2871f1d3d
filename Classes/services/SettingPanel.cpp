/*
 * Builds the in-level settings menu, slides its buttons out from under a toggle and back, and
 * carries out their taps. setSettingPanel must come first, as it makes the buttons that the other
 * methods use. A tap goes through ActionOnSettingPanel, which picks the handler by the button's
 * tag. Opening switches the whole menu off until the EnabledPanel timer switches it on again, and
 * home and share also set flags that keep further taps out while their own timers run.
 */
#include "services/SettingPanel.h"

#include <cstdio>

#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/demoClass.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/TextureCache.h"
#include "shell/Level_Screen.h"
#include "shell/RoundFadeTransition.h"
#include "shell/StoryView.h"

namespace {
constexpr int kButtonCount = 5;
constexpr float kToggleInsetLeft = 50;
constexpr float kToggleInsetTop = 55;
constexpr float kButtonHeightShare = 0.8f;  // the phone layout's squat buttons
constexpr double kFirstEnableSeconds = 3;
constexpr double kOpeningSeconds = 2;
constexpr double kSlideSeconds = 1;
constexpr double kSlideSpacing = 1.1;  // a button's width and a tenth between rest places
constexpr double kTapPulseSeconds = 0.1;
constexpr double kLevelEndPulseSeconds = 0.3;
constexpr float kPulseDepth = 0.9f;
constexpr double kHomeDelaySeconds = 1.25;
constexpr float kLevelMapFadeSeconds = 1.5f;
constexpr double kShareLockSeconds = 2.5;

void playClick() {
    engine::AudioEngine::instance().playEffect("Other button.mp3");
}

// A surgery scene's back key must not start a second way out once home was tapped.
void switchOffBackKeys(engine::Node* node) {
    if (auto* layer = dynamic_cast<engine::Layer*>(node)) layer->setKeypadEnabled(false);
    for (engine::Node* child : node->getChildren()) switchOffBackKeys(child);
}

// Climbs to the root, so that switchOffBackKeys also reaches layers beside the panel's parent.
engine::Node* sceneOf(engine::Node* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}
}  // namespace

SettingPanel* SettingPanel::create() {
    auto* panel = new SettingPanel();
    if (!panel->init()) {
        panel->release();
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

SettingPanel::~SettingPanel() = default;

bool SettingPanel::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

// The width follows the horizontal design scale, the height 0.8 of the mean of both: scales of 1
// and 1.5 give a mean of 1.25 and a button scale of (1, 1).
engine::Vec2 SettingPanel::buttonScale() const {
    float mean = (designScaleX() + designScaleY()) / 2;
    return {designScaleX(), kButtonHeightShare * mean};
}

// The order here is the order from left to right when the panel is open. The pointers are set by
// setSettingPanel, so callers check that the menu exists or run only after it.
std::vector<engine::MenuItemImage*> SettingPanel::slidingButtons() const {
    return {homeButton, musicButton, voiceButton, shareButton};
}

void SettingPanel::setSettingPanel(bool hasPrevious, bool hasNext, int position) {
    if (hasPrevious || hasNext || position != 1)
        engine::debugLog("SettingPanel: only the top-left corner without previous or next is made");
    // A second call replaces the menu; without this the old buttons would stay on screen under the
    // new ones.
    if (panelMenu) panelMenu->removeFromParent();
    panelPosition = 1;

    engine::Vec2 corner(kToggleInsetLeft * designScaleX(),
                        My_ScreenSize.height - kToggleInsetTop * designScaleY());
    engine::MenuItemImage* buttons[kButtonCount];
    // The number i ties together the picture Setting_i_1.png, the tag kTagBase + i and the place
    // in `buttons`, so the assignments after the loop must follow the same order.
    for (int i = 1; i <= kButtonCount; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "Setting_%d_1.png", i);
        auto* button = engine::MenuItemImage::create(
            file, file, [this](engine::Ref* sender) { ActionOnSettingPanel(sender); });
        // The four sliding buttons stay at scale 0 until slideOut; only the toggle gets its size
        // below.
        button->setScale(0);
        button->setTag(kTagBase + i);
        button->setPosition(corner);
        buttons[i - 1] = button;
    }
    toggleButton = buttons[0];
    homeButton = buttons[1];
    musicButton = buttons[2];
    voiceButton = buttons[3];
    shareButton = buttons[4];
    engine::Vec2 scale = buttonScale();
    toggleButton->setScale(scale.x, scale.y);

    // The toggle comes last so that it draws over the buttons hidden under it.
    panelMenu =
        engine::Menu::create({homeButton, musicButton, voiceButton, shareButton, toggleButton});
    panelMenu->setPosition(0, 0);
    addChild(panelMenu);

    // The buttons are built with their "on" pictures, so a setting already switched off needs its
    // picture changed here.
    if (musicBG == 0) musicButton->setNormalSpriteFrame("Setting_3_2.png");
    if (musicVocal == 0) voiceButton->setNormalSpriteFrame("Setting_4_2.png");

    for (auto* button : slidingButtons()) button->setEnabled(false);
    hasNextButton = false;
    isPanelOpen = 0;
    DisabledPanel();
    isSettingWorking = 0;
    restartEnabling(kFirstEnableSeconds);  // from this call, should a scene make it twice
}

void SettingPanel::HideSettingPanel() {
    if (panelMenu) panelMenu->setVisible(false);
}

void SettingPanel::ShowSettingPanel() {
    if (panelMenu) panelMenu->setVisible(true);
}

// Also runs as the timer's call-back. It switches on the sliding buttons even when the panel is
// closed, where their scale of 0 leaves nothing to tap.
void SettingPanel::EnabledPanel(float) {
    if (!panelMenu) return;
    panelMenu->setTouchEnabled(true);
    panelMenu->setEnabled(true);
    for (auto* button : slidingButtons()) button->setEnabled(true);
}

void SettingPanel::DisabledPanel() {
    if (!panelMenu) return;
    panelMenu->setTouchEnabled(false);
    // The toggle belongs to this menu, so the panel can't be closed either until EnabledPanel has
    // run.
    panelMenu->setEnabled(false);
    for (auto* button : slidingButtons()) button->setEnabled(false);
}

void SettingPanel::restartEnabling(double seconds) {
    // Drops a pending call first, so that the wait counts in full from now.
    unschedule(&SettingPanel::EnabledPanel);
    scheduleOnce(&SettingPanel::EnabledPanel, seconds);
}

// Both targets are fixed scales and not factors, so a pulse that starts in the middle of another
// one still ends at the full size.
engine::ActionInterval* SettingPanel::pulse(double seconds) const {
    engine::Vec2 scale = buttonScale();
    return engine::Sequence::create(
        engine::ScaleTo::create(seconds, kPulseDepth * scale.x, kPulseDepth * scale.y),
        engine::ScaleTo::create(seconds, scale.x, scale.y));
}

void SettingPanel::slideOut() {
    engine::Vec2 scale = buttonScale();
    engine::Vec2 from = toggleButton->getPosition();
    int j = 1;
    for (auto* button : slidingButtons()) {
        // Must come before the width is read: the box of a button at scale 0 has no width, and all
        // four would stop on the toggle.
        button->setScale(scale.x, scale.y);
        // Ends a slideIn still under way, whose last step would shrink the button to nothing.
        button->stopAllActions();
        double width = button->getBoundingBox().size.width;
        // With the toggle at x = 50 and buttons 100 wide, the rest places are 160, 270, 380 and
        // 490.
        engine::Vec2 rest(static_cast<float>(from.x + width * (j * kSlideSpacing)), from.y);
        button->runAction(engine::EaseBackOut::create(engine::MoveTo::create(kSlideSeconds, rest)));
        ++j;
    }
}

void SettingPanel::slideIn() {
    for (auto* button : slidingButtons()) {
        button->stopAllActions();
        button->setEnabled(false);
        // The button shrinks only after it has reached the toggle, so it stays visible on its way
        // back.
        button->runAction(engine::Sequence::create(
            engine::MoveTo::create(kSlideSeconds, toggleButton->getPosition()),
            engine::ScaleTo::create(0, 0)));
    }
}

void SettingPanel::ActionOnSettingPanel(engine::Ref* sender) {
    // Drops taps on all five buttons while a story is up or a share is under way.
    if (isStory || isSettingWorking) return;
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    engine::debugLog("TAG NO : %d", item->getTag());
    switch (item->getTag()) {
        case kToggleTag:
            tapToggle();
            break;
        case kHomeTag:
            tapHome();
            break;
        case kMusicTag:
            tapMusic();
            break;
        case kVoiceTag:
            tapVoice();
            break;
        case kShareTag:
            tapShare();
            break;
    }
}

void SettingPanel::tapToggle() {
    toggleButton->runAction(pulse(kTapPulseSeconds));
    if (isPanelOpen) {
        // A pending EnabledPanel would switch the folding buttons on again.
        unschedule(&SettingPanel::EnabledPanel);
        playClick();
        isPanelOpen = 0;
        slideIn();
        return;
    }
    playClick();
    isPanelOpen = 1;
    DisabledPanel();
    // The 2 s outlast the 1 s slide, so no button takes a tap while it moves.
    restartEnabling(kOpeningSeconds);
    slideOut();
}

void SettingPanel::tapHome() {
    if (isPanelBusy) return;
    // Nothing on this path clears the flag, so further taps on home or share are ignored until the
    // scene changes.
    isPanelBusy = true;
    homeButton->runAction(pulse(kTapPulseSeconds));
    auto& audio = engine::AudioEngine::instance();
    audio.stopAllEffects();
    if (engine::Node* parent = getParent()) {
        // Stops the level's own steps, which could otherwise still fire during the 1.25 s before
        // the change.
        parent->unscheduleUpdate();
        parent->unscheduleAllSelectors();
    }
    switchOffBackKeys(sceneOf(this));
    DisabledPanel();
    audio.stopAllEffects();
    // Played after the effects are stopped, or the click would be cut off with them.
    playClick();
    // The panel's own timer: the parent's timers were just cancelled.
    scheduleOnce(&SettingPanel::gotoLevelScreen, kHomeDelaySeconds);
}

void SettingPanel::tapMusic() {
    musicButton->runAction(pulse(kTapPulseSeconds));
    auto& audio = engine::AudioEngine::instance();
    if (musicBG == 1) {
        musicBG = 0;
        // The music is muted and not stopped, so switching it on again needs no restart of the
        // track.
        audio.setBackgroundMusicVolume(0);
        playClick();
        musicButton->setNormalSpriteFrame("Setting_3_2.png");
    } else {
        musicBG = 1;
        playClick();
        audio.setBackgroundMusicVolume(1);
        musicButton->setNormalSpriteFrame("Setting_3_1.png");
    }
}

void SettingPanel::tapVoice() {
    voiceButton->runAction(pulse(kTapPulseSeconds));
    auto& audio = engine::AudioEngine::instance();
    if (musicVocal == 1) {
        musicVocal = 0;
        voiceButton->setNormalSpriteFrame("Setting_4_2.png");
        audio.setEffectsVolume(0);  // silent now, so no click
    } else {
        musicVocal = 1;
        voiceButton->setNormalSpriteFrame("Setting_4_1.png");
        // The volume has to be up before the click, which is an effect itself.
        audio.setEffectsVolume(1);
        playClick();
    }
}

void SettingPanel::tapShare() {
    if (isPanelBusy) return;
    isPanelBusy = true;
    isSettingWorking = 1;
    // Ends the lock after 2.5 s through setIsShare. Until then isSettingWorking blocks every
    // button, not only home and share.
    scheduleOnce(&SettingPanel::setIsShare, kShareLockSeconds);
    shareButton->runAction(pulse(kTapPulseSeconds));
    playClick();
    captureParentForSharing();
}

// All in this frame, so the player never sees the panel vanish.
void SettingPanel::captureParentForSharing() {
    engine::TextureCache::instance().removeAllTextures();
    auto* picture = engine::RenderTexture::create(static_cast<int>(My_ScreenSize.width),
                                                  static_cast<int>(My_ScreenSize.height));
    picture->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    if (engine::Node* parent = getParent()) {
        float scaleX = parent->getScaleX(), scaleY = parent->getScaleY();
        engine::Vec2 position = parent->getPosition();
        // The picture is drawn with the parent at full size and at the origin, so a scaled or
        // shifted scene still fills it; its own position and scale are put back right after.
        parent->setScale(1);
        parent->setPosition(0, 0);
        // The panel is a child of the node being drawn and would otherwise appear in the picture.
        setVisible(false);
        picture->begin();
        picture->drawNode(parent);
        picture->end();
        parent->setPosition(position);
        parent->setScale(scaleX, scaleY);
    }
    picture->saveToFile("Image_Save.png");
    setVisible(true);
    engine::debugLog("ABC : Share");
    demoClass::Open_Share_Sheet();
    engine::debugLog("ABC : Share1");
}

void SettingPanel::setIsShare(float) {
    isPanelBusy = false;
    isSettingWorking = 0;
}

// Opens the panel by itself at the end of a level; does nothing before the level is complete or
// when no panel was made.
void SettingPanel::OpenSettingPanel() {
    if (!isLevelComplete || !homeButton) return;
    engine::Vec2 scale = buttonScale();
    homeButton->stopAllActions();
    homeButton->setScale(scale.x, scale.y);
    isPanelOpen = 1;
    DisabledPanel();
    restartEnabling(kOpeningSeconds);
    slideOut();
    // Must follow slideOut, which stops all actions of the button and would end the pulse. Move
    // and pulse then run together, one changing the place and the other the scale.
    homeButton->runAction(engine::RepeatForever::create(pulse(kLevelEndPulseSeconds)));
}

// The map scene is built only when this timer fires, not at the tap.
void SettingPanel::gotoLevelScreen(float) {
    BannerSqueeze::replaceScene(
        RoundFadeTransition::create(kLevelMapFadeSeconds, Level_Screen::scene()));
}
