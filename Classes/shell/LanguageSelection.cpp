/*
 * Builds the language popup over the running scene and carries out the choice. Taps arrive in
 * Button_TouchMethod, which sends them by tag to close or chooseLanguage. Both play the click,
 * pulse the button, disable the buttons and leave the rest to a timer: CloseLanguage takes the
 * popup away and brings back what init hid, while navigate goes to a new main menu. The globals
 * LanguageID and isMultiLanguagePopupOpen carry the state shared with the rest of the game.
 */
#include "shell/LanguageSelection.h"

#include <string>

#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/demoClass.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Settings.h"
#include "shell/MainScreen.h"

namespace {
// By tag: zh, fr, de, es, ru, ko, ja, nl, ar, hi, en.
constexpr std::array<int, LanguageSelection::kLanguageCount> kLanguageOfTag = {
    54, 19, 10, 15, 41, 29, 26, 34, 2, 21, 13};
// The grid: three columns, four rows, the last row with two buttons.
constexpr float kColumnX[] = {180, 380, 580};
// Row heights count from the bottom edge, so the first row is the topmost.
constexpr float kRowY[] = {740, 570, 400, 240};
constexpr engine::Vec2 kCloseAt{675, 850};
constexpr float kLanguageScale = 0.6f;
constexpr double kPulseSeconds = 0.2;
constexpr double kCloseDelay = 0.5;

void playClick() {
    engine::AudioEngine::instance().playEffect("Other button.mp3");
}

void store(bool chosen, int languageId) {
    auto& settings = engine::Settings::instance();
    settings.setBoolForKey("IsLocalAppLanguage", chosen);
    settings.flush();
    settings.setIntegerForKey("MyMultiLanguageID", languageId);
    settings.flush();
}
}  // namespace

std::string LanguageSelection::buttonPicture(int n) {
    return "Language_" + std::to_string(n) + ".png";
}

LanguageSelection* LanguageSelection::create() {
    auto* layer = new LanguageSelection();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The range check also turns away the background and close tags, 1000 and 1001, which would
// otherwise index far past the table.
int LanguageSelection::languageOfTag(int tag) {
    return tag >= 0 && tag < kLanguageCount ? kLanguageOfTag[tag] : -1;
}

bool LanguageSelection::init() {
    if (!Layer::init()) return false;
    isMultiLanguagePopupOpen = 1;
    // The host's button and home popup are hidden while the languages show; CloseLanguage is their
    // counterpart.
    demoClass::VESKPromotion_HideMoreButton();
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);

    windowSize = engine::Director::getInstance()->getWinSize();
    // The same 44-point shift goes to the box, the close button and the language buttons, so they
    // stay aligned with each other.
    I5_Height = isIphone5 ? 44 : 0;
    // The window is narrower than high, so the portrait layout is the one built.
    xf = windowSize.width / 768;
    // Positions are written for a 768 x 1024 design: a window of 640 x 960 gives xf 0.833 and yf
    // 0.9375.
    yf = windowSize.height / 1024;

    backgroundButton = addButton("Complete_PopupBg.png", kBackgroundTag,
                                 {windowSize.width / 2, windowSize.height / 2});
    backgroundButton->setScale(xf, yf);
    box = engine::Sprite::create("PopUp_Box.png");
    engine::Size bg = backgroundButton->getContentSize();
    // The box is a child of the background, so it is centred in the background's own size and
    // inherits its stretch.
    box->setPosition(bg.width / 2, bg.height / 2 + I5_Height);
    backgroundButton->addChild(box);

    closeButton =
        addButton("PopUp_Close.png", kCloseTag, {kCloseAt.x * xf, kCloseAt.y * yf + I5_Height});
    closeButton->setScale(designScaleX(), designScaleY());

    for (int n = 0; n < kLanguageCount; ++n) {
        const std::string picture = buttonPicture(n);
        // Tags run left to right and then down: n = 4 is column 1, row 1, at (380, 570) in design
        // units, and n = 9 and 10 fill the first two columns of the last row.
        engine::Vec2 at{kColumnX[n % 3] * xf, kRowY[n / 3] * yf + I5_Height};
        languageButtons[n] = addButton(picture, n, at);
        // The mean of both factors scales width and height alike, so the pictures keep their
        // proportions.
        languageButtons[n]->setScale((xf + yf) / 2 * kLanguageScale);
    }
    return true;
}

engine::MenuItemImage* LanguageSelection::addButton(const std::string& picture, int tag,
                                                    engine::Vec2 at) {
    auto* button = engine::MenuItemImage::create(
        picture, picture, [this](engine::Ref* sender) { Button_TouchMethod(sender); });
    button->setTag(tag);
    auto* menu = engine::Menu::create({button});
    // The menu carries the position and not the item, which works because each menu holds a single
    // button.
    menu->setPosition(at);
    addChild(menu);
    return button;
}

void LanguageSelection::Button_TouchMethod(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::MenuItemImage*>(sender);
    if (!button) return;
    if (button->getTag() == kCloseTag)
        close();
    else if (languageOfTag(button->getTag()) >= 0)
        chooseLanguage(button);
    // The background only keeps taps from what lies under it.
}

void LanguageSelection::close() {
    playClick();
    float sx = designScaleX(), sy = designScaleY();
    closeButton->runAction(engine::Sequence::create({
        engine::ScaleTo::create(kPulseSeconds, 0.8f * sx, 0.8f * sy),
        engine::ScaleTo::create(kPulseSeconds, sx, sy),
    }));
    disableButtons();
    // The 0.5 s wait outlasts the pulse of 0.2 + 0.2 s, so the animation ends before the popup
    // goes.
    scheduleOnce(&LanguageSelection::CloseLanguage, kCloseDelay);
}

void LanguageSelection::chooseLanguage(engine::MenuItemImage* button) {
    playClick();
    float sx = designScaleX(), sy = designScaleY();
    button->runAction(engine::Sequence::create({
        engine::ScaleTo::create(kPulseSeconds, 0.5f * sx, 0.5f * sy),
        engine::ScaleTo::create(kPulseSeconds, 0.6f * sx, 0.6f * sy),
    }));
    LanguageID = languageOfTag(button->getTag());
    // Stored before the host is told and well before navigate, so the choice is already kept if
    // the game ends during the wait.
    store(true, LanguageID);
    disableButtons();
    demoClass::My_LanguageCodeIs(LanguageID);
    scheduleOnce(&LanguageSelection::navigate, kCloseDelay);
}

void LanguageSelection::disableButtons() {
    // The background is left enabled, so it goes on taking taps until the popup is removed.
    for (auto* button : languageButtons) button->setEnabled(false);
    closeButton->setEnabled(false);
}

void LanguageSelection::CloseLanguage(float) {
    removeFromParent();
    demoClass::VESKPromotion_ShowMoreButton();
    isMultiLanguagePopupOpen = 0;
    // The popup can also lie over the level map, where the home screen's own popup must not
    // appear.
    if (isMainScreen == 1) demoClass::VESKPromotion_ShowHomeScreenPopup(true);
}

// Runs from the timer set in chooseLanguage, so the new main menu is built with LanguageID already
// set.
void LanguageSelection::navigate(float) {
    removeFromParent();
    BannerSqueeze::replaceScene(MainScreen::scene());
}

engine::Vec2 LanguageSelection::storedPoint(const engine::Touch* touch) const {
    return touch->getLocation();
}
