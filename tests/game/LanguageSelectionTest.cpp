// The language popup: its build and grid, every language button (the choice stored before the
// host hears it, then a new main menu without a transition), the close button on either owner,
// taps that must do nothing, and the owners' back key cancelling what the popup had pending.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "shell/LanguageSelection.h"
#include "shell/Level_Screen.h"
#include "shell/MainScreen.h"

using namespace game_testing;
using engine::Vec2;

namespace {

// Opens the language popup over either of its owners, taps it at screen points and checks the
// trace, the globals and the running scene. The popup reacts in two steps: sound, stored choice
// and host call come at once, while the new main menu or the removal follows half a second later.
// Several tests look inside that gap, where the buttons are off and the back key can still cancel.
// openPopup must come first in the tests that tap, and it clears the trace so that only the tap's
// effects remain.
struct Button {
    int tag;
    int language;
    Vec2 at;  // in the popup's own layer
};
// Tags run from 0 in reading order, three to a row and two in the last. A row's index here equals
// its tag, so kButtons[4] is language 41, and the order must be kept.
const Button kButtons[] = {
    {0, 54, {180, 784}}, {1, 19, {380, 784}}, {2, 10, {580, 784}},  {3, 15, {180, 614}},
    {4, 41, {380, 614}}, {5, 29, {580, 614}}, {6, 26, {180, 444}},  {7, 34, {380, 444}},
    {8, 2, {580, 444}},  {9, 21, {180, 284}}, {10, 13, {380, 284}},
};
const Vec2 kCloseInPopup{675, 894};

// Where a popup point shows once its owner has squeezed it to 0.8 and lowered it by 22.
Vec2 onScreen(Vec2 inPopup) {
    // A squeeze to 0.8 about the middle of a 1024 high screen adds 0.2 * 512 = 102.4, and lowering
    // by 22 leaves 80.4. A button at y 614 thus shows at 491.2 + 80.4 = 571.6; x stays as it is.
    return {inPopup.x, 0.8f * inPopup.y + 80.4f};
}

using testing_support::back;
using testing_support::tap;

enum class Owner { MainMenu, LevelMap };

class LanguageSelectionTest : public GameTest {
  protected:
    // Looked up anew on each call, because a chosen language replaces the running scene and with
    // it the owner.
    engine::Layer* owner() const {
        return dynamic_cast<engine::Layer*>(running()->getChildren()[0]);
    }
    // A new owner as the running scene, its input on, and its popup open.
    LanguageSelection* openPopup(Owner who) {
        // The first popup of a test has no scene to replace, so that scene is run directly; later
        // rounds of a loop replace the one left by the round before.
        engine::Scene* s = who == Owner::MainMenu ? MainScreen::scene() : Level_Screen::scene();
        if (running())
            BannerSqueeze::replaceScene(s);
        else
            BannerSqueeze::runWithScene(s);
        stepFrames(1);
        // The owner takes no taps at first, so the opening tap has to wait.
        stepSeconds(3.1);
        tap(who == Owner::MainMenu ? Vec2(62.59f, 703.27f) : Vec2(180, 954));
        int tag = who == Owner::MainMenu ? MainScreen::kLanguagePopupTag
                                         : Level_Screen::kLanguagePopupTag;
        // Drops the lines written while the owner and the popup were built, so a test's trace
        // begins with its own tap.
        engine::Trace::instance().clear();
        return dynamic_cast<LanguageSelection*>(owner()->getChildByTag(tag));
    }
};

TEST_F(LanguageSelectionTest, TheBuildOpensItAndLaysOutTheGrid) {
    auto* popup = LanguageSelection::create();
    ASSERT_NE(popup, nullptr);
    // Building alone hides the More button and the notice, before the popup has any owner.
    EXPECT_EQ(traceBodies(), (std::vector<std::string>{"host hideMore", "host mainScreenFalse"}));
    EXPECT_EQ(isMultiLanguagePopupOpen, 1);
    EXPECT_EQ(I5_Height, 44);
    EXPECT_TRUE(popup->isTouchEnabled());

    const auto& menus = popup->getChildren();
    ASSERT_EQ(menus.size(), 13u) << "background, close and eleven languages, each its own menu";
    auto itemOf = [&](size_t i) {
        auto* menu = dynamic_cast<engine::Menu*>(menus[i]);
        EXPECT_NE(menu, nullptr);
        EXPECT_EQ(menu->getChildrenCount(), 1u);
        return dynamic_cast<engine::MenuItemImage*>(menu->getChildren()[0]);
    };
    auto* background = itemOf(0);
    EXPECT_EQ(background->getTag(), LanguageSelection::kBackgroundTag);
    EXPECT_EQ(menus[0]->getPosition(), Vec2(384, 512));
    EXPECT_EQ(background->getContentSize(), engine::Size(768, 1024));
    EXPECT_EQ(popup->box->getParent(), background);
    // In the background's own coordinates: its middle, 512, raised by the 44 checked above gives
    // 556.
    EXPECT_EQ(popup->box->getPosition(), Vec2(384, 556));
    EXPECT_EQ(itemOf(1)->getTag(), LanguageSelection::kCloseTag);
    EXPECT_EQ(menus[1]->getPosition(), kCloseInPopup);
    for (const Button& b : kButtons) {
        // Background and close come first, so the language with tag t is child 2 + t; tag 10 is
        // child 12, the last of 13.
        auto* item = itemOf(2 + b.tag);
        EXPECT_EQ(item->getTag(), b.tag);
        EXPECT_EQ(menus[2 + b.tag]->getPosition(), b.at) << b.tag;
        EXPECT_FLOAT_EQ(item->getScaleX(), 0.6f);
        EXPECT_FLOAT_EQ(item->getScaleY(), 0.6f);
        EXPECT_EQ(LanguageSelection::languageOfTag(b.tag), b.language);
    }
    // The close button shares the tag lookup but stands for no language.
    EXPECT_EQ(LanguageSelection::languageOfTag(LanguageSelection::kCloseTag), -1);
}

TEST_F(LanguageSelectionTest, EachButtonStoresItsLanguageThenANewMainMenuFollows) {
    for (const Button& b : kButtons) {
        SCOPED_TRACE(b.tag);
        LanguageSelection* popup = openPopup(Owner::MainMenu);
        ASSERT_NE(popup, nullptr);
        engine::Layer* before = owner();
        std::string id = std::to_string(b.language);
        tap(onScreen(b.at));
        std::vector<std::string> bodies = traceBodies();
        ASSERT_FALSE(bodies.empty());
        // The sound line ends in an id that is not fixed, so only its start is compared. It is
        // then erased to let the rest be compared whole and in order.
        EXPECT_EQ(bodies[0].rfind("sound play Other button.mp3 id ", 0), 0u);
        bodies.erase(bodies.begin());
        EXPECT_EQ(bodies, (std::vector<std::string>{"setting IsLocalAppLanguage true",
                                                    "setting MyMultiLanguageID " + id,
                                                    "host call_multilang " + id}));
        EXPECT_EQ(LanguageID, b.language);
        stepSeconds(0.5);
        EXPECT_FALSE(running()->isTransition());
        auto* menu = dynamic_cast<MainScreen*>(owner());
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu, before);
        // The picture name carries the language id, which shows that the new menu was built after
        // the choice took effect.
        EXPECT_EQ(menu->titlePicture->getTexture()->getName(), "MS_title" + id + ".png");
        EXPECT_EQ(isMultiLanguagePopupOpen, 0);
    }
    // Reading from disk again proves that the choice was written out and not just held in memory.
    settings().reloadFromDisk();
    EXPECT_TRUE(settings().getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(settings().getIntegerForKey("MyMultiLanguageID"), 13) << "flushed, the last one";
}

TEST_F(LanguageSelectionTest, RussianChosenOnTheMapLeadsToARussianMainMenu) {
    openPopup(Owner::LevelMap);
    // Button 4, at (380, 614) in the popup, as it shows on the screen.
    tap({380, 571.6f});
    EXPECT_TRUE(traceHasInOrder({"setting IsLocalAppLanguage true", "setting MyMultiLanguageID 41",
                                 "host call_multilang 41"}));
    // Looking at 0.45 s and again 0.1 s later pins the delay between the two.
    stepSeconds(0.45);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
    stepSeconds(0.1);
    EXPECT_EQ(running()->getDescription(), "MainScreen");
    EXPECT_FALSE(running()->isTransition());
    EXPECT_EQ(dynamic_cast<MainScreen*>(owner())->titlePicture->getTexture()->getName(),
              "MS_title41.png");
}

TEST_F(LanguageSelectionTest, CloseRemovesItHalfASecondLater) {
    struct Case {
        Owner owner;
        bool notice;
    };
    // Only the main menu has the notice to bring back; closing over the map must not show it.
    for (const Case& c : {Case{Owner::MainMenu, true}, Case{Owner::LevelMap, false}}) {
        SCOPED_TRACE(c.notice ? "main menu" : "level map");
        LanguageSelection* popup = openPopup(c.owner);
        // Holds the popup past its removal, so that its parent can still be asked for afterwards.
        engine::RefPtr<LanguageSelection> keep(popup);
        tap(onScreen(kCloseInPopup));
        EXPECT_EQ(traceStarting("sound play Other button.mp3").size(), 1u);
        // Off from the first tap on, so a second one cannot start another close.
        EXPECT_FALSE(popup->closeButton->isEnabled());
        stepSeconds(0.45);
        EXPECT_EQ(popup->getParent(), owner());
        stepSeconds(0.1);
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_EQ(isMultiLanguagePopupOpen, 0);
        EXPECT_EQ(traceStarting("host showMore").size(), 1u);
        EXPECT_EQ(traceStarting("host mainScreenTrue").size(), c.notice ? 1u : 0u);
    }
}

TEST_F(LanguageSelectionTest, TapsThatMustDoNothing) {
    LanguageSelection* popup = openPopup(Owner::MainMenu);
    engine::Layer* menu = owner();
    // In the popup this is y (200 - 80.4) / 0.8 = 149.5, well below the last row at 284.
    tap({384, 200});  // the background, between the buttons
    EXPECT_TRUE(traceStarting("sound").empty());
    tap(onScreen(kButtons[4].at));
    tap(onScreen(kCloseInPopup));  // within the 0.5 s: every button is off
    tap(onScreen(kButtons[0].at));
    EXPECT_EQ(traceStarting("sound play Other button.mp3").size(), 1u);
    EXPECT_EQ(traceStarting("host call_multilang").size(), 1u);
    // Button 4's language, not button 0's 54: the first tap wins.
    EXPECT_EQ(LanguageID, 41);
    stepSeconds(0.5);
    EXPECT_TRUE(traceStarting("host showMore").empty()) << "the close never ran";
    // The first choice still runs to its end, so a new menu has replaced the old one.
    EXPECT_NE(owner(), menu);
    (void)popup;
}

TEST_F(LanguageSelectionTest, TheOwnersBackKeyCancelsWhatThePopupHadPending) {
    struct Case {
        Owner owner;
        Vec2 tapped;
    };
    // Both kinds of pending work, the removal and the scene change, are tried on both owners.
    const Case kCases[] = {
        {Owner::MainMenu, onScreen(kCloseInPopup)},
        {Owner::MainMenu, onScreen(kButtons[1].at)},
        {Owner::LevelMap, onScreen(kCloseInPopup)},
        {Owner::LevelMap, onScreen(kButtons[1].at)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.owner == Owner::MainMenu ? "main menu " : "level map ") +
                     std::to_string(c.tapped.y));
        openPopup(c.owner);
        engine::Layer* before = owner();
        tap(c.tapped);
        // Pressed inside the half second, while the tapped button's work is still waiting.
        back();
        EXPECT_EQ(isMultiLanguagePopupOpen, 0);
        // Well past the delay, so anything not cancelled would have shown by now.
        stepSeconds(1);
        EXPECT_EQ(owner(), before) << "no new main menu";
        // A close that still ran would add a second showMore.
        EXPECT_EQ(traceStarting("host showMore").size(), 1u) << "only the back key's";
    }
}

}  // namespace
