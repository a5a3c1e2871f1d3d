// Level 1, the caesarean delivery: its build, a whole play-through by touches aimed by the scene
// graph, and the rules of its own steps that the frame's tests do not reach (the tongs'
// redirects, the wound and baby taps, the knife refusing cuts while its target moves).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "LevelTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Texture.h"
#include "levels/Phase1_BabyBornView.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/Level_Screen.h"
#include "shell/StoryView.h"

using namespace game_testing;
using engine::Vec2;
using P1 = Phase1_BabyBornView;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// Each step helper leaves the level ready for the next, so they only work in the order
// playUpToTheEnd() uses, after start() and the opening wait. An ASSERT that fails inside a helper
// ends that helper alone: the calling test runs on and reports the follow-up failures too.
class Phase1Test : public LevelTest<P1> {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        // A fixed seed makes random choices repeat from run to run. The full play-through counts
        // on it for the closing prompt it expects; a test that needs other draws seeds again
        // itself.
        engine::seedPlatformRandom(1);
    }
    // Straight to the end value with the baby out and nothing of the wound in the way, once the
    // offer has settled; false when the touch lock never opens.
    bool startWithTheBabyOffered() {
        start();
        stepSeconds(3.1);
        // The tongs' state has to be written before the end is asked for, since setPanelTool()
        // looks at tool states when it decides what to offer.
        PanelToolProbe::toolState(level)[P1::kTongs] = PanelToolScene::kDone;
        level->setPanelTool(nullptr, P1::kEnd);
        // The wait gives up after a limit, so its result is handed to the caller, which asserts it
        // before touching the baby.
        if (!waitFor([&] { return !level->touchLock; })) return false;
        stepSeconds(0.6);
        return true;
    }
    // Both cottons are rubbed over the same puddle node, so a pour must have finished before
    // either is used.
    void rub(int t) { rubOver(t, PanelToolProbe::liquidPuddle(level)); }

    // ---- the steps, each played at its earliest moment
    void injection() {
        dropOnTarget(P1::kInjection);
        stepSeconds(1);
        // Index 2 is the third design. One is picked here on purpose, while the knife's sub-panel
        // is closed with whatever choice it opens with.
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[2]));
        closeSubPanelWithOk();
        stepSeconds(1);
        tapTool(P1::kInjection);
    }
    void pourAndWait(int bottle) {
        dropOnTarget(bottle);
        // A pour ends by time and not by a touch. State 100 marks the tool as finished, and the
        // next tool can be used from then on.
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[bottle] == 100; }));
    }
    void marker() {
        drawOver(P1::kMarker, {PanelToolProbe::markerLines(level).begin(),
                               PanelToolProbe::markerLines(level).end()});
    }
    // The knife set on the first dash, its design chosen, and picked again to cut.
    void knifeReady() {
        dropOnTarget(P1::kKnife);
        stepSeconds(1);
        closeSubPanelWithOk();
        stepSeconds(1);
        pick(P1::kKnife);
    }
    // Makes n cuts in one unbroken touch: the finger stays down after the last one, so the caller
    // decides where to release it. That lets one test let go in the middle of the cut.
    void cuts(int n) {
        for (int cut = 0; cut < n; ++cut) {
            // The knife ignores moves while its target is still travelling to the next dash.
            // Without this wait a move would be lost and fewer than n cuts made.
            ASSERT_TRUE(waitFor(
                [&] { return PanelToolProbe::toolTarget(level)->numberOfRunningActions() == 0; }));
            // The finger position is worked out anew on each pass, because the target has moved on
            // since the last cut.
            hand.move(hand.fingerOnTarget(P1::kKnife));
        }
    }
    void knife() {
        knifeReady();
        // Eleven cuts finish the incision, which is also the number of knife sounds the
        // play-through expects.
        cuts(11);
        hand.up(hand.fingerOnTarget(P1::kKnife));
    }
    void tongsOpen() {
        dropOnTarget(P1::kTongs);
        // Six taps widen the wound and six more in tongsRemoval() take the tongs out, which gives
        // the twelve skin sounds counted in the play-through.
        for (int k = 0; k < 6; ++k) tapTool(P1::kTongs);
        stepSeconds(1);
    }
    // The tap counts only at baby stage 1, so it has to follow tongsOpen(); at the other stages
    // tested it changes nothing.
    void woundTap() { hand.tap(centreOf(PanelToolProbe::woundOpening(level))); }
    void scissors() {
        dropOnTarget(P1::kScissors);
        tapTool(P1::kScissors);
        ASSERT_TRUE(
            waitFor([&] { return PanelToolProbe::toolState(level)[P1::kScissors] == 100; }));
    }
    void tongsRemoval() {
        // The tongs are still in the wound from tongsOpen(), so they are tapped straight away and
        // not dropped on the target again.
        for (int m = 0; m < 6; ++m) tapTool(P1::kTongs);
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[P1::kTongs] == 100; }));
    }
    void stapler() {
        drawOver(P1::kStapler, {PanelToolProbe::staplePins(level).begin(),
                                PanelToolProbe::staplePins(level).end()});
    }
    // Everything up to the end's set-up: the baby waits beside the mother.
    void playUpToTheEnd() {
        injection();
        pourAndWait(P1::kIodine);
        rub(P1::kCotton);
        marker();
        knife();
        tongsOpen();
        woundTap();
        scissors();
        tongsRemoval();
        stapler();
        pourAndWait(P1::kGel);
        rub(P1::kGelCotton);
        // Stage 3 means that the baby waits to be lifted, but a touch is accepted only once the
        // lock is open as well, so both are awaited.
        ASSERT_TRUE(
            waitFor([&] { return PanelToolProbe::babyStage(level) == 3 && !level->touchLock; }));
        stepSeconds(0.6);
    }
    // At the end the tool target marks the place on the mother where the baby belongs. Its
    // position is in the body layer's coordinates and must be turned into world coordinates before
    // a finger can be aimed at it.
    Vec2 chest() const {
        return level->bodyLayer->convertToWorldSpace(
            PanelToolProbe::toolTarget(level)->getPosition());
    }
};

