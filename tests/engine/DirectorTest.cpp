// Scene replace, transitions and the frame order.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/TransitionScene.h"

using namespace engine;
using testing_support::stepFrames;

namespace {

std::vector<std::string> gLog;

class NamedLayer : public Layer {
  public:
    static Scene* scene(const std::string& name) {
        Scene* s = Scene::create();
        auto* l = new NamedLayer();
        l->init();
        l->name_ = name;
        l->autorelease();
        s->addChild(l);
        return s;
    }
    void onEnter() override {
        Layer::onEnter();
        gLog.push_back(name_ + " enter");
    }
    void onExit() override {
        Layer::onExit();
        gLog.push_back(name_ + " exit");
    }
    std::string getDescription() const override { return name_; }
    std::string name_;
};

// Finishes after its duration; the incoming scene shows at the midpoint.
class TimedTransition : public TransitionScene {
  public:
    static TimedTransition* create(double d, Scene* in) {
        auto* t = new TimedTransition();
        t->initWithDuration(d, in);
        t->autorelease();
        return t;
    }
    void onEnter() override {
        TransitionScene::onEnter();
        scheduleOnce(&TimedTransition::done, duration_);
    }
    void done(float) { finish(); }
    std::string getDescription() const override { return "TimedTransition"; }
};

class DirectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::reset();
        Trace::instance().clear();
        gLog.clear();
        base = Ref::liveObjects();
        Director::getInstance()->runWithScene(NamedLayer::scene("A"));
    }
    void TearDown() override {
        Director::reset();
        EXPECT_EQ(Ref::liveObjects(), base) << "objects leaked";
    }
    std::string running() { return Director::getInstance()->getRunningScene()->getDescription(); }
    long base = 0;
};

TEST_F(DirectorTest, ReplaceTakesEffectAtTheNextFrameAndTheLaterOfTwoWins) {
    auto* d = Director::getInstance();
    d->replaceScene(NamedLayer::scene("B"));
    d->replaceScene(NamedLayer::scene("C"));
    EXPECT_EQ(running(), "A");
    stepFrames(1);
    EXPECT_EQ(running(), "C");
    // B was released without ever entering.
    EXPECT_EQ(gLog, (std::vector<std::string>{"A enter", "A exit", "C enter"}));
    EXPECT_TRUE(Trace::instance().contains("scene C"));
}

TEST_F(DirectorTest, TheOutgoingSceneIsCleanedUp) {
    auto* d = Director::getInstance();
    Node* outgoing = d->getRunningScene()->getChildren()[0];
    RefPtr<Node> keep(outgoing);
    outgoing->scheduleOnce(&NamedLayer::update, 1);
    d->replaceScene(NamedLayer::scene("B"));
    stepFrames(1);
    EXPECT_FALSE(outgoing->isScheduled(&NamedLayer::update));
}

// A node with actions is held by them; once it is out of every running scene and nothing else
// holds it, it can never run them again. Such nodes (a scene dropped before it ran, a node
// taken out without clean-up) are let go of at the next scene change, with all they show,
// instead of living to the end of the run. One still held elsewhere keeps its actions.
TEST_F(DirectorTest, NodesNobodyHoldsOutsideTheRunningSceneAreLetGoOfAtTheNextSceneChange) {
    // Counted in a static: the node still held lives until the director's teardown.
    static int gone;
    gone = 0;
    struct Watched : Node {
        ~Watched() override { ++gone; }
    };
    auto watched = [](Node* parent) {
        auto* n = makeAutoreleased<Watched>();
        parent->addChild(n);
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        return n;
    };
    auto* d = Director::getInstance();
    // B is asked for and dropped before it ran; its node and its child run actions.
    Scene* dropped = Scene::create();
    watched(watched(dropped));
    d->replaceScene(dropped);
    // A node of A taken out without clean-up, and one held by a reference.
    Node* sceneA = d->getRunningScene();
    watched(sceneA)->removeFromParentAndCleanup(false);
    RefPtr<Node> kept(watched(sceneA));
    kept->removeFromParentAndCleanup(false);
    d->replaceScene(NamedLayer::scene("C"));
    stepFrames(1);
    EXPECT_EQ(running(), "C");
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(d->getActionManager()->numberOfRunningActionsInTarget(kept.get()), 1u);
    d->getRunningScene()->addChild(kept.get());
    const float before = kept->getRotation();
    stepFrames(1);
    EXPECT_NE(kept->getRotation(), before) << "its action runs again once it is back";
}

