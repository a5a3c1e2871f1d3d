// Level 6, the wooden branch: a whole play-through by touches aimed by the scene graph, and the
// rules of its own steps that the frame's tests do not reach (the claw that stays in the wound
// and closes it after the stapler, the cut down the line, the pieces counted on the move that
// shows the last one, the numbered pieces and their arrows).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "LevelTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "levels/Phase6_WoodInjuryView.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using namespace game_testing;
using engine::Vec2;
using P6 = Phase6_WoodInjuryView;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// A sprite without a texture gives an empty name, so comparing it with an expected picture fails
// the check instead of reading through a null pointer.
std::string pictureOf(const engine::Sprite* s) {
    return s->getTexture() ? s->getTexture()->getName() : "";
}

// The step methods below work on the level and on one simulated finger, both held by the fixture,
// and are meant to be called in the order in which the level offers its tools. A step called out
// of turn finds its tool not yet offered. Tests that want a later step alone go through offer()
// and set up by hand whatever the skipped steps would have left behind.
class Phase6Test : public LevelTest<P6> {
  protected:
    // Straight to tool t's step: the injection set aside and t offered until it is pickable.
    void offer(int t) {
        // Opacity doubles as a tool's standing: 253 is a tool put aside and 255 one on offer. Only
        // the injection is put aside here, so a test that has already brought up another tool must
        // put that one aside itself.
        PanelToolProbe::panelTools(level)[P6::kInjection]->setOpacity(253);
        level->setPanelTool(nullptr, t);
        // A failed ASSERT leaves only this helper; the test that called it runs on, so later
        // failures may merely follow from this one.
        ASSERT_TRUE(pickable(t)) << "tool " << t;
    }
    // Moves of tool t's tip to and fro over a piece until `done`; the finger stays down.
    void rubUntil(int t, engine::Sprite* piece, const std::function<bool()>& done) {
        // The finger's place is worked out once and the moves swing one unit to either side of it,
        // first left, then right. The condition is asked before each move, so a piece already done
        // gets none. The limit of 300 moves lets a rub that has no effect end and be caught by the
        // caller's checks instead of hanging.
        Vec2 f = hand.fingerFor(t, aimAt(piece));
        for (int i = 0; i < 300 && !done(); ++i) hand.move(f + Vec2{i % 2 ? 1.0f : -1.0f, 0});
    }
    // One move of tool t's tip onto each piece in turn.
    void moveOver(int t, const std::vector<engine::Sprite*>& pieces) {
        // The aim is worked out afresh for each piece, and a piece gets exactly one move. A step
        // that needs several rubs per piece must use rubUntil() instead.
        for (engine::Sprite* piece : pieces) hand.move(hand.fingerFor(t, aimAt(piece)));
    }
    // The first two stains overlap the third: they are aimed at their far sides.
    Vec2 aimAt(const engine::Sprite* piece) const {
        if (piece == level->bloodStain(1)) return piece->getPosition() + Vec2{20, -20};
        if (piece == level->bloodStain(2)) return piece->getPosition() + Vec2{-20, -20};
        return piece->getPosition();
    }
    void waitDone(int t) {
        // State 100 marks a finished tool. Steps that play themselves out after the drop or the
        // tap have to be waited for here before the next tool is picked.
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[t] == 100; }))
            << "tool " << t;
    }
    // ---- the steps, each played at its earliest moment
    void injection(int design) {
        // The drop opens the sub-panel with the designs, and the tool is tapped only after OK has
        // closed it. Design 0 taps no button and so keeps whatever the level starts with; other
        // numbers index designButtons directly.
        dropOnTarget(P6::kInjection);
        stepSeconds(1);
        if (design) hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[design]));
        closeSubPanelWithOk();
        stepSeconds(1);
        tapTool(P6::kInjection);
    }
    void iodine() {
        dropOnTarget(P6::kIodine);
        waitDone(P6::kIodine);
    }
    void cotton() {
        // Finishing the rub takes the cotton out of the hand, so the tool in hand falling to 0 is
        // the sign to stop. The release afterwards only lifts a finger that holds nothing.
        pick(P6::kCotton);
        rubUntil(P6::kCotton, PanelToolProbe::iodinePuddle(level),
                 [&] { return PanelToolProbe::toolInHand(level) == 0; });
        hand.up({100, 100});
    }
    // The cutter set on the top of the line, its design chosen, and picked again to cut.
    void cutterReady(int design = 0) {
        // The first drop only opens the choice of design; the cutting needs a second pick. This
        // method returns with the finger still down and the cutter held, which is what cuts()
        // relies on.
        dropOnTarget(P6::kCutter);
        stepSeconds(1);
        if (design) hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[design]));
        closeSubPanelWithOk();
        stepSeconds(1);
        pick(P6::kCutter);
    }
    void cuts(int n) {
        for (int cut = 0; cut < n; ++cut) {
            // A cut counts only while the target stands still. Without this wait a move could land
            // during the walk and be ignored, and n moves would make fewer than n cuts.
            ASSERT_TRUE(waitFor(
                [&] { return PanelToolProbe::toolTarget(level)->numberOfRunningActions() == 0; }));
            // The target has walked since the last cut, so the finger's place has to be asked for
            // again every time.
            hand.move(hand.fingerOnTarget(P6::kCutter));
        }
    }
    void cutter() {
        cutterReady();
        // Twenty is the exact number needed: after nineteen cuts the tool is still in its placed
        // state, and the twentieth finishes it.
        cuts(20);
        hand.up({100, 100});
    }
    void clawTaps(int n) {
        // The same tap widens or closes the wound by one stage, depending on where the level
        // stands: four taps open it from stage 1 to 5, and after the stapler four more bring it
        // back to 1.
        for (int k = 0; k < n; ++k) tapTool(P6::kClaw);
    }
    void clawOpen() {
        // Expects the step counter at 1, as the finished cut leaves it; from there the four taps
        // end at stage 5 and bring up the knife.
        dropOnTarget(P6::kClaw);
        clawTaps(4);
    }
    void knife() {
        // The knife needs a tap after its drop, unlike the iodine and the forceps, which run on
        // from the drop alone.
        dropOnTarget(P6::kKnife);
        tapTool(P6::kKnife);
        waitDone(P6::kKnife);
    }
    void forceps() {
        dropOnTarget(P6::kForceps);
        waitDone(P6::kForceps);
    }
    void wipe() {
        // One pick serves all the stains, with the finger kept down between them. The rub also
        // stops when the cotton leaves the hand, because wiping the last stain ends the step.
        pick(P6::kBloodCotton);
        for (engine::Sprite* stain : PanelToolProbe::bloodStains(level))
            rubUntil(P6::kBloodCotton, stain, [&] {
                return stain->getOpacity() == 0 || PanelToolProbe::toolInHand(level) == 0;
            });
        hand.up({100, 100});
    }
    void stapler() {
        pick(P6::kStapler);
        // The pins are copied into a vector, and a single move per pin is enough to set it.
        moveOver(P6::kStapler, {PanelToolProbe::staplePins(level).begin(),
                                PanelToolProbe::staplePins(level).end()});
        hand.up({100, 100});
    }
    void needle() {
        pick(P6::kNeedle);
        moveOver(P6::kNeedle, {PanelToolProbe::stitchPoints(level).begin(),
                               PanelToolProbe::stitchPoints(level).end()});
        hand.up({100, 100});
    }
    // Leaves the level with the stapler on offer and the claw still in the wound at stage 5,
    // waiting to be tapped shut later. Each call depends on the one before it having finished its
    // tool.
    void playUpToTheStapler() {
        injection(2);
        iodine();
        cotton();
        cutter();
        clawOpen();
        knife();
        forceps();
        wipe();
    }
};