// The names are compared as written, including the space some have before the extension. The
// closing prompt is left out because it depends on a random draw.
const char* const kPromptsInOrder[] = {
    "LET'S PERFORM A SURGERY AND HELP THE BABY OUT.mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE SOME COTTON .mp3",
    "MAKE A MARK .mp3",
    "NOW CUT IT .mp3",
    "CUT IT WITH THE KNIFE.mp3",
    "USE THE TONGS .mp3",
    "WIDEN THE GAP .mp3",
    "GENTLY PULL THE HEAD OUT .mp3",
    "CUT THE UMBILICAL CORD.mp3",
    "NOW CLOSE THE CUT.mp3",
    "PUT SOME STITCHES .mp3",
    "APPLY SOME GEL .mp3",
    "USE COTTON TO SPREAD IT EVENLY .mp3",
    "SPREAD THE GEL PROPERLY .mp3",
    "YOU SUCCESSFULLY DONE DELIVER A BABY .mp3",
};

TEST_F(Phase1Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    start();
    stepSeconds(3.1);
    playUpToTheEnd();
    hand.down(centreOf(PanelToolProbe::babySkeleton(level)));
    ASSERT_EQ(PanelToolProbe::babyStage(level), 5);
    hand.move(chest());
    hand.up(chest());
    EXPECT_EQ(PanelToolProbe::babyStage(level), 10);
    // The completion burst is looked for after a second, not right at the drop.
    stepSeconds(1);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    EXPECT_TRUE(hasCompleteBurst(level->particles));

    expectPromptsOnceInOrder(kPromptsInOrder);
    // The counts follow from the steps: two liquid drops for iodine and gel, eleven cuts, and
    // twelve skin sounds for six widening and six removing taps.
    expectSoundPlays({{"Injection.mp3", 1},
                      {"liquid Drop.mp3", 2},
                      {"Marker pen.mp3", 5},
                      {"Knife.mp3", 11},
                      {"Skin pull back Tap.mp3", 12},
                      {"Baby_Cry.mp3 id", 1},
                      {"scissor cut.mp3", 1},
                      {"Stapler Use.mp3", 6},
                      {"Ambulance Sound.mp3", 1}});
    // Only a lower bound is given, as the number of rubbing sounds depends on how the strokes run
    // over the puddle.
    EXPECT_GE(count("sound play cotton rub.mp3"), 8);
    EXPECT_EQ(count("sound play particleSound.mp3"), 13)
        << "ten completions, two at the wound, the level's";
    // Counts say nothing about order, so this ties the closing sounds together. The prompt
    // expected here is the one for a set lowest bit, which rests on the seed from SetUp().
    EXPECT_TRUE(
        traceHasInOrder({"sound play YOU SUCCESSFULLY", "sound play tap button.mp3",
                         "sound play WOW LOOK AT A MAMMA", "sound play particleSound.mp3"}));
}