TEST_F(DirectorTest, TransitionEntersTheIncomingSceneAtOnceAndHandsOverWithoutReentering) {
    auto* d = Director::getInstance();
    d->replaceScene(TimedTransition::create(0.5, NamedLayer::scene("B")));
    stepFrames(1);
    EXPECT_EQ(running(), "TimedTransition");
    EXPECT_EQ(gLog, (std::vector<std::string>{"A enter", "B enter"}));
    EXPECT_FALSE(d->isTouchDispatchEnabled());
    stepFrames(31);
    EXPECT_EQ(running(), "B");
    EXPECT_TRUE(d->isTouchDispatchEnabled());
    EXPECT_EQ(gLog, (std::vector<std::string>{"A enter", "B enter", "A exit"}));
}

TEST_F(DirectorTest, AReplaceDuringATransitionWaitsForItsEnd) {
    auto* d = Director::getInstance();
    d->replaceScene(TimedTransition::create(0.5, NamedLayer::scene("B")));
    stepFrames(2);
    d->replaceScene(NamedLayer::scene("C"));
    d->replaceScene(NamedLayer::scene("D"));
    stepFrames(10);
    EXPECT_EQ(running(), "TimedTransition");
    stepFrames(30);
    EXPECT_EQ(running(), "D");
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"A enter", "B enter", "A exit", "B exit", "D enter"}));
}

TEST_F(DirectorTest, HostCallbacksQueuedFromAnotherThreadRunOnTheFrameThread) {
    auto* d = Director::getInstance();
    std::thread::id frameThread = std::this_thread::get_id(), ran;
    std::thread host([&] { d->runOnFrameThread([&] { ran = std::this_thread::get_id(); }); });
    host.join();
    stepFrames(1);
    EXPECT_EQ(ran, frameThread);
}

TEST_F(DirectorTest, ViewPointsAreStretchedOntoTheDesignFrame) {
    View* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(384, 2048);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);
    Vec2 p = view->viewToDesign({192, 0});
    EXPECT_FLOAT_EQ(p.x, 384);
    EXPECT_FLOAT_EQ(p.y, 1024);
    EXPECT_FLOAT_EQ(view->viewToDesign({0, 2048}).y, 0);
}

}  // namespace

namespace {

// Logs each phase of a frame it takes part in.
class PhaseLayer : public Layer {
  public:
    static PhaseLayer* create() {
        auto* l = new PhaseLayer();
        l->init();
        l->autorelease();
        return l;
    }
    void ccTouchesBegan(const TouchSet&) override { gLog.push_back("input"); }
    void timer(float) { gLog.push_back("timer"); }
    void update(float) override {
        gLog.push_back("per-frame");
        unscheduleUpdate();
    }
    void onEnter() override {
        Layer::onEnter();
        gLog.push_back("replace");
    }
};

TEST_F(DirectorTest, OneFrameRunsHostInputActionsTimersPerFrameThenReplace) {
    auto* d = Director::getInstance();
    PhaseLayer* layer = PhaseLayer::create();
    d->getRunningScene()->addChild(layer);
    layer->setTouchEnabled(true);
    stepFrames(1);
    gLog.clear();
    layer->scheduleOnce(&PhaseLayer::timer, 0);
    layer->scheduleUpdate();
    layer->runAction(CallFunc::create([] { gLog.push_back("action"); }));
    d->runOnFrameThread([] { gLog.push_back("host"); });
    d->queueTouchBegan(1, {10, 10});
    Scene* next = Scene::create();
    next->addChild(PhaseLayer::create());
    d->replaceScene(next);
    stepFrames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"host", "input", "action", "timer", "per-frame",
                                              "A exit", "replace"}));
}

}  // namespace

namespace {

TEST_F(DirectorTest, ATransitionAskedForDuringATransitionEndsTheSceneItReallyReplaces) {
    auto* d = Director::getInstance();
    d->replaceScene(TimedTransition::create(0.2, NamedLayer::scene("B")));
    stepFrames(2);
    d->replaceScene(TimedTransition::create(0.2, NamedLayer::scene("C")));
    stepFrames(60);
    EXPECT_EQ(running(), "C");
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"A enter", "B enter", "A exit", "C enter", "B exit"}));
}

}  // namespace
