// Timers: one-shots, repeats, per-frame call-backs, pausing and their order within a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Actions.h"
#include "engine/Layer.h"
#include "engine/Node.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Checks when the scheduler runs call-backs, and in what order, by having them write text into
// gLog and comparing the whole log with an expected list. The fixture puts a Clock into the scene
// and notes the current frame count; a typical test then schedules something, steps a fixed number
// of frames and reads the log. The expected numbers rest on 60 frames a second: 0.5 s is 30
// frames, 0.1 s is 6. Together the expectations also fix the order inside one frame: touch input,
// actions, due timers, then per-frame call-backs. gLog is shared by all the tests, so SetUp has to
// empty it.
std::vector<std::string> gLog;

// Each entry joins a call-back's name to the director's frame count, so one comparison of the log
// checks both order and timing.
class Clock : public Node {
  public:
    static Clock* create() { return makeAutoreleased<Clock>(); }
    uint64_t frame() const { return Director::getInstance()->getFrameCount(); }
    void a(float) { gLog.push_back("a@" + std::to_string(frame())); }
    void b(float) { gLog.push_back("b@" + std::to_string(frame())); }
    void every(float) {
        gLog.push_back("every@" + std::to_string(frame()));
        // Unscheduling happens inside the running call-back, so the scheduler must cope with an
        // entry that is cancelled during its own call.
        if (++ticks == 3) unschedule(&Clock::every);
    }
    void update(float) override { gLog.push_back("update@" + std::to_string(frame())); }
    void rescheduleA(float) {
        gLog.push_back("re@" + std::to_string(frame()));
        // Runs while due timers are being fired, so the zero delay asks whether the new timer
        // joins this frame or waits for the next one.
        scheduleOnce(&Clock::a, 0);
    }
    int ticks = 0;
};

class SchedulerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
        clock = Clock::create();
        scene->addChild(clock);
        // The frame count need not be zero here, so expectations are written as offsets from this
        // value.
        start = Director::getInstance()->getFrameCount();
    }
    // Builds the entry a call-back would log `offset` frames after SetUp; offset 1 is the first
    // frame stepped.
    std::string at(const char* name, uint64_t offset) {
        return std::string(name) + "@" + std::to_string(start + offset);
    }
    Clock* clock = nullptr;
    uint64_t start = 0;
};

TEST_F(SchedulerTest, OneShotFiresAfterItsDelayAndDelayZeroWithTheNextFrame) {
    clock->scheduleOnce(&Clock::a, 0.5);
    clock->scheduleOnce(&Clock::b, 0);
    // One frame more than the 30 that 0.5 s takes, so a one-shot firing twice in a row would show
    // up.
    stepFrames(31);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("b", 1), at("a", 30)}));
}

TEST_F(SchedulerTest, SchedulingAPendingOneShotAgainKeepsItsFirstTime) {
    clock->scheduleOnce(&Clock::a, 1.0);
    stepFrames(30);
    clock->scheduleOnce(&Clock::a, 1.0);
    // Runs on to frame 90, where the timer would fire if the second call had restarted it or added
    // another one.
    stepFrames(60);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("a", 60)}));
    // Cancel first to restart it.
    gLog.clear();
    clock->scheduleOnce(&Clock::a, 1.0);
    stepFrames(30);
    clock->unschedule(&Clock::a);
    clock->scheduleOnce(&Clock::a, 1.0);
    // The first part ended at frame 90, so the cancel comes at 120 and the new full second ends at
    // 180. Without the cancel the entry would read 150.
    stepFrames(60);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("a", 180)}));
}

TEST_F(SchedulerTest, RepeatedTimersFireAtMostOnceAFrameWithoutCatchingUp) {
    clock->schedule(&Clock::a, 0.01);
    // 40 frames last about 0.67 s, room for some 66 intervals of 0.01 s; the count of 40 shows
    // that missed intervals are dropped.
    stepFrames(40);
    EXPECT_EQ(gLog.size(), 40u);
}

TEST_F(SchedulerTest, PerFrameCallbackCanUnscheduleItselfAndRunsAfterDueTimers) {
    clock->schedule(&Clock::every);
    clock->scheduleOnce(&Clock::a, 0);
    // The per-frame call-back was scheduled first, yet the timer precedes it in frame 1. Frames 4
    // and 5 would reveal a call-back that outlived its unschedule.
    stepFrames(5);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("a", 1), at("every", 1), at("every", 2),
                                              at("every", 3)}));
}

TEST_F(SchedulerTest, TimersDueInOneFrameFireByDueTimeThenBySchedulingOrder) {
    // Both fall due at frame 36 (0.6 × 60). b goes first so that the tie is settled by scheduling
    // order and not by name.
    clock->scheduleOnce(&Clock::b, 0.6);
    clock->scheduleOnce(&Clock::a, 0.6);
    stepFrames(36);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("b", 36), at("a", 36)}));
}