TEST_F(Phase1Test, TheClosingPromptIsChosenByTheLowestRandomBit) {
    struct Case {
        uint32_t seed;
        const char* prompt;
    };
    // The expected prompts are computed from the generator itself and not written down, so the
    // table holds whatever sequence the platform's random function gives.
    std::vector<Case> cases;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        engine::seedPlatformRandom(seed);
        // Only the lowest bit decides: a draw of 7 gives the mamma prompt, a draw of 8 the other.
        // This takes the first draw after seeding, so a new draw made earlier in the level can
        // shift the choice and fail the test.
        bool mamma = engine::platformRandom() & 1u;
        cases.push_back({seed, mamma ? "WOW LOOK AT A MAMMA SHE IS SO HAPPY WITH A BABY .mp3"
                                     : "YOU DID A GREAT JOB WELL DONE .mp3"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        engine::Director::reset();
        // Two seeds may lead to the same prompt, so the trace is emptied for each case; otherwise
        // the count of one would include earlier plays.
        engine::Trace::instance().clear();
        engine::seedPlatformRandom(c.seed);
        ASSERT_TRUE(startWithTheBabyOffered());
        hand.down(centreOf(PanelToolProbe::babySkeleton(level)));
        hand.move(chest());
        hand.up(chest());
        EXPECT_EQ(count(std::string("sound play ") + c.prompt), 1);
    }
}

TEST_F(Phase1Test, TheTongsComeBackAfterTheScissorsAndTheirRemovalLeadsToTheStapler) {
    struct Case {
        int tongs, scissors, stapler, asked;
        int rises;  // the tool that stands pickable on the plate afterwards; 0 none
        // True when the tongs themselves become tappable for removal, in which case the plate
        // sinks.
        bool removal;
    };
    // In the first row the scissors are done but the tongs stand at 2, so asking for the stapler
    // brings the tongs' removal instead. In the second both are done, so asking for the finished
    // scissors leads on to the stapler. The last two rows are requests that are granted as asked.
    const Case kCases[] = {
        {2, 100, 0, P1::kStapler, 0, true},
        {100, 100, 0, P1::kScissors, P1::kStapler, false},
        {100, 100, 100, P1::kGel, P1::kGel, false},
        {1, 0, 0, P1::kScissors, P1::kScissors, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.asked);
        engine::Director::reset();
        start();
        stepSeconds(3.1);
        // An opacity of 255 marks a tool as pickable. The injection offered at the start is moved
        // off that value so that it does not count as standing on the plate, and the tongs start
        // at 254 so that a later 255 must come from the request.
        PanelToolProbe::panelTools(level)[P1::kInjection]->setOpacity(253);
        PanelToolProbe::panelTools(level)[P1::kTongs]->setOpacity(254);
        PanelToolProbe::toolState(level)[P1::kTongs] = c.tongs;
        PanelToolProbe::toolState(level)[P1::kScissors] = c.scissors;
        PanelToolProbe::toolState(level)[P1::kStapler] = c.stapler;
        level->setPanelTool(nullptr, c.asked);
        stepSeconds(3.1);
        for (int t = 1; t <= 10; ++t) {
            if (t == P1::kTongs) continue;
            // Both conditions are needed: a tool can be fully opaque away from the plate, or rest
            // at the plate's place without being pickable.
            bool onPlate = PanelToolProbe::panelTools(level)[t]->getOpacity() == 255 &&
                           PanelToolProbe::panelTools(level)[t]->getPosition() ==
                               PanelToolProbe::panelHome(level);
            // The loop starts at 1, so a rises value of 0 matches no tool and demands an empty
            // plate.
            EXPECT_EQ(onPlate, t == c.rises) << "tool " << t;
        }
        EXPECT_EQ(PanelToolProbe::panelTools(level)[P1::kTongs]->getOpacity() == 255, c.removal);
        EXPECT_EQ(PanelToolProbe::panelPlate(level)->getPositionY() < 0, c.removal)
            << "the plate sinks away";
    }
}

// The pixels the stream adds to a frame: the frame drawn with the bottle's emitter, against the
// same frame drawn without it.
std::vector<Vec2> streamPixels(engine::ParticleSystem* emitter) {
    // Copies the frame row by row, so pixel (x, y) lands at index y * width + x. The copy keeps
    // the first picture for comparison after the second has been drawn.
    auto pixels = [] {
        engine::Texture* frame = engine::Director::getInstance()->renderFrame();
        std::vector<engine::Color4B> out;
        for (int y = 0; y < frame->getPixelsHigh(); ++y)
            for (int x = 0; x < frame->getPixelsWide(); ++x) out.push_back(frame->getPixel(x, y));
        return out;
    };
    std::vector<engine::Color4B> with = pixels();
    // No time passes between the two frames, so they differ only by the emitter's particles. It is
    // shown again afterwards because the pour goes on and is sampled a second time.
    emitter->setVisible(false);
    std::vector<engine::Color4B> without = pixels();
    emitter->setVisible(true);
    std::vector<Vec2> out;
    for (size_t i = 0; i < with.size(); ++i) {
        const engine::Color4B a = with[i], b = without[i];
        // Differences summing to 24 or less are dropped as too faint. The index is turned back
        // into a pixel centre for a frame 768 wide: 1537 is column 1 of row 2, giving (1.5, 2.5).
        // A frame of another width would need both constants changed.
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24)
            out.push_back({static_cast<float>(i % 768) + 0.5f, static_cast<float>(i / 768) + 0.5f});
    }
    return out;
}

