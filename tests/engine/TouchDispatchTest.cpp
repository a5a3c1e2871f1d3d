// Who receives a touch: menus first (topmost drawn first), then every touch-enabled layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/TransitionScene.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Layers and buttons write to the same log, so the order between them can be checked as well as
// what each one got. It outlives the single test and is cleared in SetUp.
std::vector<std::string> gLog;

// Writes down each touch and back key it receives as a line of text.
class Recorder : public Layer {
  public:
    static Recorder* create(const std::string& name) {
        auto* r = new Recorder();
        r->init();
        r->name_ = name;
        r->autorelease();
        return r;
    }
    void ccTouchesBegan(const TouchSet& t) override { log("began", t); }
    void ccTouchesMoved(const TouchSet& t) override { log("moved", t); }
    void ccTouchesEnded(const TouchSet& t) override {
        log("ended", t);
        // Switches the layer off from inside its own handler, while the touch is still being
        // handed round.
        if (offOnEnd) setTouchEnabled(false);
    }
    void keyBackClicked() override { gLog.push_back(name_ + " back"); }
    // Logs the first touch of the set, with its id and the position in whole design units, y up.
    void log(const char* what, const TouchSet& t) {
        Vec2 p = t[0]->getLocation();
        gLog.push_back(name_ + " " + what + " " + std::to_string(t[0]->getID()) + " " +
                       std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    std::string name_;
    bool offOnEnd = false;
};

MenuItem* button(const std::string& name, Vec2 pos) {
    // The name is captured by value, because the callback runs long after this function has
    // returned.
    MenuItem* item = MenuItem::create([name](Ref*) { gLog.push_back(name + " fired"); });
    item->setContentSize({100, 100});
    item->setPosition(pos);
    return item;
}

class TouchDispatchTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
        first = Recorder::create("first");
        second = Recorder::create("second");
        // The layer called second is drawn above the other one but registers later, so drawing
        // order and registration order can be told apart.
        scene->addChild(second, 5);
        scene->addChild(first, 1);
        first->setTouchEnabled(true);  // registers first although drawn below
        second->setTouchEnabled(true);
    }
    // A tap at a design point (y up): down, one frame, up, one frame.
    void tap(float x, float y, int id = 1) {
        auto* d = Director::getInstance();
        // The queue takes points with y down from the top of the 1024 high view: a design y of 200
        // goes in as 824.
        d->queueTouchBegan(id, {x, 1024 - y});
        // The frame between down and up makes them arrive as two separate events, as with a real
        // finger.
        stepFrames(1);
        d->queueTouchEnded(id, {x, 1024 - y});
        stepFrames(1);
    }
    Recorder* first = nullptr;
    Recorder* second = nullptr;
};

TEST_F(TouchDispatchTest, EveryTouchEnabledLayerGetsTheSetInRegistrationOrder) {
    tap(100, 200);
    EXPECT_EQ(gLog, (std::vector<std::string>{"first began 1 100,200", "second began 1 100,200",
                                              "first ended 1 100,200", "second ended 1 100,200"}));
}

TEST_F(TouchDispatchTest, MenusTakeTapsOnTheirItemsFirstAndSwallowThem) {
    Menu* menu = Menu::create({button("play", {200, 200})});
    // The menu is drawn below both layers, at 0 against 1 and 5, and still gets the tap before
    // them.
    scene->addChild(menu, 0);
    // Swallowed whole: the layers see neither the start nor the end of this tap. The next one
    // misses the button and reaches both.
    tap(210, 190);
    tap(600, 600);
    EXPECT_EQ(gLog, (std::vector<std::string>{"play fired", "first began 1 600,600",
                                              "second began 1 600,600", "first ended 1 600,600",
                                              "second ended 1 600,600"}));
}

TEST_F(TouchDispatchTest, TheTopmostDrawnMenuWins) {
    Menu* below = Menu::create({button("below", {200, 200})});
    Menu* above = Menu::create({button("above", {200, 200})});
    // The upper menu is added first, so neither the order of adding nor that of registering can
    // explain the result.
    scene->addChild(above, 100001);
    scene->addChild(below, 10);
    tap(200, 200);
    EXPECT_EQ(gLog, (std::vector<std::string>{"above fired"}));
}

