// When composites start, finish and stop their members, run through the real frame loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Actions.h"
#include "engine/Node.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Compares the exact order and frame in which members of composite actions start, end and stop
// with written-out logs. Recording actions and logging call-backs append entries to one shared
// log, stamped with the frames passed since a common starting frame. Most of the rules sit in a
// table of cases that one test runs in turn on the same node, clearing the log and resetting the
// starting frame before each. The remaining tests cover aborts, removal of the node, reuse of a
// composite and updates made by hand.
std::vector<std::string> gLog;
// The zero point of the stamps. It has to be set before runAction, since some actions log their
// start inside that call and are expected to read "@0".
uint64_t gFirstFrame = 0;

std::string stamped(const std::string& what) {
    return what + "@" + std::to_string(Director::getInstance()->getFrameCount() - gFirstFrame);
}

// Logs its start, its end (update of exactly 1) and its stop, with the frame they happen in.
class Rec : public ActionInterval {
  public:
    static Rec* create(const std::string& name, double duration) {
        auto* r = new Rec();
        r->name_ = name;
        r->setDuration(duration);
        r->autorelease();
        return r;
    }
    Rec* clone() const override { return create(name_, duration_); }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        gLog.push_back(stamped(name_ + " start"));
    }
    void update(double t) override {
        if (t == 1) gLog.push_back(stamped(name_ + " end"));  // eases may overshoot past 1
    }
    void stop() override {
        gLog.push_back(stamped(name_ + " stop"));
        ActionInterval::stop();
    }

  private:
    std::string name_;
};

// The stamp is made when the call-back runs, not when the action is built; the name is copied into
// the closure, so it may be a temporary.
CallFunc* logCall(const std::string& name) {
    return CallFunc::create([name] { gLog.push_back(stamped(name)); });
}

// Stops every action of `node` from inside the frame, as a game call-back does.
CallFunc* stopAllOn(Node* node) {
    return CallFunc::create([node] {
        // Logged before the removal, so the entry marks the moment of the abort. The closure holds
        // a plain pointer, so the node must live as long as the action can run.
        gLog.push_back(stamped("stopAll"));
        node->stopAllActions();
    });
}

using Log = std::vector<std::string>;

struct Case {
    const char* name;
    // Builds the action when its case runs. It is handed the node because the abort cases need it
    // for their call-back.
    std::function<Action*(Node*)> build;
    // The total number of frames stepped, including those before a removal.
    int frames;
    Log expected;
    // A negative value means no removal. With 60 frames and a value of 10, the test steps 10,
    // removes the actions and steps the other 50.
    int removeAfter = -1;  // frames after which the test removes the node's actions
};

