// The level map: what its build tells the host and plays, where every picture sits, when input
// comes on, the home, language and level taps, the back key, the clouds, the ambulance's start
// and a level tap that still hits its icon after a pinch and a pan.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "shell/EXZoomController1.h"
#include "shell/LanguageSelection.h"
#include "shell/Level_Screen.h"

using namespace game_testing;
using engine::Vec2;

namespace {

using testing_support::back;
using testing_support::fingerDown;
using testing_support::fingerMove;
using testing_support::fingerUp;
using testing_support::tap;

// These equal the places the layout table expects for home.png and MultiButton.png, so a change of
// layout has to reach both. Tests tap them in the map's own coordinates, which match the window's
// as long as the map has not been pinched or panned.
const Vec2 kHome{70, 954};
const Vec2 kLanguage{180, 954};
// Where a player taps an icon: 40 above its bottom centre.
Vec2 iconTapPoint(int level) {
    // Level icons are anchored at (0.5, 0), so their position is the middle of the bottom edge and
    // a tap exactly there would sit on the border. With the layout table's (486, 74) for level 1
    // the tap lands at (486, 114).
    return Level_Screen::iconPosition(level) + Vec2(0, 40);
}

// Gives the table test one string per child whatever its type: a sprite answers with its texture's
// name, or an empty string when it has no texture, and a particle system with its plist.
std::string nameOf(const engine::Node* node) {
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        return sprite->getTexture() ? sprite->getTexture()->getName() : "";
    if (auto* system = dynamic_cast<const engine::ParticleSystem*>(node))
        return system->getFileName();
    // The zoom controller is neither of the two types above, so its row in the table is matched by
    // this description.
    return node->getDescription();
}

class Level_ScreenTest : public GameTest {
  protected:
    // A new map as the running scene (after any other), `wait` seconds after it started.
    Level_Screen* openMap(double wait = 3.1) {
        // The tests that loop over levels or waits open one map after another in a single test.
        // The first starts the director and the later ones replace the scene that is running,
        // which is why the two calls below differ.
        engine::Scene* s = Level_Screen::scene();
        if (running())
            BannerSqueeze::replaceScene(s);
        else
            BannerSqueeze::runWithScene(s);
        // This frame is stepped even for a wait of 0, so openMap(0) still returns a map that has
        // had a frame to start in. The wait is added on top of it.
        stepFrames(1);
        stepSeconds(wait);
        // The layer is read back as the scene's first child, so this depends on scene() adding the
        // map before anything else. The cast gives null for a child of another type.
        return dynamic_cast<Level_Screen*>(s->getChildren()[0]);
    }
    // Counts children rather than visible pictures, so a cloud that has drifted off but is still
    // attached would be counted too. That is what lets the cloud test notice one that was not
    // removed.
    size_t clouds(const Level_Screen* map) const {
        size_t n = 0;
        for (const engine::Node* child : map->getChildren())
            n += child->getTag() == Level_Screen::kCloudTag;
        // The comparison above adds 1 for a cloud and 0 for anything else.
        return n;
    }
};

TEST_F(Level_ScreenTest, TheBuildTellsTheHostAndRestartsItsMusic) {
    // Set to 1 first, so that the 0 checked further down can only come from opening the map.
    isMainScreen = 1;
    openMap(0);
    EXPECT_TRUE(traceHasInOrder({"analytics wardlark_LevelScreen", "host mainScreenFalse",
                                 "music stop", "music play LEVEL SCREEN.mp3 loop"}));
    EXPECT_EQ(isMainScreen, 0);
    // Neither the build nor the first frame may ask for the ad; it has to appear within the second
    // stepped next.
    EXPECT_TRUE(traceStarting("host showInterstitialAd").empty());
    stepSeconds(1);
    auto ad = traceStarting("host showInterstitialAd");
    auto more = traceStarting("host showMore");
    ASSERT_EQ(ad.size(), 1u);
    ASSERT_EQ(more.size(), 1u);
    // A trace line opens with its time stamp in three decimals. Below 10 s that is five
    // characters, as in 1.017, so equal prefixes mean that both calls carry the same time.
    EXPECT_EQ(ad[0].substr(0, 5), more[0].substr(0, 5));
    EXPECT_TRUE(traceHasInOrder({"host showInterstitialAd", "host showMore"}));
}

// The scene is built but not run, so the places checked are those of the build itself, before any
// action or timer has moved a picture.
TEST_F(Level_ScreenTest, EveryPictureSitsWhereTheLayoutPutsIt) {
    struct Row {
        const char* name;
        Vec2 at;
        float sx, sy;
        int z;
    };
    // Rows that use this variable share one pointer, and the visibility check in the loop compares
    // pointers, not text. A row that spelled the name out as its own literal could slip past that
    // check.
    const char* marker = "WireHidden.png";
    // Rows stand in the order of the map's child list and are compared index by index, so a new
    // picture needs its row at the matching place. The list is not sorted by z here: home.png with
    // z 100 comes first.
    const Row kRows[] = {
        {"home.png", {70, 954}, 1, 0.8f, 100},
        {"MultiButton.png", {180, 954}, 1, 0.8f, 100},
        {"LS_water.png", {384, 512}, 1, 1, 0},
        {"WaterParticle.plist", {476, 508}, 1, 1, 0},
        {"WaterParticle.plist", {670, 431}, 1, 1, 0},
        {"WaterParticle.plist", {80, 714}, 1, 1, 0},
        {"WaterParticle.plist", {295, 692}, 1, 1, 0},
        {"LS_bg.png", {384, 512}, 1, 1, 0},
        {"LS_Tree4.png", {419, 45}, 1, 1, 0},
        {"LS_Tree3.png", {661, 24}, 1, 1, 0},
        {"LS_Tree4.png", {721, 333}, 1, 1, 0},
        {"LS_Tree3.png", {94, 188}, 1, 1, 0},
        {"LS_Tree4.png", {520, 347}, 1, 1, 0},
        {"LS_Tree3.png", {52, 639}, 1, 1, 0},
        {"LS_Tree4.png", {649, 500}, 1, 1, 0},
        {"LS_Tree3.png", {529, 933}, 1, 1, 0},
        {"LS_Tree4.png", {608, 523}, 1, 1, 0},
        {"LS_Tree3.png", {52, 491}, 1, 1, 0},
        {"LS_Tree4.png", {687, 950}, 1, 1, 0},
        {"LS_Tree4.png", {375, 960}, 1, 1, 0},
        {"LS_Tree4.png", {180, 942}, 1, 1, 0},
        {"LS_Tent.png", {669, 287}, 1, 0.8f, 0},
        {"LS_home5.png", {604, 254}, 1, 0.8f, 0},
        {"LS_house.png", {131, 371}, 1, 0.8f, 0},
        {"LS_level.png", {149, 610}, 1, 0.8f, 0},
        {"LS_house2.png", {626, 872}, 1, 0.8f, 0},
        {"LS_wall.png", {299, 910}, 1, 0.8f, 0},
        {"LS_treee.png", {86, 841}, 1, 1, 0},
        {"LS_Level1.png", {486, 74}, 1.1f, 0.9f, 1},
        {marker, {500, 165}, 0.1f, 0.1f, 0},
        {"LS_Level2.png", {451, 236}, 1.1f, 0.9f, 0},
        {marker, {410, 201}, 0.1f, 0.1f, 0},
        {"LS_Level3.png", {282, 167}, 1.1f, 0.9f, 1},
        {marker, {316, 243}, 0.1f, 0.1f, 0},
        {"LS_Level4.png", {171, 220}, 1.1f, 0.9f, 1},
        {marker, {241, 292}, 0.1f, 0.1f, 0},
        {"LS_Level5.png", {291, 372}, 1.1f, 0.9f, 0},
        {marker, {335, 346}, 0.1f, 0.1f, 0},
        {"LS_Level6.png", {327, 506}, 1.1f, 0.9f, 1},
        {marker, {445, 409}, 0.1f, 0.1f, 0},
        {"LS_Level7.png", {265, 610}, 1.1f, 0.9f, 0},
        {marker, {344, 459}, 0.1f, 0.1f, 0},
        {"LS_Level8.png", {537, 586}, 1.1f, 0.9f, 0},
        {marker, {264, 489}, 0.1f, 0.1f, 0},
        {"LS_Level9.png", {723, 782}, 1.1f, 0.9f, 0},
        {marker, {192, 520}, 0.1f, 0.1f, 0},
        {"LS_Level10.png", {410, 754}, 1.1f, 0.9f, 0},
        {marker, {317, 592}, 0.1f, 0.1f, 0},
        {marker, {497, 674}, 0.1f, 0.1f, 0},
        {marker, {640, 748}, 0.1f, 0.1f, 0},
        {marker, {486, 817}, 0.1f, 0.1f, 0},
        {"avatarbackleft.png", {500, 165}, 1, 1, 0},
        {"LS_store.png", {673, 619}, 1, 0.8f, 0},
        {"LS_cloud.png", {-150, 0}, 1, 1, 50},  // its height is drawn
        {"EXZoomController1", {0, 0}, 1, 1, 0},
    };
    engine::Scene* s = Level_Screen::scene();  // not run: nothing has moved yet
    auto* map = dynamic_cast<Level_Screen*>(s->getChildren()[0]);
    ASSERT_NE(map, nullptr);
    const auto& children = map->getChildren();
    // The sizes must agree before the loop, because it reads kRows with the index of the child.
    ASSERT_EQ(children.size(), std::size(kRows));
    for (size_t i = 0; i < children.size(); ++i) {
        const Row& r = kRows[i];
        const engine::Node* child = children[i];
        SCOPED_TRACE(std::to_string(i + 1) + " " + r.name);
        EXPECT_EQ(nameOf(child), r.name);
        EXPECT_FLOAT_EQ(child->getPositionX(), r.at.x);
        // Leaves out the height of the last two of the 55 rows: the cloud, whose height is drawn
        // at random, and the zoom controller after it. For the cloud i is 53, and 53 + 2 is no
        // longer below 55.
        if (i + 2 < children.size()) {
            EXPECT_FLOAT_EQ(child->getPositionY(), r.at.y);
        }
        EXPECT_FLOAT_EQ(child->getScaleX(), r.sx);
        EXPECT_FLOAT_EQ(child->getScaleY(), r.sy);
        EXPECT_EQ(child->getZOrder(), r.z);
        // rfind with start 0 tests for a prefix, and it minds the case: LS_level.png and
        // LS_treee.png do not match, so their anchors are not held to the bottom centre.
        bool standsOnItsBase = std::string(r.name).rfind("LS_Tree", 0) == 0 ||
                               std::string(r.name).rfind("LS_Level", 0) == 0;
        if (standsOnItsBase) {
            EXPECT_EQ(child->getAnchorPoint(), Vec2(0.5f, 0));
        }
        // A pointer comparison, which works because the marker rows were written with the variable
        // itself.
        if (r.name == marker) {
            EXPECT_FALSE(child->isVisible());
        }
    }
    // Index 27 is the 28th row, LS_treee.png. A row added above it shifts this number.
    EXPECT_EQ(children[27]->getAnchorPoint(), Vec2(0.65f, 0.2f));
    // The pinch tests below rest on these limits: a spread of a few points ends at scale 2, and
    // the opposite pinch ends at 1.
    EXPECT_FLOAT_EQ(map->zoomController->scaleDownLimit, 1);
    EXPECT_FLOAT_EQ(map->zoomController->scaleUpLimit, 2);
    EXPECT_FLOAT_EQ(map->zoomController->pinchRate, 2);
}

TEST_F(Level_ScreenTest, TouchAndTheBackKeyComeOnAtThreeSeconds) {
    struct Case {
        double wait;
        bool acts;
    };
    // Two waits fall before the three seconds and one just after. The trace is cleared for each
    // case, so the sound of an earlier map cannot count for a later one.
    for (const Case& c : {Case{2.0, false}, Case{2.9, false}, Case{3.05, true}}) {
        SCOPED_TRACE(c.wait);
        engine::Trace::instance().clear();
        Level_Screen* map = openMap(c.wait);
        tap(iconTapPoint(5));
        EXPECT_EQ(!traceStarting("sound play particleSound.mp3").empty(), c.acts);
        // An untouched map reports level 1, which is why the tap goes to icon 5: a tap on icon 1
        // would leave the same value whether it acted or not.
        EXPECT_EQ(map->chosenLevel, c.acts ? 5 : 1);
    }
    // The back key gets a map of its own, since the last case above has already chosen a level and
    // so turned the input off.
    Level_Screen* map = openMap(2.9);
    back();
    // The same layer object must still be the running scene's first child, which shows that the
    // key neither left the map nor rebuilt it.
    EXPECT_EQ(running()->getChildren()[0], map);
    EXPECT_TRUE(traceStarting("log ABC...").empty());
}

TEST_F(Level_ScreenTest, EachIconTakesItsOwnTap) {
    for (int level = 1; level <= Level_Screen::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        // Every level needs a new map, because a level tap turns the map's input off for good as
        // far as this test goes.
        Level_Screen* map = openMap();
        // Cleared after the opening, so that only what the tap itself causes can satisfy the
        // ordered check below.
        engine::Trace::instance().clear();
        tap(iconTapPoint(level));
        EXPECT_EQ(map->chosenLevel, level);
        EXPECT_TRUE(traceHasInOrder({"sound play particleSound.mp3", "host hideMore"}));
        EXPECT_FALSE(map->isTouchEnabled());
        EXPECT_FALSE(map->isKeypadEnabled());
        EXPECT_TRUE(map->zoomController->isTouchEnabled()) << "the map still pans";

        // The burst is found as the newest child, so it has to be read before stepSeconds gives
        // the map time to add anything else.
        const engine::Node* burst = map->getChildren().back();
        EXPECT_EQ(nameOf(burst), "Character_Select.plist");
        EXPECT_EQ(burst->getPosition(), iconTapPoint(level));
        EXPECT_FLOAT_EQ(burst->getScaleX(), 0.3f);
        EXPECT_EQ(burst->getZOrder(), 50);

        // The second tap goes to a different icon, 2 for level 1 and 1 for the others, so that a
        // tap which still acted would change chosenLevel.
        tap(iconTapPoint(level == 1 ? 2 : 1));
        EXPECT_EQ(map->chosenLevel, level) << "input is off after a level tap";
        // The list of icons counts from 0 while levels count from 1.
        engine::Sprite* icon = map->levelIcons[level - 1];
        stepSeconds(0.1);
        EXPECT_GT(icon->getScaleX(), 1.1f) << "the icon wobbles";
        // At 1.1 s after the tap the wobble must have ended exactly at the layout's scale of 1.1
        // by 0.9, not merely near it.
        stepSeconds(1);
        EXPECT_FLOAT_EQ(icon->getScaleX(), 1.1f);
        EXPECT_FLOAT_EQ(icon->getScaleY(), 0.9f);
    }
}

TEST_F(Level_ScreenTest, APinchedAndPannedMapStillHitsTheTappedIcon) {
    Level_Screen* map = openMap();
    fingerDown(1, {620, 140});
    fingerDown(2, {700, 140});
    // The fingers start 80 apart and end 84 apart. Those four points of spread are enough to take
    // the map to its upper limit of 2.
    fingerMove(2, {704, 140});
    fingerUp(2, {704, 140});
    fingerUp(1, {620, 140});
    ASSERT_FLOAT_EQ(map->getScale(), 2);
    fingerDown(1, {600, 300});
    // Thirty moves of (-6, -4) carry the finger from (600, 300) to (420, 180), the point where it
    // is lifted.
    for (int i = 1; i <= 30; ++i) fingerMove(1, {600 - 6.0f * i, 300 - 4.0f * i});
    fingerUp(1, {420, 180});
    ASSERT_EQ(map->chosenLevel, 1) << "the gestures began on no icon";

    // iconTapPoint gives a point on the map. Once the map is scaled and shifted, the finger has to
    // go to where that point is now seen in the window.
    Vec2 onScreen = map->convertToWorldSpace(iconTapPoint(8));
    // With less than 100 between the two points, a hit test that ignored the scale and the pan
    // might still find the icon, and the test would prove nothing.
    ASSERT_GT(onScreen.distance(iconTapPoint(8)), 100) << "the map really moved";
    // The icon must still be inside the 768 by 1024 window, or no finger could reach it.
    ASSERT_TRUE(engine::Rect(0, 0, 768, 1024).containsPoint(onScreen));
    tap(onScreen);
    EXPECT_EQ(map->chosenLevel, 8);
}

TEST_F(Level_ScreenTest, APinchToTwoStaysUntilAPinchTheOtherWay) {
    Level_Screen* map = openMap();
    // Each pinch starts from the same gap of 80. A positive change spreads the fingers and a
    // negative one brings them together, so pinch(-3) ends with a gap of 77.
    auto pinch = [](float change) {
        fingerDown(1, {620, 140});
        fingerDown(2, {700, 140});
        fingerMove(2, {700 + change, 140});
        fingerUp(2, {700 + change, 140});
        fingerUp(1, {620, 140});
    };
    pinch(4);
    EXPECT_FLOAT_EQ(map->getScale(), 2);
    // The wait shows that the scale does not fall back by itself after the fingers have gone.
    stepSeconds(5);
    pinch(2);
    EXPECT_FLOAT_EQ(map->getScale(), 2) << "inside the dead zone";
    pinch(-3);
    EXPECT_FLOAT_EQ(map->getScale(), 1);
    EXPECT_EQ(map->getPosition(), Vec2(0, 0)) << "at scale 1 the map fills the window";
}

TEST_F(Level_ScreenTest, HomeLeavesOnceForTheMainMenuUnderTheRoundFade) {
    Level_Screen* map = openMap();
    engine::Trace::instance().clear();
    tap(kHome);
    EXPECT_TRUE(traceHasInOrder({"sound play Other button.mp3", "host hideMore",
                                 "analytics wardlark_MainScreen", "scene RoundFadeTransition"}));
    // One step below full opacity is the mark of a home button that has been used; before its tap
    // the button stands at 255.
    EXPECT_EQ(map->homeButton->getOpacity(), 254);
    tap(kLanguage);
    tap(iconTapPoint(3));
    // Three taps were made, but the one sound is that of the home tap: the language and level taps
    // after it must stay silent.
    EXPECT_EQ(traceStarting("sound play").size(), 1u);
    EXPECT_EQ(map->getChildByTag(Level_Screen::kLanguagePopupTag), nullptr);
    stepSeconds(1.55);  // the round fade hands over one frame after its 1.5 s
    EXPECT_EQ(running()->getDescription(), "MainScreen");
}

TEST_F(Level_ScreenTest, TheLanguageButtonOpensThePopupAndStillsTheMapFor2_2s) {
    Level_Screen* map = openMap();
    tap(kLanguage);
    auto* popup = map->getChildByTag(Level_Screen::kLanguagePopupTag);
    ASSERT_NE(dynamic_cast<LanguageSelection*>(popup), nullptr);
    // Far above the z of 100 that the home and language buttons have, so the popup is drawn over
    // the whole map.
    EXPECT_EQ(popup->getZOrder(), 1000000);
    EXPECT_FLOAT_EQ(popup->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(popup->getPositionY(), -22);
    EXPECT_EQ(isMultiLanguagePopupOpen, 1);

    back();  // the popup goes; the map stays inert until the button re-arms
    EXPECT_EQ(map->getChildByTag(Level_Screen::kLanguagePopupTag), nullptr);
    // 1.9 s is still inside the 2.2 s of the button, and the 0.3 s stepped further down brings it
    // to the end of them. Icon 2 is used because 1 is the untouched value.
    stepSeconds(1.9);
    tap(iconTapPoint(2));
    EXPECT_EQ(map->chosenLevel, 1);
    stepSeconds(0.3);
    tap(iconTapPoint(2));
    EXPECT_EQ(map->chosenLevel, 2);
}

TEST_F(Level_ScreenTest, HomeIsInertFor2_2sAfterALanguageTapThenWorksOnceThePopupIsClosed) {
    Level_Screen* map = openMap();
    tap(kLanguage);
    back();
    // Cleared after the popup has come and gone, so that the silence checked below concerns the
    // home tap alone.
    engine::Trace::instance().clear();
    stepSeconds(1.9);
    tap(kHome);
    EXPECT_EQ(map->homeButton->getOpacity(), 255);
    EXPECT_TRUE(traceStarting("sound play").empty());
    stepSeconds(0.3);
    tap(kHome);
    EXPECT_EQ(map->homeButton->getOpacity(), 254);
    EXPECT_TRUE(traceHasInOrder({"sound play Other button.mp3", "scene RoundFadeTransition"}));
    // Lets the 1.5 s round fade run to its end inside the test.
    stepSeconds(1.6);
}

// The squeezed popup leaves the strip of home and language uncovered; while it is open, those
// buttons must not act (a second popup over the first took two back keys to clear).
TEST_F(Level_ScreenTest, WhileThePopupIsOpenTheMapsButtonsDoNothing) {
    Level_Screen* map = openMap();
    tap(kLanguage);
    // Longer than the 2.2 s the language button needs to re-arm, so that the open popup is the one
    // thing left that can hold the buttons back.
    stepSeconds(2.6);
    engine::Trace::instance().clear();
    // The language button is tapped first: if it acted, a second popup would be counted below.
    for (Vec2 button : {kLanguage, kHome}) tap(button);
    EXPECT_TRUE(traceStarting("sound play").empty());
    EXPECT_EQ(map->homeButton->getOpacity(), 255);
    int popups = 0;
    for (auto* child : map->getChildren())
        popups += child->getTag() == Level_Screen::kLanguagePopupTag;
    EXPECT_EQ(popups, 1);
    back();
    EXPECT_EQ(map->getChildByTag(Level_Screen::kLanguagePopupTag), nullptr);
    tap(kHome);
    EXPECT_EQ(map->homeButton->getOpacity(), 254) << "one back key clears it and the map works";
}

TEST_F(Level_ScreenTest, TheBackKeyClosesThePopupFirstThenLeaves) {
    Level_Screen* map = openMap();
    tap(kLanguage);
    tap(iconTapPoint(4));  // on the popup: taken by its background
    engine::Trace::instance().clear();
    back();
    // Compares the whole trace, so closing the popup may log nothing beyond these two lines, and
    // no change of scene in particular.
    EXPECT_EQ(traceBodies(), (std::vector<std::string>{"sound stopall", "host showMore"}));
    EXPECT_EQ(isMultiLanguagePopupOpen, 0);
    EXPECT_EQ(running()->getChildren()[0], map);

    back();
    EXPECT_TRUE(traceHasInOrder({"log ABC...", "host hideMore", "sound stopall",
                                 "analytics wardlark_MainScreen", "scene RoundFadeTransition"}));
    EXPECT_FALSE(map->isTouchEnabled());
    stepSeconds(1.55);  // the round fade hands over one frame after its 1.5 s
    EXPECT_EQ(running()->getDescription(), "MainScreen");
}

TEST_F(Level_ScreenTest, ThreeCloudsDriftAtAnyTimeAndAFinishedOneIsGone) {
    // No wait here, so that the first cloud can be seen alone before the others follow.
    Level_Screen* map = openMap(0);
    EXPECT_EQ(clouds(map), 1u);
    // The second cloud has to be there by 0.31 s and the third by 0.91 s after the opening.
    stepSeconds(0.31);
    EXPECT_EQ(clouds(map), 2u);
    stepSeconds(0.6);
    EXPECT_EQ(clouds(map), 3u);
    // Ninety seconds give clouds time to finish. The count must stay at 3 throughout, so a cloud
    // that is gone has to have been replaced by the time of the next check.
    for (int second = 1; second <= 90; ++second) {
        stepSeconds(1);
        ASSERT_EQ(clouds(map), 3u) << "at " << second << " s";
        for (const engine::Node* child : map->getChildren()) {
            if (child->getTag() != Level_Screen::kCloudTag) continue;
            EXPECT_GE(child->getPositionX(), -150);
            EXPECT_LE(child->getPositionX(), 950);
            // The heights keep 100 clear of the top and bottom of the window: 1024 - 100 is 924.
            EXPECT_GE(child->getPositionY(), 100);
            EXPECT_LE(child->getPositionY(), 924);
        }
    }
}

TEST_F(Level_ScreenTest, TheAmbulanceWaitsAtTheLevelPlayedLast) {
    struct Case {
        int level;
        unsigned char goingUp;
        Vec2 at;
        const char* picture;
    };
    // The points are places of the hidden markers in the layout table, but a level's number is not
    // its marker's number: level 6 stands at the eighth marker and level 10 at the thirteenth.
    // Levels 0 and 11 lie outside the range and get level 1's place and picture.
    const Case kCases[] = {
        {1, 1, {500, 165}, "avatarbackleft.png"},   {1, 0, {500, 165}, "avatarbackleft.png"},
        {2, 0, {410, 201}, "avatarfrontright.png"}, {4, 1, {241, 292}, "avatarbackright.png"},
        {5, 0, {335, 346}, "avatarfrontleft.png"},  {6, 1, {264, 489}, "avatarbackleft.png"},
        {7, 1, {317, 592}, "avatarbackright.png"},  {9, 0, {640, 748}, "avatarfrontleft.png"},
        {10, 1, {486, 817}, "avatarbackleft.png"},  {10, 0, {486, 817}, "avatarfrontright.png"},
        {0, 0, {500, 165}, "avatarbackleft.png"},   {11, 1, {500, 165}, "avatarbackleft.png"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.goingUp ? " up" : " down"));
        // Both values must be set before the map opens, since the ambulance is placed while the
        // map is being built.
        whichLevel = c.level;
        isGoingUpSide = c.goingUp;
        Level_Screen* map = openMap(0.9);
        EXPECT_EQ(map->ambulance->getPosition(), c.at);
        EXPECT_EQ(map->ambulance->getTexture()->getName(), c.picture);
        EXPECT_FLOAT_EQ(map->ambulance->getScaleX(), 1) << "the bounce waits 1 s";
        // Now 1.1 s have passed and the bounce has begun. The further second below takes it to its
        // end, where the scale must be exactly 1 again.
        stepSeconds(0.2);
        EXPECT_NE(map->ambulance->getScaleX(), 1);
        stepSeconds(1);
        EXPECT_FLOAT_EQ(map->ambulance->getScaleX(), 1);
        EXPECT_FLOAT_EQ(map->ambulance->getScaleY(), 1);
    }
}

}  // namespace