TEST_F(SchedulerTest, TimersWaitWhileTheTargetIsPausedOrNotRunning) {
    // The RefPtr keeps this node alive while it has no parent to hold it.
    RefPtr<Clock> offstage(Clock::create());
    offstage->scheduleOnce(&Clock::b, 0.1);
    clock->scheduleOnce(&Clock::a, 0.1);
    clock->pauseSchedulerAndActions();
    stepFrames(30);
    EXPECT_TRUE(gLog.empty());
    clock->resumeSchedulerAndActions();
    scene->addChild(offstage.get());
    // Neither delay ran down during the 30 waiting frames, so both timers still need their full 6
    // and fire at frame 36, b first because it was scheduled first.
    stepFrames(6);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("b", 36), at("a", 36)}));
}

// A whole tree paused at once: the timers, per-frame update and actions of every node under it
// wait, a sibling outside goes on, and a node added under it afterwards runs; resumed, the
// tree goes on from where it stood.
TEST_F(SchedulerTest, APausedTreeHoldsTheTimersAndActionsOfEveryNodeUnderItUntilResumed) {
    struct Named : Clock {
        std::string name;
        void fire(float) { gLog.push_back(name); }
    };
    auto make = [](const char* name) {
        auto* n = new Named();
        n->autorelease();
        n->name = name;
        return n;
    };
    Named* root = make("root");
    Named* child = make("child");
    Named* grandchild = make("grandchild");
    Named* sibling = make("sibling");
    scene->addChild(root);
    root->addChild(child);
    child->addChild(grandchild);
    scene->addChild(sibling);
    for (Named* n : {root, child, grandchild, sibling}) {
        // The timer and the action both last 0.1 s, so they end in the same frame and the log
        // shows which of the two phases comes first.
        n->scheduleOnce(&Named::fire, 0.1);
        n->runAction(Sequence::create(DelayTime::create(0.1), CallFunc::create([n] {
                                          gLog.push_back(n->name + " action");
                                      })));
    }
    grandchild->scheduleUpdate();

    root->pauseSchedulerAndActionsInTree();
    // Pausing reaches only the nodes in the tree at the time of the call, so a child added now
    // starts out unpaused although its parent is paused.
    Named* late = make("late");
    child->addChild(late);
    late->scheduleOnce(&Named::fire, 0.1);
    stepFrames(30);
    EXPECT_EQ(gLog, (std::vector<std::string>{"sibling action", "sibling", "late"}));
    EXPECT_TRUE(root->isPaused() && child->isPaused() && grandchild->isPaused());
    EXPECT_FALSE(late->isPaused() || sibling->isPaused());

    gLog.clear();
    root->resumeSchedulerAndActionsInTree();
    // The tree was paused before any frame ran, so the whole 0.1 s is left and everything ends at
    // frame 36. That frame logs the three actions, then the three timers, then update; frames 31
    // to 35 hold only update.
    stepFrames(6);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("update", 31), at("update", 32), at("update", 33),
                                              at("update", 34), at("update", 35), "root action",
                                              "child action", "grandchild action", "root", "child",
                                              "grandchild", at("update", 36)}));
}

TEST_F(SchedulerTest, CancelAllOfOneNodeLeavesOthersAlone) {
    Clock* other = Clock::create();
    scene->addChild(other);
    clock->scheduleOnce(&Clock::a, 0.1);
    other->scheduleOnce(&Clock::b, 0.1);
    clock->unscheduleAllSelectors();
    // Passes frame 6, when both timers would be due, so a cancelled one that still fired would
    // appear.
    stepFrames(10);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("b", 6)}));
}

TEST_F(SchedulerTest, ATimerScheduledInsideTheTimerPhaseCountsFromTheNextFrame) {
    clock->scheduleOnce(&Clock::rescheduleA, 0);
    // The zero-delay timer made in frame 1 fires in frame 2. Firing it in the same frame would let
    // a call-back that reschedules itself keep the frame from ending.
    stepFrames(3);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("re", 1), at("a", 2)}));
}

TEST_F(SchedulerTest, UpdateRunsEveryFrameAndRemovalWithCleanupEndsTimers) {
    clock->scheduleUpdate();
    clock->scheduleOnce(&Clock::a, 0.05);
    stepFrames(2);
    // Comes after 2 frames, one short of the 3 that 0.05 s takes, so the one-shot is still pending
    // when its node leaves the scene.
    clock->removeFromParent();
    stepFrames(5);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("update", 1), at("update", 2)}));
}

}  // namespace

namespace {

TEST_F(SchedulerTest, TimersMadeFromInputOrActionsCountFromTheNextFrameToo) {
    struct Toucher : Layer {
        void ccTouchesBegan(const TouchSet&) override { clock->scheduleOnce(&Clock::b, 0.5); }
        Clock* clock = nullptr;
    };
    auto* layer = new Toucher();
    layer->init();
    layer->autorelease();
    layer->clock = clock;
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    Director::getInstance()->queueTouchBegan(1, {10, 10});
    clock->runAction(CallFunc::create([this] { clock->scheduleOnce(&Clock::a, 0.5); }));
    // Touch and action are both handled inside frame 1, and the 30 frames count from there, giving
    // 31 and not 30. The touch is handled first, so b is scheduled, and fires, before a.
    stepFrames(31);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("b", 31), at("a", 31)}));
}

}  // namespace