// These are file names matched against the trace, so the capitals and the space before the
// extension must stay as they are. The order is that of play, which is why closing the gap comes
// after the stitches of the stapler and before those of the needle.
const char* const kPromptsInOrder[] = {
    "LET'S PERFORM A STOMACH SURGERY.mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE SOME COTTON .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "MAKE A CUT CAREFULLY .mp3",
    "PULL THE BRANCH OUT .mp3",
    "WIPE THE BLOOD WITH THE COTTON .mp3",
    "TAKE SOME STITCHES .mp3",
    "CLOSE THE GAP .mp3",
    "STITCH IT BACK PROPERLY .mp3",
    "YOU DID AN AMAZING JOB WELL DONE .mp3",
};

TEST_F(Phase6Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    startPlaying();
    playUpToTheStapler();
    // The splinter has become a child of the forceps, so it moves wherever the tool goes.
    EXPECT_EQ(PanelToolProbe::woodSplinter(level)->getParent(),
              PanelToolProbe::panelTools(level)[P6::kForceps])
        << "the branch leaves with the forceps";
    stapler();
    // The claw was left open in the wound, so it is tapped without a new drop: four taps take it
    // from stage 5 down to 1.
    for (int k = 0; k < 4; ++k) tapTool(P6::kClaw);
    waitDone(P6::kClaw);
    needle();
    stepSeconds(3);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    // The range runs over all the tools, including the claw, which stays short of 100 from its
    // opening until the gap is closed.
    for (int t = P6::kInjection; t <= P6::kNeedle; ++t)
        EXPECT_EQ(PanelToolProbe::toolState(level)[t], 100) << t;
    EXPECT_TRUE(hasCompleteBurst(level->particles));

    expectPromptsOnceInOrder(kPromptsInOrder);
    // The claw's eight sounds are four taps to open and four to close; seven and nineteen are one
    // per staple pin and one per stitch. The knife sound's 22 is more than the cutter's twenty
    // cuts, so it cannot be read as a count of cuts alone.
    expectSoundPlays({{"Injection.mp3", 1},
                      {"liquid Drop.mp3", 1},
                      {"Knife.mp3", 22},
                      {"Skin pull With Claw.mp3", 8},
                      {"put in plate.mp3", 1},
                      {"Stapler Use.mp3", 7},
                      {"stitches.mp3", 19},
                      {"Ambulance Sound.mp3", 1}});
    // Only a lower bound, since the number of rub sounds depends on how many moves the two cottons
    // take.
    EXPECT_GE(count("sound play cotton rub.mp3"), 4);
    EXPECT_EQ(count("sound play particleSound.mp3"), 12)
        << "ten completions, the widened gap, the level's";
}

