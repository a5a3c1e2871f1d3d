// Launch and lifecycle: the launch sequence's order and values, the language resolved for
// each kind of device language and for a stored choice, the settings every start rewrites,
// the design frame on any screen, and the background and foreground handlers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "GameTestSupport.h"
#include "engine/Application.h"

using namespace game_testing;

namespace {

// Starts the game headless and judges it by what it leaves behind: trace lines, calls heard by the
// recording host, stored settings and the director's state. launchGame flushes the settings first,
// so what a test stores beforehand is kept for the launch. Tests that launch once per table row
// call TearDown and SetUp themselves, which gives each row its own data folder. Time moves when a
// test steps frames or seconds.
class GameApplicationTest : public GameTest {};

// The list is matched by prefix and lets other lines come between, so it proves order and not
// completeness. The tracker line stands in it twice: the second match must come after the
// SpineResetData line and before the splash analytics. A third call would still match, hence the
// exact count below.
TEST_F(GameApplicationTest, LaunchRunsItsStepsInOrder) {
    launchGame("en");
    const std::string tracker = "host setTrackerWithTrackingId " + GameApplication::trackingId();
    EXPECT_TRUE(traceHasInOrder({
        tracker,
        "host call_multilang 13",
        "setting Scale_Ratio 1",
        "setting Ad_Gravity_Bottom true",
        "setting SpineIndex 1",
        "setting IsAppOpenFirsTime_Spine false",
        "setting SpineResetData 1000",
        tracker,
        "analytics wardlark_SplashScreen",
        "scene SplashScreen",
    }));
    EXPECT_EQ(traceStarting("host setTrackerWithTrackingId").size(), 2u);
    EXPECT_EQ(isIphone5, 1);
    EXPECT_DOUBLE_EQ(engine::Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
}

// A manifest that is a folder or a FIFO neither aborts nor hangs the launch: it is logged and
// the game starts without it (every sound then lasts a second).
TEST_F(GameApplicationTest, AManifestThatIsNoRegularFileIsLoggedAndTheGameStarts) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        testing_support::TempDir content("content");
        const std::string manifest = (content.path() / "manifest").string();
        if (fifo)
            ASSERT_EQ(mkfifo(manifest.c_str(), 0644), 0);
        else
            std::filesystem::create_directory(manifest);
        // Without this the second round could find the first round's splash line and pass on it.
        engine::Trace::instance().clear();
        launch::Options options;
        options.dataDir = dataDir;
        options.contentDir = content.path().string();
        launcher = std::make_unique<launch::Launcher>(options);
        EXPECT_TRUE(launcher->start());
        EXPECT_EQ(traceStarting("log content manifest " + manifest +
                                " is not a regular file; sounds last 1 s")
                      .size(),
                  1u);
        EXPECT_TRUE(engine::Trace::instance().contains("scene SplashScreen"));
        engine::Director::reset();
        launcher.reset();
    }
}

// Thirteen characters: capitals at 0 and 1, dashes at 2 and 11, digits at 3 to 10 and at 12.
TEST_F(GameApplicationTest, TheTrackingIdentifierHasItsForm) {
    const std::string& id = GameApplication::trackingId();
    ASSERT_EQ(id.size(), 13u);
    for (size_t i = 0; i < id.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < 2)
            EXPECT_TRUE(id[i] >= 'A' && id[i] <= 'Z');
        else if (i == 2 || i == 11)
            EXPECT_EQ(id[i], '-');
        else
            EXPECT_TRUE(id[i] >= '0' && id[i] <= '9');
    }
}

struct LanguageCase {
    const char* name;
    const char* device;
    int storedChoice;  // -1: nothing stored
    std::vector<std::string> toldHost;
    int languageAfterLaunch;
};

class LaunchLanguageTest : public GameTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LaunchLanguageTest, ResolvesAndTellsTheHost) {
    const LanguageCase& c = GetParam();
    // A row with -1 leaves both keys unwritten, so the device language decides.
    if (c.storedChoice >= 0) {
        settings().setBoolForKey("IsLocalAppLanguage", true);
        settings().setIntegerForKey("MyMultiLanguageID", c.storedChoice);
    }
    launchGame(c.device);
    std::vector<std::string> told;
    for (const auto& call : recordingHost().calls())
        if (call.method == "call_multilang") told.push_back(call.args.at(0));
    EXPECT_EQ(told, c.toldHost);
    EXPECT_EQ(LanguageID, c.languageAfterLaunch);
}