// Stamps follow from 60 frames a second: 0.5 s is 30 frames, 0.1 s is 6. A sequence starts its
// first member in its first step, hence "start@1", while spawns, repeats and eases start their
// inner actions within runAction, hence "start@0".
const Case kCases[] = {
    {"a sequence stops each member as it moves on and the last with itself",
     [](Node*) { return Sequence::create(Rec::create("a", 0.5), Rec::create("b", 0.5)); },
     70,
     {"a start@1", "a end@30", "a stop@30", "b start@30", "b end@60", "b stop@60"}},
    {"zero-duration members passed in one frame each start, end and stop in order",
     [](Node*) {
         // The first member ends at frame 6, and the zero-duration ones and the call all pass in
         // that same frame, so "b" starts at 6 too. Stepping stops there, so "b" has no end in the
         // log.
         return Sequence::create({Rec::create("a", 0.1), Rec::create("z1", 0), logCall("call"),
                                  Rec::create("z2", 0), Rec::create("b", 0.1)});
     },
     6,
     {"a start@1", "a end@6", "a stop@6", "z1 start@6", "z1 end@6", "z1 stop@6", "call@6",
      "z2 start@6", "z2 end@6", "z2 stop@6", "b start@6"}},
    {"a sequence of zero-duration members runs them all in its first step",
     [](Node*) { return Sequence::create(Rec::create("z1", 0), Rec::create("z2", 0)); },
     3,
     {"z1 start@1", "z1 end@1", "z1 stop@1", "z2 start@1", "z2 end@1", "z2 stop@1"}},
    {"a spawn starts its branches together and stops a short one at its own end",
     [](Node*) { return Spawn::create(Rec::create("short", 0.25), Rec::create("long", 0.5)); },
     40,
     {"short start@0", "long start@0", "short end@15", "short stop@15", "long end@30",
      "long stop@30"}},
    {"a spawn inside a sequence is stopped, with its longest branch, as the sequence moves on",
     [](Node*) {
         // The spawn lasts as long as its longer branch, 12 frames. "a" is stopped at its own end
         // at 6, but "b" is stopped at 12, just before "c" starts.
         return Sequence::create(Spawn::create(Rec::create("a", 0.1), Rec::create("b", 0.2)),
                                 Rec::create("c", 0.1));
     },
     20,
     {"a start@1", "b start@1", "a end@6", "a stop@6", "b end@12", "b stop@12", "c start@12",
      "c end@18", "c stop@18"}},
    {"a counted repeat stops its inner action at the end of every round",
     [](Node*) { return Repeat::create(Rec::create("a", 0.1), 3); },
     25,
     {"a start@0", "a end@6", "a stop@6", "a start@6", "a end@12", "a stop@12", "a start@12",
      "a end@18", "a stop@18"}},
    {"repeat-forever restarts its inner action without stopping it",
     [](Node*) { return RepeatForever::create(Rec::create("a", 0.1)); },
     18,
     {"a start@0", "a end@6", "a start@6", "a end@12", "a start@12", "a end@18", "a start@18"}},
    {"repeat-forever runs a zero-duration inner action once a frame",
     [](Node*) { return RepeatForever::create(Rec::create("z", 0)); },
     3,
     {"z start@0", "z end@1", "z start@1", "z end@2", "z start@2", "z end@3", "z start@3"}},
    {"repeat-forever restarting a sequence leaves its last member unstopped",
     [](Node*) {
         // A round is 6 frames. The restarted sequence again waits for its next step to start "a",
         // hence 7 and not 6, and "b" ends at 6 and 12 with no stop.
         return RepeatForever::create(
             Sequence::create(Rec::create("a", 0.05), Rec::create("b", 0.05)));
     },
     12,
     {"a start@1", "a end@3", "a stop@3", "b start@3", "b end@6", "a start@7", "a end@9",
      "a stop@9", "b start@9", "b end@12"}},
    {"an ease forwards start, update and stop to its inner action",
     [](Node*) { return EaseBackOut::create(Rec::create("a", 0.1)); },
     10,
     {"a start@0", "a end@6", "a stop@6"}},
    {"stopping all actions from a call-back ends the sequence at once and stops nothing",
     [](Node* n) {
         // "b" has no duration and would otherwise run in frame 6 as well, so its absence shows
         // that the sequence ends right at the call-back.
         return Sequence::create(
             {Rec::create("a", 0.1), stopAllOn(n), Rec::create("b", 0), Rec::create("c", 0.1)});
     },
     30,
     {"a start@1", "a end@6", "a stop@6", "stopAll@6"}},
    {"the abort reaches through a spawn inside a counted repeat",
     [](Node* n) {
         // "side" would end at frame 60 and the case runs for 70, so the abort must have reached
         // the other branch too. Neither "x" nor a second round appears.
         return Repeat::create(
             Spawn::create(Rec::create("side", 1),
                           Sequence::create(Rec::create("a", 0.1), stopAllOn(n), logCall("x"))),
             3);
     },
     70,
     {"side start@0", "a start@1", "a end@6", "a stop@6", "stopAll@6"}},
    {"removing the node's actions calls no stop on any member",
     [](Node*) {
         // "c" is logged first although it is listed second, because the sequence holds "a" back
         // until the first step. At frame 10 both "b" and the first round of "c", due to end at
         // 12, are cut off midway.
         return Spawn::create(Sequence::create(Rec::create("a", 0.1), Rec::create("b", 0.5)),
                              Repeat::create(Rec::create("c", 0.2), 5));
     },
     60,
     {"c start@0", "a start@1", "a end@6", "a stop@6", "b start@6"},
     10},
};

class ActionStopRulesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
        gFirstFrame = Director::getInstance()->getFrameCount();
        node = Node::create();
        scene->addChild(node);
    }
    Node* node = nullptr;
};

TEST_F(ActionStopRulesTest, MembersStartEndAndStopByTheRules) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        // Clears what the last case left behind, such as a repeat-forever, which would otherwise
        // keep writing into this case's log. It calls no stop, so the log stays empty.
        node->stopAllActions();
        gFirstFrame = Director::getInstance()->getFrameCount();
        node->runAction(c.build(node));
        if (c.removeAfter >= 0) {
            stepFrames(c.removeAfter);
            node->stopAllActions();
            stepFrames(c.frames - c.removeAfter);
        } else {
            stepFrames(c.frames);
        }
        EXPECT_EQ(gLog, c.expected);
    }
}

TEST_F(ActionStopRulesTest, AnAbortedSequenceLeavesTheNodeWithoutActions) {
    node->runAction(Sequence::create(Rec::create("a", 0.1), stopAllOn(node), Rec::create("b", 1)));
    node->runAction(Rec::create("other", 1));
    stepFrames(6);
    // "other" is removed as well although it has 54 frames to go. If it had survived, its end
    // would be the last log entry after the next 60 frames.
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    stepFrames(60);
    EXPECT_EQ(gLog.back(), "stopAll@6");
}

TEST_F(ActionStopRulesTest, RemoveSelfEndsTheSequenceWithTheNode) {
    RefPtr<Node> child = Node::create();  // kept past its removal to look at it
    scene->addChild(child.get());
    child->runAction(
        Sequence::create(Rec::create("a", 0.1), RemoveSelf::create(), logCall("after")));
    stepFrames(10);
    EXPECT_EQ(child->getParent(), nullptr);
    // "after" is missing: once its node has been removed, the sequence does not go on to the next
    // member, even in the same frame.
    EXPECT_EQ(gLog, (Log{"a start@1", "a end@6", "a stop@6"}));
}

TEST_F(ActionStopRulesTest, ACompositeKeptPastItsParentRunsOnItsOwn) {
    RefPtr<Sequence> kept = Sequence::create(Rec::create("a", 0.1), logCall("call"));
    node->runAction(Spawn::create(kept.get(), Rec::create("b", 0)));
    stepFrames(20);  // the spawn has finished and is gone
    gLog.clear();
    gFirstFrame = Director::getInstance()->getFrameCount();
    // The same object is now run without the spawn around it, and its stamps match those of a new
    // sequence: 6 frames for "a", then the call.
    node->runAction(kept.get());
    stepFrames(10);
    EXPECT_EQ(gLog, (Log{"a start@1", "a end@6", "a stop@6", "call@6"}));
}

TEST_F(ActionStopRulesTest, ACallBackRunsOncePerStartHoweverOftenItsSequenceEnds) {
    int calls = 0;
    auto* seq = Sequence::create(Rec::create("a", 0), CallFunc::create([&calls] { ++calls; }));
    seq->startWithTarget(node);
    seq->update(1);
    // A second update to the end without a new start must not repeat the call. Starting again arms
    // it once more, which makes the count 2.
    seq->update(1);
    EXPECT_EQ(calls, 1);
    seq->startWithTarget(node);
    seq->update(1);
    EXPECT_EQ(calls, 2);
}

}  // namespace