TEST_F(Phase6Test, NineteenGuideArrowsAndNumberedPiecesRefuseNumbersOutsideTheirRange) {
    startPlaying();
    EXPECT_EQ(PanelToolProbe::guideArrows(level).size(), 19u);
    // Holds a pointer to the accessor itself, so the same checks run on five accessors through
    // level->*piece.
    struct Case {
        const char* name;
        engine::Sprite* (P6::*piece)(int) const;
        int count;
    };
    const Case kCases[] = {{"claw part", &P6::clawPart, 3},
                           {"staple pin", &P6::staplePin, 7},
                           {"blood stain", &P6::bloodStain, 3},
                           {"stitch", &P6::stitchPoint, 19},
                           {"guide arrow", &P6::guideArrow, 19}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Numbers start at one and anything outside gives null: for the seven staple pins, 0 and 8
        // are refused while 1 to 7 give a sprite.
        EXPECT_EQ((level->*c.piece)(0), nullptr);
        EXPECT_EQ((level->*c.piece)(c.count + 1), nullptr);
        for (int i = 1; i <= c.count; ++i) EXPECT_NE((level->*c.piece)(i), nullptr) << i;
    }
    EXPECT_EQ(level->guideArrow(1), PanelToolProbe::guideArrows(level)[0]);
    // Only stages 2, 3 and 4 push the arms off the pivot; 0 and 6 lie outside the claw's five
    // stages and give 0 like the closed ends of the table.
    const float kOffsets[] = {0, 0, 115, 55, 31, 0, 0};  // stages 0 to 6
    for (int stage = 0; stage <= 6; ++stage)
        EXPECT_EQ(level->clawArmOffset(stage), kOffsets[stage]);
    EXPECT_GT(level->stitchPoint(1)->getPositionY(), level->stitchPoint(19)->getPositionY());

    // Guide arrow i marks stitch i, each stitch still to set.
    level->stitchPoint(4)->setOpacity(255);
    offer(P6::kNeedle);
    hand.down(hand.toolCentre(P6::kNeedle));
    for (int i = 1; i <= 19; ++i) {
        bool marked = level->guideArrow(i)->getPosition() == level->stitchPoint(i)->getPosition();
        // Eighteen arrows must lie on their stitches, and arrow 4 must not, since its stitch needs
        // no more marking.
        EXPECT_EQ(marked, i != 4) << "stitch " << i;
    }
}

