// The fixture of every panel-tool level's tests, on the scene tests' base (SceneTestSupport.h):
// one finger aimed by the scene graph, and the moves every level's steps are made of (pick a tool
// where it stands, drop its tip on the target, tap it, rub it over a node, draw it over pieces,
// close the design sub-panel), each waiting for its gate (the tool pickable, the touch free, the
// zoom settled) at its earliest moment.
#pragma once

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "SceneTestSupport.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

namespace game_testing {

template <class Level>
class LevelTest : public scene_testing::SceneTest<Level> {
  protected:
    using Base = scene_testing::SceneTest<Level>;
    using Base::level;
    using Base::start;

    // Started, with touch on (3 s after the opening prompt).
    void startPlaying() {
        start();
        testing_support::stepSeconds(3.1);
    }

    bool pickable(int t) {
        return panel_tool_testing::waitFor([&] {
            return PanelToolProbe::panelTools(level)[t]->getOpacity() == Level::kPickable &&
                   !level->touchLock;
        });
    }
    bool bodyIdle() {
        return panel_tool_testing::waitFor(
            [&] { return level->bodyLayer->numberOfRunningActions() == 0; });
    }
    // Picks tool t where it stands and waits for a zoom to settle.
    void pick(int t) {
        ASSERT_TRUE(pickable(t)) << "tool " << t;
        hand.down(hand.toolCentre(t));
        ASSERT_EQ(PanelToolProbe::toolInHand(level), t);
        bodyIdle();
    }
    void dropOnTarget(int t) {
        pick(t);
        hand.move(hand.fingerOnTarget(t));
        hand.up(hand.fingerOnTarget(t));
    }
    void tapTool(int t) {
        ASSERT_TRUE(pickable(t)) << "tool " << t;
        hand.tap(hand.toolCentre(t));
    }
    void closeSubPanelWithOk() {
        ASSERT_TRUE(panel_tool_testing::waitFor([&] {
            return PanelToolProbe::subPanelLayer(level)->numberOfRunningActions() == 0 &&
                   !level->touchLock;
        }));
        hand.tap(panel_tool_testing::centreOf(PanelToolProbe::subPanelLayer(level)->okButton));
    }
    // Tool t rubbed to and fro over `node` until its step lets go of it (at most `moves` moves).
    void rubOver(int t, const engine::Node* node, int moves = 200) {
        pick(t);
        engine::Vec2 f = hand.fingerFor(t, node->getPosition());
        for (int i = 0; i < moves && PanelToolProbe::toolInHand(level) == t; ++i)
            hand.move(f + engine::Vec2{i % 2 ? 1.0f : -1.0f, 0});
        hand.up(f);
    }
    // Tool t drawn over each piece in turn (8 right of its anchor), one move more, let go.
    void drawOver(int t, const std::vector<engine::Sprite*>& pieces) {
        pick(t);
        engine::Vec2 last;
        for (engine::Sprite* piece : pieces) {
            last = hand.fingerFor(t, piece->getPosition() + engine::Vec2{8, 0});
            hand.move(last);
        }
        hand.move(last);
        hand.up(last);
    }

    // Tools first to last each at one of the frame's opacities (parked, placed, pickable) or on
    // its way to one; with `usedUp`, 0 too (a tool used up in the wound).
    ::testing::AssertionResult toolsSettled(int first, int last, bool usedUp = false) {
        for (int t = first; t <= last; ++t) {
            uint8_t o = PanelToolProbe::panelTools(level)[t]->getOpacity();
            bool settled = o >= Level::kParked || (usedUp && o == 0);
            if (!settled && PanelToolProbe::panelTools(level)[t]->numberOfRunningActions() == 0)
                return ::testing::AssertionFailure() << "tool " << t << " at " << int(o);
        }
        return ::testing::AssertionSuccess();
    }

    panel_tool_testing::Hand<Level> hand{level};
};

}  // namespace game_testing