TEST_F(TouchDispatchTest, ItemsThatCannotBeHitLetTheTapThrough) {
    struct Case {
        const char* what;
        std::function<void(Menu*, MenuItem*)> spoil;
    };
    const Case kCases[] = {
        {"item at scale 0", [](Menu*, MenuItem* i) { i->setScale(0); }},
        {"item disabled", [](Menu*, MenuItem* i) { i->setEnabled(false); }},
        {"item hidden", [](Menu*, MenuItem* i) { i->setVisible(false); }},
        {"menu disabled", [](Menu* m, MenuItem*) { m->setEnabled(false); }},
        {"menu touch off", [](Menu* m, MenuItem*) { m->setTouchEnabled(false); }},
        {"ancestor hidden", [](Menu* m, MenuItem*) { m->getParent()->setVisible(false); }},
        {"item parked far away", [](Menu*, MenuItem* i) { i->setPosition(10000, 10000); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        // A node of its own between scene and menu, so that the row with the hidden ancestor can
        // hide it without hiding the layers as well.
        Node* holder = Node::create();
        MenuItem* item = button("hit", {200, 200});
        Menu* menu = Menu::create({item});
        holder->addChild(menu);
        scene->addChild(holder, 50);
        // Applied after the menu has entered the scene, so a change to a menu that is already
        // running must take effect too.
        c.spoil(menu, item);
        tap(200, 200);
        // Two layers with a start and an end each make four lines; a button that fired would add
        // to them or replace them.
        EXPECT_EQ(gLog.size(), 4u);
        EXPECT_EQ(gLog[0], "first began 1 200,200");
        // Without this the holders of earlier rows would stay in the scene and could take part in
        // the next tap.
        holder->removeFromParent();
    }
}

TEST_F(TouchDispatchTest, AnItemFiresOnlyWhenTheTouchEndsOnIt) {
    scene->addChild(Menu::create({button("a", {200, 200}), button("b", {500, 200})}), 3);
    auto* d = Director::getInstance();
    d->queueTouchBegan(1, {200, 824});
    stepFrames(1);
    // The touch goes down on "a" and up on "b", as 1024 - 824 = 200 is the height of both. Neither
    // fires, and the layers get nothing either, since the menu took the touch when it began.
    d->queueTouchMoved(1, {500, 824});
    d->queueTouchEnded(1, {500, 824});
    stepFrames(1);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(TouchDispatchTest, ALayerSwitchedOffInsideAHandlerGetsNothingMore) {
    first->offOnEnd = true;
    tap(10, 10);
    tap(20, 20);
    // The second layer still gets every event, so the first one dropping out in the middle of the
    // round does not disturb the rest.
    EXPECT_EQ(gLog.back(), "second ended 1 20,20");
    // Counts the lines that start with "first": the start and end of the first tap, and nothing
    // from the second.
    EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                            [](const std::string& s) { return s.rfind("first", 0) == 0; }),
              2);
}

TEST_F(TouchDispatchTest, ASecondFingerArrivesAsItsOwnSet) {
    auto* d = Director::getInstance();
    d->queueTouchBegan(1, {10, 1014});
    stepFrames(1);
    d->queueTouchBegan(2, {30, 994});
    stepFrames(1);
    // Entries 0 and 1 are the first finger's start on the two layers. The second finger comes in a
    // set of its own, so it stands at the front of that set.
    EXPECT_EQ(gLog[2], "first began 2 30,30");
}

TEST_F(TouchDispatchTest, BackKeyReachesKeypadLayersButNothingReachesAnySceneDuringATransition) {
    first->setKeypadEnabled(true);
    Director::getInstance()->queueBackKey();
    stepFrames(1);
    // Only one of the layers asked for keys; being enabled for touches does not bring the back
    // key.
    EXPECT_EQ(gLog, (std::vector<std::string>{"first back"}));
    gLog.clear();
    Director::getInstance()->replaceScene(TransitionScene::create(1, Scene::create()));
    stepFrames(1);
    Director::getInstance()->queueBackKey();
    // The frames inside tap also handle the back key queued just before, so one check covers both.
    tap(100, 100);
    EXPECT_TRUE(gLog.empty());
}

}  // namespace