TEST_F(Phase6Test, PinsStitchesAndStainsEndTheirStepOnTheMoveThatShowsTheLast) {
    const int kTools[] = {P6::kStapler, P6::kNeedle, P6::kBloodCotton};
    for (int t : kTools) {
        SCOPED_TRACE(t);
        // Each tool gets a level of its own, and the pieces are collected only after it has
        // started, so no sprite or state from the round before is used.
        replay();
        startPlaying();
        std::vector<engine::Sprite*> pieces;
        if (t == P6::kStapler) {
            // Pins 6 and 7 stand close enough for one move to set both: pin 4 comes last.
            pieces.assign(PanelToolProbe::staplePins(level).begin(),
                          PanelToolProbe::staplePins(level).end());
            // Moves pin 4 to the end: 1 2 3 4 5 6 7 becomes 1 2 3 5 6 7 4. With pin 7 last, the
            // move onto pin 6 could already end the step.
            std::rotate(pieces.begin() + 3, pieces.begin() + 4, pieces.end());
        }
        if (t == P6::kNeedle)
            pieces.assign(PanelToolProbe::stitchPoints(level).begin(),
                          PanelToolProbe::stitchPoints(level).end());
        if (t == P6::kBloodCotton) {
            pieces.assign(PanelToolProbe::bloodStains(level).begin(),
                          PanelToolProbe::bloodStains(level).end());
            // moveOver() gives a stain one move only, so the stains start faint enough for that
            // single rub to clear them.
            for (engine::Sprite* stain : pieces) stain->setOpacity(30);  // one rub from wiped
        }
        offer(t);
        pick(t);
        std::vector<engine::Sprite*> allButLast(pieces.begin(), pieces.end() - 1);
        moveOver(t, allButLast);
        // Six pins, eighteen stitches or two stains are done by now, and the step must still be
        // open.
        EXPECT_EQ(PanelToolProbe::toolInHand(level), t) << "one piece still to do";
        EXPECT_EQ(PanelToolProbe::toolState(level)[t], 0);
        // No further move and no release comes between this one and the checks, so a step that
        // noticed its end only on the next move would fail here.
        moveOver(t, {pieces.back()});
        EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
        EXPECT_EQ(PanelToolProbe::toolState(level)[t], 100);
    }
}

TEST_F(Phase6Test, TheSecondCottonMustWipeEveryStainAndItsSoakStopsAt250) {
    startPlaying();
    // offer() jumps over the steps that come before the wiping, so the stains are given their full
    // strength by hand.
    for (engine::Sprite* stain : PanelToolProbe::bloodStains(level)) stain->setOpacity(255);
    offer(P6::kBloodCotton);
    // The finger stays down from here to the end of the test; all the rubs belong to one pick.
    pick(P6::kBloodCotton);
    engine::Sprite* soak = PanelToolProbe::toolOverlays(level)[P6::kBloodCotton];
    // The first and second stains lie clear of the third at their own points.
    for (int i : {1, 2})
        rubUntil(P6::kBloodCotton, level->bloodStain(i),
                 [&] { return level->bloodStain(i)->getOpacity() == 0; });
    EXPECT_EQ(level->bloodStain(3)->getOpacity(), 255);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), P6::kBloodCotton)
        << "one stain left keeps the step open";
    EXPECT_EQ(level->guideArrow(1)->getOpacity(), 0);

    // The counter is raised before each move is allowed: it reads 1, then 2, then stops the rub at
    // 3, so exactly two moves are made. Starting the soak at 248 puts it just under its limit, and
    // the limit has to show within those two rubs.
    int rubs = 0;
    soak->setOpacity(248);
    rubUntil(P6::kBloodCotton, level->bloodStain(3), [&] { return ++rubs > 2; });
    EXPECT_EQ(soak->getOpacity(), 250);
    // Wiping the last stain ends the step, and the soak must still stand at its limit afterwards.
    rubUntil(P6::kBloodCotton, level->bloodStain(3),
             [&] { return PanelToolProbe::toolInHand(level) == 0; });
    EXPECT_EQ(level->bloodStain(3)->getOpacity(), 0);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kBloodCotton], 100);
    EXPECT_EQ(soak->getOpacity(), 250);
}