// A pour seen as the player sees it: well into the pour the stream leaves the bottle's drawn
// mouth (the top of its picture, turned towards the pool) and falls from there into the pool,
// and its last drops fall on into the pool while the bottle turns back upright. Every stream
// pixel lies between the mouth and the pool as it ends up.
TEST_F(Phase1Test, ThePourRunsFromTheBottlesMouthIntoThePool) {
    for (int bottle : {P1::kIodine, P1::kGel}) {
        SCOPED_TRACE(bottle);
        replay();
        start();
        stepSeconds(3.1);
        PanelToolProbe::panelTools(level)[P1::kInjection]->setOpacity(253);
        // Puts the bottle on the plate directly, without playing the steps before it.
        level->setPanelTool(nullptr, bottle);
        dropOnTarget(bottle);
        engine::Sprite* tool = PanelToolProbe::panelTools(level)[bottle];
        engine::ParticleSystem* emitter = PanelToolProbe::pourEmitters(level)[bottle];
        ASSERT_EQ(tool->getOpacity(), 254) << "it pours";

        stepSeconds(2.6);  // the stream has run for 1.9 s of its 2.5 s
        engine::Size size = tool->getContentSize();
        // The mouth is the top of the picture; its rim is drawn down to 32 below it.
        const Vec2 mouth = tool->convertToWorldSpace({size.width / 2, size.height});
        const Vec2 rim = tool->convertToWorldSpace({size.width / 2, size.height - 32});
        const Vec2 base = tool->convertToWorldSpace({size.width / 2, 0});
        ASSERT_LT(mouth.x, base.x - 150) << "the bottle lies turned, its mouth to the pool";
        const std::vector<Vec2> pouring = streamPixels(emitter);
        ASSERT_GT(pouring.size(), 200u) << "a stream runs";

        // An inactive emitter releases no new drops, but those already in the air go on falling,
        // and they are what the second sample shows.
        ASSERT_TRUE(waitFor([&] { return !emitter->isActive(); }));
        stepSeconds(0.25);  // half way back upright
        // The two bounds prove that the sample is taken in mid-turn, neither still tilted for
        // pouring nor already upright.
        ASSERT_GT(std::abs(tool->getRotation()), 20);
        ASSERT_LT(std::abs(tool->getRotation()), 65);
        const std::vector<Vec2> lastDrops = streamPixels(emitter);
        ASSERT_GT(lastDrops.size(), 20u) << "drops are still falling";

        // The pool is measured only when the pour is finished, because the stream is judged
        // against its final extent.
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[bottle] == 100; }));
        engine::Node* pool = PanelToolProbe::liquidPuddle(level);
        // The bounding box is in the parent's coordinates, so its corners are converted through
        // the parent and not through the pool itself.
        const engine::Rect box = pool->getBoundingBox();
        const Vec2 poolLow = pool->getParent()->convertToWorldSpace({box.getMinX(), box.getMinY()});
        const Vec2 poolHigh =
            pool->getParent()->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        ASSERT_LT(poolHigh.y, mouth.y - 100) << "the pool lies below the mouth";

        // The bottle rises 80 while it pours: the last drops may start that much higher.
        auto onTheWay = [&](const std::vector<Vec2>& stream, float rise) {
            // Stops at the first stray pixel and reports it. The mouth points left, so the rim
            // lies to its right and sets the right-hand limit. With the mouth at height 500,
            // pouring pixels may reach 515 and the last drops 545.
            for (Vec2 p : stream)
                if (p.x < poolLow.x || p.x > rim.x + 10 || p.y < poolLow.y ||
                    p.y > mouth.y + rise + 15)
                    return ::testing::AssertionFailure()
                           << "a stream pixel at " << p.x << ", " << p.y << " off the way from "
                           << "the mouth (" << mouth.x << ", " << mouth.y << ") to the pool ("
                           << poolLow.x << ", " << poolLow.y << " to " << poolHigh.x << ", "
                           << poolHigh.y << ")";
            return ::testing::AssertionSuccess();
        };
        EXPECT_TRUE(onTheWay(pouring, 0));
        EXPECT_TRUE(onTheWay(lastDrops, 30));
        // Both start far above any value in the frame, and the earlier size check guarantees that
        // there are pixels to lower them.
        float nearestToMouth = 1e9f, lowest = 1e9f;
        for (Vec2 p : pouring) {
            nearestToMouth = std::min(nearestToMouth, p.distance(mouth));
            lowest = std::min(lowest, p.y);
        }
        EXPECT_LT(nearestToMouth, 25) << "the stream starts at the mouth";
        EXPECT_LT(lowest, poolHigh.y) << "the stream reaches the pool";
    }
}

