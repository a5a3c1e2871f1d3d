// The main menu: where every picture sits, its first seconds (music, notice, title voice, input),
// the play, music, voice, title and language taps, the back key, and the character's seeded
// choice of idle animations.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "shell/LanguageSelection.h"
#include "shell/Level_Screen.h"
#include "shell/MainScreen.h"

using namespace game_testing;
using engine::Vec2;

namespace {

// The button points are those of the layout table below, rounded to two decimals.
const Vec2 kPlay{149.45f, 117.57f};
const Vec2 kLanguage{62.59f, 703.27f};
const Vec2 kMusic{661.56f, 112.60f};
const Vec2 kVoice{62.68f, 964.13f};
// This is where the title lands, at height 857.37. The build leaves it at height 20000, so a tap
// here can find it once it has come down.
const Vec2 kTitle{381.03f, 857.37f};

using testing_support::back;
using testing_support::tap;

// Names a child by its type: a sprite by its texture, a particle system by its plist, a skeleton
// by its data file. MAIN.json in the table below is matched through the skeleton branch.
std::string nameOf(const engine::Node* node) {
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        return sprite->getTexture() ? sprite->getTexture()->getName() : "";
    if (auto* system = dynamic_cast<const engine::ParticleSystem*>(node))
        return system->getFileName();
    if (auto* skeleton = dynamic_cast<const engine::SkeletonNode*>(node))
        return skeleton->getSkeletonData()->getFileName();
    // Reached by nodes of no such type, as ParticleSetup is in the table below.
    return node->getDescription();
}

class MainScreenTest : public GameTest {
  protected:
    // The voice is given 4.5 s, longer than the 4 s animation it belongs to, so that cutting it at
    // the end of the animation leaves a stop line in the trace. Every other name gets -1.
    void SetUp() override {
        GameTest::SetUp();
        engine::AudioEngine::instance().setSoundLengthLookup(
            [](const std::string& name) { return name == "idle to face .mp3" ? 4.5 : -1.0; });
    }
    // A new main menu as the running scene, `wait` seconds after it started.
    MainScreen* openMenu(double wait) {
        engine::Scene* s = MainScreen::scene();
        runScene(s);
        // The wait is stepped on top of whatever runScene does, so tests that need exact times
        // read the director's clock after this call.
        stepSeconds(wait);
        return dynamic_cast<MainScreen*>(s->getChildren()[0]);
    }
    // The trace time of a line, as its three-decimal stamp.
    static double stampOf(const std::string& line) { return std::stod(line); }
};

TEST_F(MainScreenTest, EveryPictureSitsWhereTheLayoutPutsIt) {
    struct Row {
        const char* name;
        Vec2 at;
        float sx, sy;
        int z;
    };
    // Rows follow the child list and not the drawing order: ParticleSetup has z 100 and still
    // comes first. The title waits far above the window at height 20000.
    const Row kRows[] = {
        {"ParticleSetup", {0, 0}, 1, 1, 100},
        {"MS_bg.png", {384, 512}, 1, 1, 0},
        {"MS_Chair.png", {384, 512}, 1, 1, 0},
        {"MAIN.json", {415.932465f, 9.941748f}, 1, 0.8f, 0},
        {"MS_title13.png", {381.02829f, 20000}, 1, 1, 2},
        {"MS_panel.png", {384, 512}, 1, 1, 0},
        {"MS_machine.png", {122.542847f, 108.710846f}, 1, 1, 0},
        {"MS_injection.png", {330.130859f, 112.601097f}, 1, 1, 0},
        {"MS_plucker.png", {405.018158f, 72.834106f}, 1, 1, 0},
        {"MS_play.png", {149.450394f, 117.571968f}, 1, 1, 2},
        {"MS_radio.png", {661.558472f, 112.601097f}, 1, 0.8f, 0},
        {"MS_micon.png", {62.676235f, 964.133362f}, 1.1f, 0.88f, 0},
        {"MS_multi.png", {62.58548f, 703.270569f}, 1.1f, 0.88f, 0},
        {"pink.plist", {659.505249f, 114.762344f}, 1, 1, 100},
        {"Blue.plist", {657.560181f, 94.662727f}, 1, 1, 100},
        {"Green.plist", {657.560181f, 110.662727f}, 1, 1, 100},
    };
    engine::Scene* s = MainScreen::scene();  // not run: nothing has moved yet
    auto* menu = dynamic_cast<MainScreen*>(s->getChildren()[0]);
    ASSERT_NE(menu, nullptr);
    const auto& children = menu->getChildren();
    // Checked before the loop, which uses the child's index to read kRows.
    ASSERT_EQ(children.size(), std::size(kRows));
    for (size_t i = 0; i < children.size(); ++i) {
        const Row& r = kRows[i];
        SCOPED_TRACE(std::to_string(i + 1) + " " + r.name);
        EXPECT_EQ(nameOf(children[i]), r.name);
        EXPECT_FLOAT_EQ(children[i]->getPositionX(), r.at.x);
        EXPECT_FLOAT_EQ(children[i]->getPositionY(), r.at.y);
        EXPECT_FLOAT_EQ(children[i]->getScaleX(), r.sx);
        EXPECT_FLOAT_EQ(children[i]->getScaleY(), r.sy);
        EXPECT_EQ(children[i]->getZOrder(), r.z);
    }
    // The global and the layer's first child must be the same object. The cast is there for
    // comparing addresses; nothing is read through it.
    EXPECT_EQ(children[0], reinterpret_cast<engine::Node*>(particle));
    EXPECT_EQ(isMainScreen, 1);
    // The title counts as busy from the build on, which is what keeps the play button from
    // answering in the first seconds.
    EXPECT_EQ(menu->titleBusy, 1);
    EXPECT_FALSE(menu->isTouchEnabled());
    EXPECT_FALSE(menu->isKeypadEnabled());
}

TEST_F(MainScreenTest, TheTitleOfALanguageWithoutOneIsTheEnglishTitle) {
    struct Case {
        int language;
        const char* title;
    };
    // Languages 41, 54 and 2 have a title of their own, while 25 and 0 fall back to
    // MS_title13.png.
    for (const Case& c :
         {Case{41, "MS_title41.png"}, Case{54, "MS_title54.png"}, Case{2, "MS_title2.png"},
          Case{25, "MS_title13.png"}, Case{0, "MS_title13.png"}}) {
        // The title is chosen while the scene is built, so the language has to be set first. The
        // scene need not run for the picture to be read.
        LanguageID = c.language;
        engine::Scene* s = MainScreen::scene();
        auto* menu = dynamic_cast<MainScreen*>(s->getChildren()[0]);
        EXPECT_EQ(menu->titlePicture->getTexture()->getName(), c.title) << c.language;
    }
}

TEST_F(MainScreenTest, AtOneSecondTheMusicNoticeAndTitleVoiceAtTwoTheInput) {
    MainScreen* menu = openMenu(0);
    double start = engine::Director::getInstance()->getTime();
    engine::Trace::instance().clear();
    // Just past the first second, so what is due at 1 s has happened and the input, due at 2 s,
    // has not come on.
    stepSeconds(1.05);
    std::vector<std::string> lines = engine::Trace::instance().lines();
    auto bodies = traceBodies();
    ASSERT_FALSE(bodies.empty());
    // The line of the title voice ends in an effect id that this test does not fix, so its
    // beginning alone is compared and the line is then removed from the exact list below.
    EXPECT_EQ(bodies.back().rfind("sound play WARDLARK.mp3 id ", 0), 0u);
    bodies.pop_back();
    EXPECT_EQ(bodies, (std::vector<std::string>{"music stop", "music play MAIN SCREEN.mp3 loop",
                                                "host showMore", "host mainScreenTrue",
                                                "music stop", "music play MAIN SCREEN.mp3 loop"}));
    // Every line, the voice included, must carry a time within 0.02 s of one second after the
    // start.
    for (const auto& line : lines) EXPECT_NEAR(stampOf(line) - start, 1.0, 0.02) << line;
    EXPECT_FLOAT_EQ(menu->titlePicture->getPositionY(), 857.367676f) << "the title has landed";
    EXPECT_FALSE(menu->isTouchEnabled());
    // Brings the menu to about 2.05 s, just past the moment when touch and keys come on.
    stepSeconds(1);
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(menu->isKeypadEnabled());
}

TEST_F(MainScreenTest, PlayAnswersOnlyOnceTheTitleIsFree) {
    struct Case {
        double at;
        bool leaves;
    };
    // At 1.5 s the input is still off. At 2.5 s touch is on but the title is busy with its voice.
    // At 3.25 s neither stands in the way and the tap leaves the menu.
    for (const Case& c : {Case{1.5, false}, Case{2.5, false}, Case{3.25, true}}) {
        SCOPED_TRACE(c.at);
        MainScreen* menu = openMenu(c.at);
        engine::Trace::instance().clear();
        tap(kPlay);
        EXPECT_EQ(running()->isTransition(), c.leaves);
        if (!c.leaves) {
            EXPECT_TRUE(traceStarting("analytics").empty());
            EXPECT_EQ(isMainScreen, 1);
            // The menu was not left, so there is nothing more to check, and the next case opens a
            // menu of its own.
            continue;
        }
        EXPECT_TRUE(
            traceHasInOrder({"host hideMore", "sound stopall", "analytics wardlark_LevelScreen",
                             "host mainScreenFalse", "music play LEVEL SCREEN.mp3 loop",
                             "scene RoundFadeTransition"}));
        EXPECT_EQ(isMainScreen, 0);
        EXPECT_FALSE(menu->isTouchEnabled());
        EXPECT_FALSE(menu->isKeypadEnabled());
        EXPECT_TRUE(menu->isPaused());
        stepSeconds(0.1);
        EXPECT_EQ(traceStarting("sound play particleSound.mp3").size(), 1u);
        // Together with the 0.1 s above this makes 1.55 s, a little more than the 1.5 s of the
        // round fade, so the map has taken over.
        stepSeconds(1.45);
        EXPECT_EQ(running()->getDescription(), "Level_Screen");
    }
}

TEST_F(MainScreenTest, MusicAndVoiceSwitchOncePerTapAndReArmAfter1_1s) {
    struct Case {
        const char* name;
        Vec2 at;
        // Points at the global that the button switches, which lets one loop run both switches.
        int* flag;
        const char* volumeLine;
    };
    const Case kCases[] = {
        {"music", kMusic, &musicBG, "volume music "},
        {"voice", kVoice, &musicVocal, "volume effects "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both switches are reset before the menu is built, because the menu shows their state
        // from its first frame.
        musicBG = musicVocal = 1;
        MainScreen* menu = openMenu(2.1);
        engine::Trace::instance().clear();
        tap(c.at);
        EXPECT_EQ(*c.flag, 0);
        stepSeconds(0.5);
        tap(c.at);
        EXPECT_EQ(*c.flag, 0) << "a second tap 0.5 s later is dropped";
        // The two waits add up to 1.2 s after the first tap, past the 1.1 s re-arm, so the third
        // tap switches again.
        stepSeconds(0.7);
        tap(c.at);
        EXPECT_EQ(*c.flag, 1);
        std::vector<std::string> volumes = traceStarting(c.volumeLine);
        // Three taps, two volume lines: the one that was dropped must not touch the volume either.
        ASSERT_EQ(volumes.size(), 2u);
        // Cutting after the first space drops the time stamp and leaves, for example, "volume
        // music 0".
        EXPECT_EQ(volumes[0].substr(volumes[0].find(' ') + 1), std::string(c.volumeLine) + "0");
        EXPECT_EQ(volumes[1].substr(volumes[1].find(' ') + 1), std::string(c.volumeLine) + "1");
        EXPECT_EQ(traceStarting("sound play Other button.mp3").size(), 2u);
        // Each case ends with its switch on again, so in both of them the notes show and the voice
        // button has its "on" picture.
        for (auto* notes : menu->musicNotes) EXPECT_TRUE(notes->isVisible());
        EXPECT_EQ(menu->voiceButton->getTexture()->getName(), "MS_micon.png");
    }
}

TEST_F(MainScreenTest, SwitchesOffOnArrivalShowFromTheFirstFrame) {
    // Set before the build, since the test is about what the menu shows without a single tap.
    musicBG = 0;
    musicVocal = 0;
    MainScreen* menu = openMenu(0);
    for (auto* notes : menu->musicNotes) EXPECT_FALSE(notes->isVisible());
    EXPECT_EQ(menu->voiceButton->getTexture()->getName(), "MS_micoff.png");
    // A music switch that is already off must be passed on as volume 0 once when the menu opens.
    EXPECT_EQ(traceStarting("volume music 0").size(), 1u);
    stepSeconds(2.1);
    tap(kMusic);
    EXPECT_EQ(musicBG, 1);
    for (auto* notes : menu->musicNotes) EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(traceStarting("volume music 1").size(), 1u);
    // Longer than the 1.1 s re-arm of a switch, so that the voice tap cannot be lost to the music
    // tap before it.
    stepSeconds(1.2);
    tap(kVoice);
    EXPECT_EQ(menu->voiceButton->getTexture()->getName(), "MS_micon.png");
}

TEST_F(MainScreenTest, ATitleTapWobblesItAndStillsPlayFor2_19s) {
    MainScreen* menu = openMenu(3.3);
    engine::Trace::instance().clear();
    tap(kTitle);
    EXPECT_EQ(menu->titleBusy, 1);
    EXPECT_EQ(traceStarting("sound play WARDLARK.mp3").size(), 1u);
    // The title is busy, so the second tap must start no second voice and the count stays at 1.
    tap(kTitle);
    EXPECT_EQ(traceStarting("sound play WARDLARK.mp3").size(), 1u);
    // 2.0 s is still inside the 2.19 s and play must not answer. The 0.2 s stepped after that tap
    // goes past it.
    stepSeconds(2.0);
    tap(kPlay);
    EXPECT_FALSE(running()->isTransition());
    stepSeconds(0.2);
    EXPECT_EQ(menu->titleBusy, 0);
    EXPECT_FLOAT_EQ(menu->titlePicture->getScaleX(), 1) << "the wobble ends at the title's scale";
    tap(kPlay);
    EXPECT_TRUE(running()->isTransition());
}

TEST_F(MainScreenTest, TheLanguagePopupOpensOverAStilledMenu) {
    MainScreen* menu = openMenu(3.3);
    engine::Trace::instance().clear();
    tap(kLanguage);
    EXPECT_TRUE(traceHasInOrder(
        {"sound play Other button.mp3", "host hideMore", "host hideMore", "host mainScreenFalse"}));
    auto* popup = menu->getChildByTag(MainScreen::kLanguagePopupTag);
    ASSERT_NE(popup, nullptr);
    // The global must name the very node that the menu found by its tag; addresses alone are
    // compared.
    EXPECT_EQ(popup, reinterpret_cast<engine::Node*>(MultiLanguage));
    EXPECT_EQ(popup->getZOrder(), 10000000);
    EXPECT_FLOAT_EQ(popup->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(popup->getPositionY(), -22);
    EXPECT_EQ(isMultiLanguagePopupOpen, 1);

    // Cleared once the popup is open, so that what remains in the trace comes from the two taps
    // that follow.
    engine::Trace::instance().clear();
    tap(kVoice);  // outside the popup: the menu itself ignores it
    tap(kPlay);   // on the popup's background
    EXPECT_EQ(musicVocal, 1);
    // Log lines are allowed. Any sound, host call, volume change or change of scene from either
    // tap would fail here.
    for (const std::string& line : traceBodies()) EXPECT_EQ(line.rfind("log ", 0), 0u) << line;
}

TEST_F(MainScreenTest, TheBackKeyClosesThePopupOrOnlyCallsTheHost) {
    MainScreen* menu = openMenu(1.9);
    back();
    EXPECT_TRUE(traceStarting("host getInstance").empty()) << "off until 2 s";
    // Takes the menu from 1.9 s to about 2.1 s, past the moment when the input comes on.
    stepSeconds(0.2);
    tap(kLanguage);
    engine::Trace::instance().clear();
    back();
    // The exact list shows that closing the popup calls the host twice and does nothing else that
    // the trace records.
    EXPECT_EQ(traceBodies(), (std::vector<std::string>{"host mainScreenTrue", "host showMore"}));
    EXPECT_EQ(menu->getChildByTag(MainScreen::kLanguagePopupTag), nullptr);
    EXPECT_EQ(isMultiLanguagePopupOpen, 0);

    engine::Trace::instance().clear();
    back();
    EXPECT_EQ(traceBodies(),
              (std::vector<std::string>{"log Open Web View......", "host getInstance"}));
    // The call just made is the last one recorded. Its signature is a JNI method descriptor: no
    // arguments, and an object of the class named by classPath as the result.
    const engine::HostCall& call = recordingHost().calls().back();
    EXPECT_EQ(call.classPath, "com/brivano/wardlark/wardlark");
    EXPECT_EQ(call.signature, "()Lcom/brivano/wardlark/wardlark;");
    stepSeconds(1);
    // After a second in which a change of scene would have shown, the same menu is still running.
    EXPECT_EQ(running()->getChildren()[0], menu);
}

TEST_F(MainScreenTest, TheCharacterStartsOnIdle_EBThenChoosesBySeed) {
    struct Choice {
        double at;  // seconds after the build
        const char* animation;
    };
    struct Case {
        uint32_t seed;
        std::vector<Choice> choices;
    };
    // Idle_EB lasts 3 s, Idle_to_Face_Cut 4 s, Idle 2 s: each choice, then Idle twice.
    const Case kCases[] = {
        {1, {{0, "Idle_EB"}, {7, "Idle_to_Face_Cut"}, {15, "Idle_to_Face_Cut"}}},
        {2, {{0, "Idle_EB"}, {7, "Idle_EB"}, {14, "Idle_to_Face_Cut"}}},
        {4, {{0, "Idle_EB"}, {7, "Idle_EB"}, {14, "Idle_EB"}}},
    };
    // The times follow from the lengths above. A round that starts with Idle_EB takes 3 + 2 + 2 =
    // 7 s, and one with Idle_to_Face_Cut 4 + 2 + 2 = 8 s. So seed 1 chooses at 0, 7 and 15, and
    // seed 2 at 0, 7 and 14.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seed);
        // Seeded before the menu is built, so that no draw made by the build or by an earlier case
        // can shift the sequence.
        engine::seedPlatformRandom(c.seed);
        engine::Trace::instance().clear();
        MainScreen* menu = openMenu(0);
        double start = engine::Director::getInstance()->getTime();
        std::vector<double> sounds;
        for (const Choice& choice : c.choices) {
            // Steps to 0.1 s after the choice, measured from the start and not from the previous
            // choice, so that the rounding of steps to whole frames does not add up.
            stepSeconds(choice.at + 0.1 - (engine::Director::getInstance()->getTime() - start));
            EXPECT_EQ(menu->menuCharacter->getCurrentAnimation(1), choice.animation)
                << "at " << choice.at;
            // Collects the moments at which a voice is due, which are then compared with the play
            // and stop lines.
            if (std::string(choice.animation) == "Idle_to_Face_Cut") sounds.push_back(choice.at);
        }
        // Reaches 4.2 s after the last choice, so a face cut chosen there has ended and its sound
        // has been stopped as well.
        stepSeconds(4.1);
        auto plays = traceStarting("sound play idle to face .mp3");
        auto stops = traceStarting("sound stop");
        ASSERT_EQ(plays.size(), sounds.size());
        ASSERT_EQ(stops.size(), sounds.size()) << "each is cut by its 4 s action";
        for (size_t i = 0; i < sounds.size(); ++i) {
            // Each voice must start with its animation and be stopped 4 s later, before its own
            // 4.5 s are over.
            EXPECT_NEAR(stampOf(plays[i]) - start, sounds[i], 0.02);
            EXPECT_NEAR(stampOf(stops[i]) - start, sounds[i] + 4, 0.02);
        }
    }
}

TEST_F(MainScreenTest, WhileThePopupIsOpenTheCharacterOnlyPlaysIdle_EB) {
    engine::seedPlatformRandom(1);  // would choose the face cut at 7 s
    // At 2.1 s the input is on and the second choice, due at 7 s, is still to come, so the popup
    // is open in time for it.
    MainScreen* menu = openMenu(2.1);
    tap(kLanguage);
    // Rounds of Idle_EB take 7 s, so these forty seconds cover the choices at 7, 14, 21, 28, 35
    // and 42 s.
    for (int second = 0; second < 40; ++second) {
        stepSeconds(1);
        std::string now = menu->menuCharacter->getCurrentAnimation(1);
        EXPECT_TRUE(now == "Idle_EB" || now == "Idle") << now;
    }
    // The trace has not been cleared since the menu opened, so this covers the whole time and not
    // just the moments sampled above.
    EXPECT_TRUE(traceStarting("sound play idle to face .mp3").empty());
}

}  // namespace