namespace {

TEST_F(TouchDispatchTest, AFingerHeldOnAButtonThroughATransitionLeavesNoStaleClaim) {
    scene->addChild(Menu::create({button("play", {200, 200})}), 3);
    auto* d = Director::getInstance();
    // The menu claims the finger here. The rest of the test checks that this claim does not
    // outlive the scene.
    d->queueTouchBegan(1, {200, 824});
    stepFrames(1);
    // The scene changes under the finger; its end is dropped with the transition.
    Scene* next = Scene::create();
    Recorder* after = Recorder::create("after");
    next->addChild(after);
    // The layer is not running yet; it starts to receive touches once its scene is entered.
    after->setTouchEnabled(true);
    d->replaceScene(TransitionScene::create(0.1, next));
    stepFrames(2);
    d->queueTouchEnded(1, {200, 824});
    stepFrames(1);
    // The cast relies on the transition still being the running scene at this point.
    auto* t = static_cast<TransitionScene*>(d->getRunningScene());
    // Ends the transition at once instead of waiting for its time to pass; the frames after it let
    // the new scene take its place.
    t->finish();
    stepFrames(2);
    ASSERT_EQ(d->getRunningScene(), next);
    gLog.clear();
    // The same finger id comes back elsewhere: the new scene's layer gets all of it.
    d->queueTouchBegan(1, {600, 424});
    stepFrames(1);
    d->queueTouchEnded(1, {600, 424});
    stepFrames(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"after began 1 600,600", "after ended 1 600,600"}));
}

}  // namespace

namespace {

TEST_F(TouchDispatchTest, MovesCarryThePreviousLocationAndViewPointsHaveTheOriginTopLeft) {
    // Copies the values out while the handler runs, so the test need not keep the touch itself.
    struct Mover : Layer {
        void ccTouchesMoved(const TouchSet& t) override {
            previous = t[0]->getPreviousLocation();
            inView = t[0]->getLocationInView();
        }
        Vec2 previous, inView;
    };
    // No create function here, so init and autorelease are called by hand before the scene takes
    // hold of the layer.
    auto* m = new Mover();
    m->init();
    m->autorelease();
    scene->addChild(m);
    m->setTouchEnabled(true);
    auto* d = Director::getInstance();
    d->queueTouchBegan(1, {100, 1024 - 200});
    // Both events are queued for the same frame, yet the move must know where the touch began. In
    // design points it goes from (100, 200) to (110, 230), while the view point keeps the y that
    // was queued, 794.
    d->queueTouchMoved(1, {110, 1024 - 230});
    stepFrames(1);
    EXPECT_EQ(m->previous, Vec2(100, 200));
    EXPECT_EQ(m->inView, Vec2(110, 1024 - 230));
}

TEST_F(TouchDispatchTest, ALayerSwitchedOnMidGestureGetsTheRestButOnlyWhileItRuns) {
    // Held by the test, because the layer is in no scene while the first frame is stepped.
    RefPtr<Recorder> late(Recorder::create("late"));
    late->setTouchEnabled(true);  // not running yet: nothing registers
    auto* d = Director::getInstance();
    d->queueTouchBegan(1, {10, 1014});
    stepFrames(1);
    scene->addChild(late.get());  // entering registers it, in the middle of the gesture
    d->queueTouchMoved(1, {20, 1004});
    d->queueTouchCancelled(1, {20, 1004});
    stepFrames(1);
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "late moved 1 20,20"), gLog.end());
    // The move is the only line: the layer was not there for the start of the touch.
    EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                            [](const std::string& s) { return s.rfind("late", 0) == 0; }),
              1);  // the cancel goes to the default handler, which does nothing
}

TEST_F(TouchDispatchTest, AMenuRemovingItselfInItsOwnCallbackIsSafe) {
    // Only the scene holds the popup, so it goes away with the tap that closes it.
    Node* holder = Node::create();
    scene->addChild(holder);
    // Counted with the holder already in place, so closing the popup must leave one child fewer.
    size_t before = scene->getChildrenCount();
    // The holder is captured as a plain pointer, which is enough because the scene keeps it until
    // this very call. Removing it drops the menu and the button whose callback is still running,
    // so the dispatcher must keep them alive until the callback returns.
    MenuItem* close = MenuItem::create([holder](Ref*) {
        holder->removeFromParent();
        gLog.push_back("closed");
    });
    close->setContentSize({100, 100});
    close->setPosition(300, 300);
    holder->addChild(Menu::create({close}));
    tap(300, 300);
    EXPECT_EQ(gLog, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

}  // namespace