// Matching is exact, so capitals or a region part miss the table and give 13. A found code goes to
// the host as it is, but LanguageID narrows it: 19 and 54 stay, while 12, 22 and 25 become 13. A
// stored choice overrides the device, and one outside the table, like 77, is replaced by 13 before
// the host hears it.
const LanguageCase kLanguageCases[] = {
    {"English", "en", -1, {"13"}, 13},
    {"French", "fr", -1, {"19"}, 19},
    {"ItalianIsToldButNarrowed", "it", -1, {"25"}, 13},
    {"CroatianIsNarrowed", "hr", -1, {"22"}, 13},
    {"CapitalsAreNotInTheTable", "EN", -1, {"13"}, 13},
    {"RegionPartIsNotInTheTable", "pt-BR", -1, {"13"}, 13},
    {"EmptyCode", "", -1, {"13"}, 13},
    {"EmIsATableEntry", "em", -1, {"12"}, 13},
    {"StoredChoiceWinsTwice", "de", 54, {"54", "54"}, 54},
    {"StoredChoiceOutOfTableIsEnglish", "fr", 77, {"13", "13"}, 13},
};

// GoogleTest builds the test names from these, so a row's name must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Devices, LaunchLanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(GameApplicationTest, EveryStartRewritesTheBannerSettings) {
    settings().setFloatForKey("Scale_Ratio", 0.9f);
    settings().setBoolForKey("Ad_Gravity_Bottom", false);
    launchGame();
    EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(settings().getBoolForKey("Ad_Gravity_Bottom"));
    stepFrames(1);
    EXPECT_FLOAT_EQ(running()->getScaleY(), 1.0f);
    EXPECT_EQ(running()->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
}

TEST_F(GameApplicationTest, AFreshInstallStoresTheStartValues) {
    launchGame();
    stepFrames(1);  // flushes are written at the end of the frame
    // Emptying the store in memory first makes the values below come from the file and not from
    // what launch left in memory.
    engine::Settings::instance().reset();
    engine::Settings::instance().reloadFromDisk();  // what was flushed
    EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(settings().getBoolForKey("Ad_Gravity_Bottom"));
    EXPECT_EQ(settings().getIntegerForKey("SpineIndex"), 1);
    EXPECT_FALSE(settings().getBoolForKey("IsAppOpenFirsTime_Spine"));
    EXPECT_EQ(settings().getIntegerForKey("SpineResetData"), 1000);
}