TEST_F(Phase1Test, TheWoundAnswersATapOnlyOnceItIsOpen) {
    const int kStages[] = {0, 1, 2, 3};
    for (int stage : kStages) {
        SCOPED_TRACE(stage);
        engine::Director::reset();
        start();
        stepSeconds(3.1);
        PanelToolProbe::panelTools(level)[P1::kInjection]->setOpacity(253);
        // The wound is drawn open at every stage, so the baby stage alone decides whether the tap
        // is answered.
        PanelToolProbe::woundOpening(level)->setScaleY(1);
        PanelToolProbe::babyStage(level) = stage;
        hand.tap(centreOf(PanelToolProbe::woundOpening(level)));
        bool answered = stage == 1;
        // Only stage 1 moves on, to 2. Stage 2 staying at 2 also shows that a second tap does not
        // repeat the step.
        EXPECT_EQ(PanelToolProbe::babyStage(level), answered ? 2 : stage);
        EXPECT_EQ(PanelToolProbe::panelTools(level)[P1::kScissors]->numberOfRunningActions() > 0,
                  answered)
            << "the scissors are offered";
    }
}

TEST_F(Phase1Test, ABabyDroppedAnywhereButOnTheMotherGoesBackAndCanBeLiftedAgain) {
    ASSERT_TRUE(startWithTheBabyOffered());
    // Taken before the lift, as this is the place the baby must return to.
    Vec2 beside = PanelToolProbe::babySkeleton(level)->getPosition();
    hand.down(centreOf(PanelToolProbe::babySkeleton(level)));
    ASSERT_EQ(PanelToolProbe::babyStage(level), 5);
    Vec2 elsewhere{200, 600};
    hand.move(elsewhere);
    // The baby hangs 180 below the finger, so a touch at (200, 600) puts it at (200, 420).
    EXPECT_EQ(PanelToolProbe::babySkeleton(level)->getPosition(), (elsewhere - Vec2{0, 180}));
    hand.up(elsewhere);
    EXPECT_EQ(PanelToolProbe::babyStage(level), 3);
    EXPECT_EQ(PanelToolProbe::guideArrows(level)[0]->getOpacity(), 0);
    stepSeconds(0.3);
    EXPECT_EQ(level->hint->hintHand->getPosition(), Vec2(640 + 50, 379.14f)) << "the hint restarts";
    // This brings the time since the release to 0.55 s: the baby is back in place, yet the next
    // touch still comes too early to lift it.
    stepSeconds(0.25);
    EXPECT_EQ(PanelToolProbe::babySkeleton(level)->getPosition(), beside);
    hand.down(centreOf(PanelToolProbe::babySkeleton(level)));
    EXPECT_EQ(PanelToolProbe::babyStage(level), 3) << "within 0.6 s of the release";
    // The refused touch is ended first, so that the next one, 0.65 s after the release, is a fresh
    // press.
    hand.up(centreOf(PanelToolProbe::babySkeleton(level)));
    stepSeconds(0.1);
    hand.down(centreOf(PanelToolProbe::babySkeleton(level)));
    EXPECT_EQ(PanelToolProbe::babyStage(level), 5);
    hand.move(chest());
    // The stage changes during the move, as soon as the baby reaches the mother, without waiting
    // for the finger to lift.
    EXPECT_EQ(PanelToolProbe::babyStage(level), 10);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
}