namespace {

TEST_F(SchedulerTest, ARepeatedTimerFirstFiresAfterItsDelayThenEveryInterval) {
    // The interval is 0.5 s and the first delay 0.25 s: first at frame 15, then every 30 frames,
    // at 45 and 75.
    clock->schedule(sel(&Clock::a), 0.5, kRepeatForever, 0.25);
    stepFrames(76);
    EXPECT_EQ(gLog, (std::vector<std::string>{at("a", 15), at("a", 45), at("a", 75)}));
}

TEST_F(SchedulerTest, ATimerMayRemoveItsOwnNodeAndTwoDueTimersBothFireBeforeTheNextInput) {
    struct Remover : Clock {
        void leave(float) {
            gLog.push_back("leave");
            // Takes the node out of the scene while its own timer call-back is still running.
            removeFromParent();
        }
    };
    auto* r = new Remover();
    r->autorelease();
    scene->addChild(r);
    r->scheduleOnce(&Remover::leave, 0.1);
    clock->scheduleOnce(&Clock::a, 0.1);
    // Both timers are due at frame 6; the removal in the first must not make the scheduler skip
    // the second.
    stepFrames(6);
    EXPECT_EQ(gLog, (std::vector<std::string>{"leave", at("a", 6)}));
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

}  // namespace

namespace {

// A node whose destruction runs `onDestroy`: it may unschedule others and let go of nodes.
class Holder : public Clock {
  public:
    static Holder* create() { return makeAutoreleased<Holder>(); }
    ~Holder() override {
        gLog.push_back("holder gone");
        // Calling an empty std::function throws, so a holder without a hook has to be skipped.
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;
};

// A call-back holding the last reference to a holder with timers of its own and a child with
// timers, whose destruction unschedules `other` and destroys `victim`: what a one-shot that
// captured a finished transition holds.
std::function<void()> callBackHoldingNodes(Clock* other, RefPtr<Clock>& victim) {
    RefPtr<Holder> holder(Holder::create());
    Clock* child = Clock::create();
    holder->addChild(child);
    // The holder is never added to the scene, so these timers do not fire; they are there to be
    // cancelled when the holder and its child are destroyed.
    holder->schedule(&Clock::b, 0.5);
    child->scheduleOnce(&Clock::b, 0.5);
    // `victim` is captured by reference, so the caller's RefPtr must outlive the holder; `other`
    // is a plain pointer and must still be alive too.
    holder->onDestroy = [other, &victim] {
        other->unschedule(&Clock::a);
        victim->removeFromParent();
        victim = RefPtr<Clock>();
    };
    // The returned lambda copies the RefPtr, so the holder lives as long as some copy of this
    // call-back does.
    return [holder] { gLog.push_back("call-back"); };
}

TEST_F(SchedulerTest, TearingDownLetsGoOfACallBackWhoseCapturesUnscheduleAndDestroyOthers) {
    // Keeps the clock alive through the reset, because the holder's destruction calls unschedule
    // on it.
    RefPtr<Clock> other(clock);
    RefPtr<Clock> victim(Clock::create());
    scene->addChild(victim.get());
    auto* scheduler = Director::getInstance()->getScheduler();
    scheduler->scheduleOnce(callBackHoldingNodes(clock, victim), 5);
    clock->scheduleOnce(&Clock::a, 5);
    victim->scheduleOnce(&Clock::b, 5);
    // A further timer behind the ones that get cancelled, so the teardown has an entry left after
    // the list changes under it.
    scheduler->scheduleOnce([] {}, 5);
    ReleasePool::instance().drain();  // the call-back alone holds the holder now
    Director::reset();
    // No frame was stepped, so the call-back itself never ran; only its destruction is logged.
    EXPECT_EQ(gLog, (std::vector<std::string>{"holder gone"}));
    EXPECT_FALSE(victim);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST_F(SchedulerTest, AOneShotLetsGoOfItsCallBackAsSoonAsItHasRunInTheMiddleOfAFrame) {
    RefPtr<Clock> victim(Clock::create());
    scene->addChild(victim.get());
    auto* scheduler = Director::getInstance()->getScheduler();
    scheduler->scheduleOnce(callBackHoldingNodes(clock, victim), 0);
    // Due in the same frame, after the call-back: the holder's destruction cancels both.
    clock->scheduleOnce(&Clock::a, 0);
    victim->scheduleOnce(&Clock::b, 0);
    clock->scheduleUpdate();
    ReleasePool::instance().drain();
    // The call-back runs first and its release destroys the holder at once. If the release waited
    // for the end of the frame, a and b would be logged as well.
    stepFrames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"call-back", "holder gone", at("update", 1)}));
    EXPECT_FALSE(victim);
    // Goes past the 0.5 s of the holder's and child's timers, which must have left the scheduler
    // along with their nodes.
    stepFrames(60);
    EXPECT_EQ(scheduler->timerCount(), 1u);  // the clock's update
}

}  // namespace
