// When actions start, step, finish and stop, as the action manager runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Action.h"
#include "engine/Node.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Checks how actions given to a node pass through their life, using a probe action that writes its
// start, end and stop to a shared log. The fixture clears that log and notes the frame count
// before a test begins, so expected entries can be built relative to that frame. The tests run
// probes on nodes of the scene, step whole frames, then read the log or the number of running
// actions. The expected numbers take a frame as 1/60 s, so a duration of 0.5 needs 30 of them.
std::vector<std::string> gLog;

// Logs its start, steps and stop; optionally runs a call-back at its first step.
class Probe : public ActionInterval {
  public:
    static Probe* create(const std::string& name, double duration,
                         std::function<void()> atStep = nullptr) {
        auto* p = makeAutoreleased<Probe>();
        p->name_ = name;
        p->setDuration(duration);
        p->atStep_ = std::move(atStep);
        return p;
    }
    // The copy takes whatever call-back is left: once the first step has cleared atStep_, a clone
    // has none.
    FiniteTimeAction* clone() const override { return create(name_, duration_, atStep_); }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        gLog.push_back(name_ + " start@" +
                       std::to_string(Director::getInstance()->getFrameCount()));
    }
    void update(double t) override {
        if (t >= 1)
            gLog.push_back(name_ + " end@" +
                           std::to_string(Director::getInstance()->getFrameCount()));
        if (atStep_) {
            // The call-back is copied out and cleared before it is called, so it runs once only,
            // and the running closure does not depend on the member.
            auto fn = atStep_;
            atStep_ = nullptr;
            fn();
        }
    }
    void stop() override {
        gLog.push_back(name_ + " stop");
        ActionInterval::stop();
    }

  private:
    std::string name_;
    std::function<void()> atStep_;
};

class ActionManagerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
        node = Node::create();
        scene->addChild(node);
        f0 = Director::getInstance()->getFrameCount();
    }
    // Builds the log entry expected a number of frames after SetUp: with f0 at 12, at("p end", 30)
    // gives "p end@42".
    std::string at(const std::string& what, uint64_t offset) {
        return what + "@" + std::to_string(f0 + offset);
    }
    Node* node = nullptr;
    uint64_t f0 = 0;
};

TEST_F(ActionManagerTest, StartsAtOnceStepsFromTheNextFrameAndStopsWhenDone) {
    node->runAction(Probe::create("p", 0.5));
    EXPECT_EQ(gLog, (std::vector<std::string>{at("p start", 0)}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    stepFrames(29);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    stepFrames(1);
    // Ending and stopping both belong to the 30th frame: one frame earlier the action still
    // counted as running. Stop entries carry no frame number, so they are compared as plain text.
    EXPECT_EQ(gLog, (std::vector<std::string>{at("p start", 0), at("p end", 30), "p stop"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ZeroDurationCountsAsRunningUntilItsFirstStep) {
    node->runAction(Probe::create("z", 0));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    stepFrames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(gLog.back(), "z stop");
}

TEST_F(ActionManagerTest, RemovingActionsCallsNoStop) {
    node->runAction(Probe::create("a", 1));
    node->runAction(Probe::create("b", 1));
    stepFrames(5);
    node->stopAllActions();
    stepFrames(100);
    // Both probes were cut off 5 frames into 60, so the log keeps their starts and gains neither
    // an end nor a stop, even 100 frames later.
    EXPECT_EQ(gLog, (std::vector<std::string>{at("a start", 0), at("b start", 0)}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ActionsRunDuringAStepBeginStepping) {
    // After the first frame "first" is gone and the count of 1 is "late" alone, which ends in the
    // second frame.
    node->runAction(
        Probe::create("first", 0, [this] { node->runAction(Probe::create("late", 0)); }));
    stepFrames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);  // "late" waits for the next frame
    stepFrames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ANodeRemovedInsideItsOwnActionStaysAliveUntilItReturns) {
    Node* victim = Node::create();
    scene->addChild(victim);
    // The lambda uses the raw pointer again after removeFromParent, so the node has to outlive its
    // removal until the call-back returns. The one child left at the end is the fixture's node.
    victim->runAction(Probe::create("v", 0, [victim] {
        victim->removeFromParent();
        EXPECT_EQ(victim->getParent(), nullptr);
    }));
    stepFrames(2);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionManagerTest, PausedNodesKeepTheirActionsWaiting) {
    node->runAction(Probe::create("p", 0.1));
    node->pauseSchedulerAndActions();
    // Twenty frames are far more than the 6 that 0.1 s needs. The action is still there afterwards
    // and then takes its 6 frames after resuming, so paused time does not count.
    stepFrames(20);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->resumeSchedulerAndActions();
    stepFrames(6);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TagLookupAndStopByTag) {
    Action* a = node->runAction(Probe::create("a", 1));
    a->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), a);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

}  // namespace

namespace {

TEST_F(ActionManagerTest, AnActionRunOnAnotherNodeFromACallbackWaitsForTheNextFrame) {
    Node* later = Node::create();  // its entry comes after `node`'s
    scene->addChild(later);
    later->runAction(Probe::create("keep", 10));
    node->runAction(
        Probe::create("first", 0, [later] { later->runAction(Probe::create("z", 0)); }));
    stepFrames(1);
    // The two are "keep" and "z": the new action was not stepped in the frame that added it,
    // although its node's turn was still to come. The next frame ends "z" and leaves "keep".
    EXPECT_EQ(later->numberOfRunningActions(), 2u);
    stepFrames(1);
    EXPECT_EQ(later->numberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, AnActionObjectCanRunAgainAfterItEnded) {
    // The reference keeps the probe alive after its first run is over. The log is cleared between
    // the runs, so the last stop must come from the second one.
    RefPtr<Action> probe(Probe::create("again", 0));
    node->runAction(probe.get());
    stepFrames(1);
    gLog.clear();
    node->runAction(probe.get());
    stepFrames(1);
    EXPECT_EQ(gLog.back(), "again stop");
}

}  // namespace