TEST_F(Phase6Test, TheCutWalksDownTheLineOnlyWhileItsTargetRestsAndAReleaseGoesBackOntoIt) {
    startPlaying();
    // The earlier steps were skipped, so the cutter's sub-panel gets its pictures by hand before
    // the drop opens it.
    level->setSubPanelTexture(P6::SubPanelCutter);
    offer(P6::kCutter);
    float h = PanelToolProbe::cutLine(level)->getContentSize().height;
    // The length of a walk is (h - 130) / 18, which would be zero or point upward for a line of
    // 130 or less, and the positions checked below would mean nothing.
    ASSERT_GT(h, 130) << "the target must walk downward";
    Vec2 top = PanelToolProbe::cutLine(level)->getPosition() + Vec2{0, h / 2 - 50};
    EXPECT_EQ(PanelToolProbe::toolTarget(level)->getPosition(), top);
    cutterReady(2);
    EXPECT_EQ(pictureOf(PanelToolProbe::panelTools(level)[P6::kCutter]), "Use_Cutter_2.png");
    EXPECT_EQ(pictureOf(PanelToolProbe::panelTools(level)[P6::kKnife]), "Use_Cutter_2.png")
        << "the cutter and the knife share their design";

    cuts(1);
    // The finger follows the target through ten moves, so the tip does meet it; what keeps the
    // sound count at 1 is that the target is still walking.
    for (int frame = 0; frame < 10; ++frame) hand.move(hand.fingerOnTarget(P6::kCutter));
    EXPECT_EQ(count("sound play Knife.mp3"), 1) << "the target still walks";
    cuts(1);
    // Gives the target and the bar time to finish the movement started by the second cut before
    // their resting values are read.
    stepSeconds(0.3);
    float step = (h - 130) / 18;
    EXPECT_NEAR(PanelToolProbe::toolTarget(level)->getPositionY(), top.y - 2 * step, 0.01);
    EXPECT_NEAR(PanelToolProbe::incisionBar(level)->getPercentage(), 18, 0.01);

    // Released mid-cut, the cutter goes back onto the cut, and the cut goes on from there.
    hand.up({100, 100});
    stepSeconds(0.6);
    // The target lives in the body's coordinates and the tool in the panel's, hence the
    // conversion. The tool rests half its width to the right of the target.
    Vec2 onCut = level->bodyToPanel(PanelToolProbe::toolTarget(level)->getPosition()) +
                 Vec2{level->toolSize(P6::kCutter).width / 2, 0};
    EXPECT_NEAR(PanelToolProbe::panelTools(level)[P6::kCutter]->getPositionX(), onCut.x, 0.01);
    EXPECT_NEAR(PanelToolProbe::panelTools(level)[P6::kCutter]->getPositionY(), onCut.y, 0.01);
    pick(P6::kCutter);
    // Two cuts were made before the release, so seventeen more make nineteen, one short of the
    // end.
    cuts(17);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kCutter], P6::kPlacedOrChosen) << "19 cuts";
    cuts(1);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kCutter], 100)
        << "the twentieth finds it above 85 %";
    // The claw starts from this value, which is why the claw tests set the counter to 1 when they
    // skip the cut.
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1);
    EXPECT_EQ(PanelToolProbe::cutLine(level)->getOpacity(), 0);
    stepSeconds(0.2);
    EXPECT_EQ(PanelToolProbe::incisionBar(level)->getPercentage(), 100);
}