TEST_F(Phase1Test, TheKnifeRefusesToCutWhileItsTargetMoves) {
    start();
    stepSeconds(3.1);
    injection();
    pourAndWait(P1::kIodine);
    rub(P1::kCotton);
    marker();
    knifeReady();
    cuts(1);
    ASSERT_EQ(PanelToolProbe::stepCounter(level), 2);
    // These moves all fall while the target is still travelling. Each would be a valid cut
    // otherwise, so the unchanged counter and the single knife sound show that they were refused.
    for (int frame = 0; frame < 28; ++frame) hand.move(hand.fingerOnTarget(P1::kKnife));
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 2);
    EXPECT_EQ(count("sound play Knife.mp3"), 1);
    stepSeconds(0.1);
    hand.move(hand.fingerOnTarget(P1::kKnife));
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 4);
    // The cut is accepted at once but the bar fills gradually; it reaches 18 only after the wait
    // below.
    EXPECT_LT(PanelToolProbe::incisionBar(level)->getPercentage(), 10);

    // Released mid-cut, the knife goes back onto the cut.
    Vec2 onCut = level->bodyToPanel(PanelToolProbe::toolTarget(level)->getPosition()) +
                 Vec2{level->toolSize(P1::kKnife).width / 2, 0};
    // The release is far from the cut, so the knife can end up there only by its own way back.
    hand.up({100, 100});
    stepSeconds(0.6);
    EXPECT_NEAR(PanelToolProbe::incisionBar(level)->getPercentage(), 18, 0.01);
    EXPECT_NEAR(PanelToolProbe::panelTools(level)[P1::kKnife]->getPositionX(), onCut.x, 0.01);
    EXPECT_NEAR(PanelToolProbe::panelTools(level)[P1::kKnife]->getPositionY(), onCut.y, 0.01);
}

TEST_F(Phase1Test, TheEndsDimmingItemLeavesTheSettingPanelsHomeButtonTappable) {
    ASSERT_TRUE(startWithTheBabyOffered());
    hand.down(centreOf(PanelToolProbe::babySkeleton(level)));
    hand.move(chest());
    hand.up(chest());
    ASSERT_NE(PanelToolProbe::dimmingMenu(level), nullptr);
    // Gives the setting panel time to arrive before its button is aimed at.
    stepSeconds(2.1);
    hand.tap(centreOf(level->settingPanel->homeButton));
    // The log line shows that the tap got through to the button although the dimming item is
    // there; the change of scene below confirms it.
    EXPECT_EQ(count("log TAG NO : 1001"), 1);
    stepSeconds(3);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

// Random touches at several moments of the level, as the monkey would send them: nothing may
// crash, and the frame's state stays within its codes.
TEST_F(Phase1Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // The fixed seed makes a failing storm repeatable. The generator is shared by all three
    // storms, so each continues the sequence and sends different touches.
    std::mt19937 rng(7);
    auto storm = [&](int events) {
        // Checked before every touch, because the assertions below read the level and must not run
        // once it is null.
        for (int i = 0; i < events && level; ++i) {
            randomTouch(rng);
            ASSERT_GE(PanelToolProbe::toolInHand(level), 0);
            ASSERT_LE(PanelToolProbe::toolInHand(level), P1::kGelCotton);
            ASSERT_TRUE(toolsSettled(1, P1::kGelCotton));
        }
    };
    start();
    stepSeconds(3.1);
    storm(150);
    engine::Director::reset();
    start();
    stepSeconds(3.1);
    injection();
    pourAndWait(P1::kIodine);
    storm(150);
    engine::Director::reset();
    start();
    stepSeconds(3.1);
    playUpToTheEnd();
    storm(150);
    // After the last storm the back key must still lead out of the level, which shows that the
    // random touches have not blocked the way.
    engine::Director::getInstance()->queueBackKey();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