TEST_F(GameApplicationTest, TheDesignFrameIsTheSameOnEveryScreen) {
    struct Frame {
        float width, height;
    };
    for (Frame f : {Frame{768, 1024}, Frame{1080, 1920}, Frame{2048, 1536}, Frame{320, 480}}) {
        SCOPED_TRACE(f.width);
        // GoogleTest has already run SetUp once, so that state is dropped first; the last row's
        // state is left for its own TearDown call.
        TearDown();
        SetUp();
        launchGame("en", f.width, f.height);
        EXPECT_EQ(My_ScreenSize, engine::Size(768, 1024));
        EXPECT_EQ(engine::Director::getInstance()->getWinSize(), engine::Size(768, 1024));
        EXPECT_FLOAT_EQ(designScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(designScaleY(), 1.0f);
        // Exact fit: the frame's corners are the design frame's corners.
        auto* view = engine::Director::getInstance()->getOpenGLView();
        // View coordinates start at the top and design coordinates at the bottom, so y = 0 becomes
        // 1024. Each axis has its own factor: for 1080 x 1920, x is divided by 1.40625 and y by
        // 1.875.
        EXPECT_EQ(view->viewToDesign({f.width, 0}), engine::Vec2(768, 1024));
    }
}

TEST_F(GameApplicationTest, TheSplashGivesWayToTheMainMenuAtHalfASecond) {
    launchGame();
    stepSeconds(1);
    auto scenes = traceStarting("scene ");
    // Asserted before indexing. The lines keep their time stamps, so the comparisons check when
    // each scene came as well as which.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], "0.000 scene SplashScreen");
    EXPECT_EQ(scenes[1], "0.500 scene MainScreen");
}

struct SwitchCase {
    int music, vocal;
    std::vector<std::string> volumesBack;
};

const SwitchCase kSwitchCases[] = {
    {1, 1, {"volume music 1", "volume effects 1"}},
    {0, 1, {"volume effects 1"}},
    {1, 0, {"volume music 1"}},
    {0, 0, {}},
};

TEST_F(GameApplicationTest, ForegroundGivesVolumeBackOnlyToSwitchesThatAreOn) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(testing::Message() << c.music << c.vocal);
        TearDown();
        SetUp();
        launchGame();
        engine::AudioEngine::instance().playBackgroundMusic("MAIN SCREEN.mp3", true);
        musicBG = c.music;
        musicVocal = c.vocal;

        // Drops the lines of the launch and of the music starting, because the whole trace is
        // compared next.
        engine::Trace::instance().clear();
        launcher->background();
        EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
        EXPECT_EQ(traceBodies(), (std::vector<std::string>{"music pause", "sound pauseall",
                                                           "volume music 0", "volume effects 0"}));

        engine::Trace::instance().clear();
        launcher->foreground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
        // Resuming happens in every row, and just the volume lines depend on the switches: music 0
        // and vocal 1 give the two resume lines and then "volume effects 1".
        std::vector<std::string> expected = {"music resume", "sound resumeall"};
        expected.insert(expected.end(), c.volumesBack.begin(), c.volumesBack.end());
        EXPECT_EQ(traceBodies(), expected);
        EXPECT_EQ(musicBG, c.music);
        EXPECT_EQ(musicVocal, c.vocal);
    }
}

TEST_F(GameApplicationTest, BackgroundAndForegroundLeaveScreensAndSettingsAlone) {
    launchGame();
    // Ten frames are about 0.17 s, well before the splash ends at 0.5 s.
    stepFrames(10);
    engine::Scene* splash = running();
    engine::Trace::instance().clear();
    launcher->background();
    stepFrames(120);  // the loop is stopped: the splash does not move on
    launcher->foreground();
    EXPECT_EQ(running(), splash);
    EXPECT_TRUE(traceStarting("setting ").empty());
    // About 0.67 s of running time in all, so the switch is now due; the 120 frames in the
    // background did not count.
    stepSeconds(0.5);
    EXPECT_EQ(running()->getDescription(), "MainScreen");
}

TEST_F(GameApplicationTest, TheDeviceLanguageLookupIsTheTableIndex) {
    GameApplication app;
    struct Case {
        const char* code;
        int id;
    };
    // "zh" gives 54 but "Zh" gives 13, which shows that case matters; "en" could not show it,
    // since its identifier is also the fallback.
    for (Case c : {Case{"ad", 0}, Case{"en", 13}, Case{"px", 39}, Case{"zh", 54}, Case{"Zh", 13},
                   Case{"xx", 13}, Case{"", 13}}) {
        engine::Application::setDeviceLanguage(c.code);
        EXPECT_EQ(app.getCurrentLanguageID(), c.id) << c.code;
    }
    engine::Application::setDeviceLanguage("en");
}

// 0.1f widened to double is about 0.10000000149, so a plain conversion would fail the exact
// comparison; secondsOf must return the double nearest the decimal that was written. 0.5 and 0 are
// exact in both types.
TEST(SecondsOf, AFloatStandsForTheTimeWritten) {
    struct Case {
        float written;
        double seconds;
    };
    for (Case c : {Case{0.1f, 0.1}, Case{2.7f, 2.7}, Case{4.99f, 4.99}, Case{0.5f, 0.5}, Case{0, 0},
                   Case{8.34f, 8.34}})
        EXPECT_EQ(secondsOf(c.written), c.seconds) << c.written;
}

}  // namespace