TEST_F(Phase6Test, TheInjectionTapStopsEverySoundAndKeepsDesignOneUnlessAnotherIsTapped) {
    struct Case {
        int design;  // 0: OK without a design
        const char* picture;
    };
    // Pressing OK without a design must give the same picture as design 1; design 3 proves that a
    // tap on a button does change it.
    const Case kCases[] = {{0, "InjectionOnBody1_1.png"}, {3, "InjectionOnBody3_1.png"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.design);
        replay();
        startPlaying();
        injection(c.design);
        EXPECT_EQ(pictureOf(PanelToolProbe::panelTools(level)[P6::kInjection]), c.picture);
        EXPECT_FALSE(level->redAlarm->isVisible());
        // The order matters: a stop after the injection's sound had started would silence that
        // sound too.
        EXPECT_TRUE(traceHasInOrder({"sound stopall", "sound play Injection.mp3"}));
        EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kInjection], 100);
    }
}

TEST_F(Phase6Test, TheClawWidensByStagesStaysInTheWoundAndIgnoresTapsWhileTheBarFills) {
    startPlaying();
    PanelToolProbe::stepCounter(level) = 1;  // as the cut leaves it
    offer(P6::kClaw);
    dropOnTarget(P6::kClaw);
    engine::Sprite* claw = PanelToolProbe::panelTools(level)[P6::kClaw];
    // The panel's claw is hidden by its visible flag while its opacity stays at 255, so it still
    // counts as on offer and can be tapped although it is not seen.
    EXPECT_FALSE(claw->isVisible());
    EXPECT_EQ(claw->getOpacity(), 255);
    EXPECT_EQ(count("sound play WIDEN THE GAP .mp3"), 1) << "on the drop";
    Vec2 placed = claw->getPosition();

    // A tap while the bar still fills counts nothing and holds nothing.
    ASSERT_TRUE(pickable(P6::kClaw));
    // A running action on the bar stands for a step still filling it. For that second the claw
    // must refuse the tap.
    level->progressBar->runAction(engine::ProgressTo::create(1, 50));
    hand.down(hand.toolCentre(P6::kClaw));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1);
    hand.up(hand.toolCentre(P6::kClaw));
    stepSeconds(1);
    EXPECT_EQ(claw->getPosition(), placed) << "the release sends nothing home";

    // The numbers shrink as the wound widens: they say how far the arms stand from the pivot, and
    // at stage 5 all three parts share its x.
    const float kSpread[] = {115, 55, 31, 0};  // stages 2 to 5
    for (int k = 0; k < 4; ++k) {
        tapTool(P6::kClaw);
        SCOPED_TRACE(PanelToolProbe::stepCounter(level));
        // On the first round k is 0, so the counter must be 2 and the picture P6_outer2.png, with
        // parts 1 and 2 standing 115 left of the pivot and part 3 standing 115 right of it.
        EXPECT_EQ(PanelToolProbe::stepCounter(level), k + 2);
        EXPECT_EQ(pictureOf(PanelToolProbe::woundOpening(level)),
                  "P6_outer" + std::to_string(k + 2) + ".png");
        EXPECT_FLOAT_EQ(level->clawPart(1)->getPositionX(),
                        PanelToolProbe::clawPivot(level).x - kSpread[k]);
        EXPECT_FLOAT_EQ(level->clawPart(2)->getPositionX(),
                        PanelToolProbe::clawPivot(level).x - kSpread[k]);
        EXPECT_FLOAT_EQ(level->clawPart(3)->getPositionX(),
                        PanelToolProbe::clawPivot(level).x + kSpread[k]);
    }
    // 254 keeps the claw apart both from a tool on offer and from one put aside. Its state stays
    // short of 100 because it still has the gap to close.
    EXPECT_EQ(claw->getOpacity(), 254) << "the claw stays in the wound";
    EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kClaw], P6::kPlacedOrChosen);
    EXPECT_TRUE(pickable(P6::kKnife)) << "the knife comes at once";
    EXPECT_EQ(claw->getPosition(), placed);
}

TEST_F(Phase6Test, AfterTheStaplerTheClawClosesTheGapBeforeTheNeedleRises) {
    startPlaying();
    PanelToolProbe::stepCounter(level) = 1;
    offer(P6::kClaw);
    clawOpen();
    ASSERT_TRUE(pickable(P6::kKnife));
    // The opened claw has just brought up the knife, and offer() puts only the injection aside, so
    // the knife is put aside by hand.
    PanelToolProbe::panelTools(level)[P6::kKnife]->setOpacity(253);
    offer(P6::kStapler);
    stapler();
    EXPECT_EQ(count("sound play CLOSE THE GAP .mp3"), 1);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kClaw], P6::kClawWaitsToClose);

    // The offer of no tool: the plate stays, the bar comes in, nothing rises.
    ASSERT_TRUE(pickable(P6::kClaw));
    EXPECT_EQ(PanelToolProbe::panelPlate(level)->getPositionY(), 90);
    EXPECT_EQ(PanelToolProbe::panelPlate(level)->numberOfRunningActions(), 0u);
    EXPECT_EQ(level->progressBarFrame->getPositionY(), 1024 - 80);
    for (int t = P6::kInjection; t <= P6::kNeedle; ++t)
        if (t != P6::kClaw) {
            EXPECT_LE(PanelToolProbe::panelTools(level)[t]->getOpacity(), 253) << t;
        }

    // Closing counts down from 5: two taps reach 3, the third reaches 2 and clears the staples,
    // the wound and the incision bar together, and the fourth reaches 1.
    clawTaps(2);
    EXPECT_EQ(level->staplePin(1)->getOpacity(), 255) << "two taps keep the staples";
    clawTaps(1);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 2);
    for (engine::Sprite* pin : PanelToolProbe::staplePins(level)) EXPECT_EQ(pin->getOpacity(), 0);
    EXPECT_EQ(PanelToolProbe::woodWound(level)->getOpacity(), 0);
    EXPECT_EQ(PanelToolProbe::incisionBar(level)->getOpacity(), 0);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P6::kNeedle]->getOpacity(), 253)
        << "no tool until it is closed";
    clawTaps(1);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1);
    // The panel's own claw, hidden since the drop, is shown again once its work is over.
    EXPECT_TRUE(PanelToolProbe::panelTools(level)[P6::kClaw]->isVisible());
    EXPECT_EQ(PanelToolProbe::toolState(level)[P6::kClaw], 100);
    EXPECT_TRUE(pickable(P6::kNeedle));
}

// Random touches at several moments of the level, as the monkey would send them: nothing may
// crash, and the frame's state stays within its codes.
TEST_F(Phase6Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // A fixed seed repeats the same touches on every run, so a failure can be replayed.
    std::mt19937 rng(11);
    auto storm = [&](int events) {
        // A failed ASSERT returns from the lambda only: the rest of this storm is dropped, but the
        // test goes on to its next stage.
        for (int i = 0; i < events; ++i) {
            randomTouch(rng);
            ASSERT_GE(PanelToolProbe::toolInHand(level), 0);
            ASSERT_LE(PanelToolProbe::toolInHand(level), P6::kNeedle);
            ASSERT_GE(PanelToolProbe::stepCounter(level), 0);
            // Five is the claw's last stage, the highest value the counter reaches in this level.
            ASSERT_LE(PanelToolProbe::stepCounter(level), 5);
            ASSERT_TRUE(toolsSettled(P6::kInjection, P6::kNeedle));
        }
    };
    startPlaying();
    storm(150);
    replay();
    startPlaying();
    // The second storm starts with the claw placed but not yet tapped, so random taps can widen
    // the wound.
    PanelToolProbe::stepCounter(level) = 1;
    offer(P6::kClaw);
    dropOnTarget(P6::kClaw);
    storm(150);
    replay();
    startPlaying();
    playUpToTheStapler();
    stapler();
    storm(200);
    stepSeconds(2.6);  // past a share the storm may have started
    // Leaving by the back key shows that the scene still answers after the storms.
    engine::Director::getInstance()->queueBackKey();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
