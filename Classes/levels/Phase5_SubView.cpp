/*
 * Runs a small matching game in which wire halves are dragged together, and tells the heart scene
 * how it ended. init lays out sprites and unseen hit boxes; a touch then passes through grab, the
 * move handler and either join or a drop. wireInHand, leftWire and rightWire hold the drag, and
 * parkDrag resets them together. The last join schedules CloseView, while the close button goes
 * through giveUp. Both reach the scene through getParent, so they must report before the popup is
 * removed.
 */
#include "levels/Phase5_SubView.h"

#include <cstdio>

#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "levels/Phase5_HeartSurgery.h"
#include "services/HintAnimation.h"

using engine::Vec2;

// Set by the heart scene when it creates the popup; cleared in onExit and in the destructor.
Phase5_SubView* SubView = nullptr;

namespace {
// Used as it stands, without designPoint: it only has to lie beyond every touch.
const Vec2 kOffScreen{10000, 10000};
const Vec2 kCentre{384, 512};

// Each wire: where its left half, right half and whole wire lie, where its two ends are, and
// the colour its trail takes while it is dragged.
struct WireRow {
    Vec2 left, right, whole;
    Vec2 leftEnd, rightEnd;
    engine::Color4F colour;
};
// Indexed by wire from 0, while the picture names count from 1. Both halves of a wire lie at
// nearly the same point, so the ends need positions of their own.
const WireRow kWireRows[Phase5_SubView::kWires] = {
    {{385, 644}, {385, 644}, {385, 644}, {295, 678}, {612, 579}, {0, 0, 1, 1}},
    {{392, 562}, {392, 559}, {393, 565}, {154, 462}, {658, 739}, {0, 1, 1, 1}},
    {{390, 319}, {392, 317}, {390, 312}, {283, 342}, {567, 307}, {1, 1, 0.43f, 1}},
};

// For example "HalfWire_%d_1.png" with wire 1 gives "HalfWire_1_1.png". snprintf cuts a name off
// at 63 characters.
std::string wirePicture(const char* pattern, int wire) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, wire);
    return text;
}

Vec2 designPoint(Vec2 p) {
    return {p.x * designScaleX(), p.y * designScaleY()};
}

engine::AudioEngine& audio() {
    return engine::AudioEngine::instance();
}
}  // namespace

Phase5_SubView* Phase5_SubView::create() {
    // On success the popup is autoreleased, so the caller has to add it to a parent to keep it
    // alive.
    auto* popup = new Phase5_SubView();
    if (!popup->init()) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

Phase5_SubView::~Phase5_SubView() {
    // Compared first, so that a popup going away late cannot clear the pointer to a newer one.
    if (SubView == this) SubView = nullptr;
}

void Phase5_SubView::onExit() {
    if (SubView == this) SubView = nullptr;
    Layer::onExit();
}

engine::Sprite* Phase5_SubView::addSprite(const char* picture, Vec2 position, int z) {
    // Position and scale both follow the design size, so pictures and hit boxes stay matched on
    // any screen shape.
    auto* sprite = engine::Sprite::create(picture);
    sprite->setPosition(designPoint(position));
    sprite->setScale(designScaleX(), designScaleY());
    addChild(sprite, z);
    return sprite;
}

bool Phase5_SubView::init() {
    if (!Layer::init()) return false;
    GoogleAnalytics::sendScreen("wardlark_Phase5_Subview");
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    audio().playEffect("MATCH THE COLOR .mp3");
    wireInHand = false;
    setTouchEnabled(true);

    popupHint = HintAnimation::create();
    addChild(popupHint, 100);
    // The hand moves roughly from the left to the right end of the first wire.
    Vec2 from = designPoint({293, 607}), to = designPoint({650, 517});
    popupHint->OneWayHintAnimation(0, from.x, from.y, to.x, to.y, 10000, 1);
    leftWire = -1;
    rightWire = -1;
    joinedWires = 0;

    // Sprites share z 0 and are drawn in the order they are added: backdrop, background, bubbles,
    // wires, then the frame over the wire edges. Hint and trail lie above them at z 100.
    backdrop = addSprite("Black_BackgroundBg.png", kCentre);
    background = addSprite("Popup_Background.png", kCentre);
    bubbleParticle = engine::ParticleSystem::create("BubblePArticle.plist");
    bubbleParticle->setPosition(designPoint(kCentre));
    bubbleParticle->setScale(designScaleX(), designScaleY());
    addChild(bubbleParticle);
    for (int i = 0; i < kWires; ++i) {
        const WireRow& row = kWireRows[i];
        leftHalf[i] = addSprite(wirePicture("HalfWire_%d_1.png", i + 1).c_str(), row.left);
        rightHalf[i] = addSprite(wirePicture("HalfWire_%d_2.png", i + 1).c_str(), row.right);
        fullWire[i] = addSprite(wirePicture("FullWire%d.png", i + 1).c_str(), row.whole);
        // Transparent instead of hidden, so that join can fade it in.
        fullWire[i]->setOpacity(0);
        leftBox[i] = addSprite("WireHidden.png", row.leftEnd);
        // The boxes are never seen; only their bounding boxes are used, and those work on hidden
        // sprites too.
        leftBox[i]->setVisible(false);
        rightBox[i] = addSprite("WireHidden.png", row.rightEnd);
        rightBox[i]->setVisible(false);
    }
    frame = addSprite("Popup_Frame.png", kCentre);
    wireDummy = addSprite("MovePoint.png", kCentre);
    wireDummy->setVisible(false);
    wireParticle = engine::ParticleSystem::create("Green_Wire.plist");
    wireParticle->setPosition(kOffScreen);
    wireParticle->setScale(designScaleX(), designScaleY());
    addChild(wireParticle, 100);
    closeButton = addSprite("Setting_close.png", {720, 950});
    return true;
}

void Phase5_SubView::storeTouch(const engine::TouchSet& touches) {
    // Only the first touch of an event counts; other fingers in it are ignored.
    touchPoint = convertToNodeSpace(touches.front()->getLocation());
}

// ---------------------------------------------------------------- grab, join, drop

void Phase5_SubView::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    storeTouch(touches);
    // Must come before the box is read: after a drag the dummy lies at kOffScreen, where the boxes
    // of joined wires are parked too.
    wireDummy->setPosition(touchPoint);
    engine::Rect finger = wireDummy->getBoundingBox();
    for (int i = 0; i < kWires; ++i) {
        if (wireInHand) break;
        if (finger.intersectsRect(leftBox[i]->getBoundingBox())) return grab(i, true);
        if (finger.intersectsRect(rightBox[i]->getBoundingBox())) return grab(i, false);
    }
    if (closeButton->getBoundingBox().containsPoint(touchPoint)) giveUp();
}

void Phase5_SubView::grab(int wire, bool left) {
    wireInHand = true;
    popupHint->HideHint();
    engine::Sprite** halves = left ? leftHalf : rightHalf;
    for (int i = 0; i < kWires; ++i) {
        // Stops any wobble left on this side before the chosen half starts its own, a swing
        // between 0 and 1 degree that marks it as held.
        halves[i]->stopAllActions();
        halves[i]->setRotation(0);
    }
    halves[wire]->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::RotateTo::create(0.1, 1), engine::RotateTo::create(0.1, 0))));
    // Exactly one of the two is -1 during a drag, which tells the held side: grab(1, false) gives
    // leftWire -1 and rightWire 1.
    leftWire = left ? wire : -1;
    rightWire = left ? -1 : wire;
    wireParticle->setStartColor(kWireRows[wire].colour);
    wireParticle->setEndColor(kWireRows[wire].colour);
    engine::debugLog(left ? "LeftSideWire : %d" : "RightSideWire : %d", wire);
    audio().playEffect("Other button.mp3");
}

void Phase5_SubView::giveUp() {
    audio().playEffect("Other button.mp3");
    // The scene is told while the popup still has its parent. Removal comes last because it may
    // destroy this object.
    if (auto* scene = dynamic_cast<Phase5_HeartSurgery*>(getParent())) scene->HeartJoinFail();
    removeFromParent();
}

void Phase5_SubView::ccTouchesMoved(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    storeTouch(touches);
    if (!wireInHand) return;
    wireParticle->setPosition(touchPoint);
    wireDummy->setPosition(touchPoint);
    // With leftWire 2 the wire is 2 and the target rightBox[2]. The ends of other wires are not
    // tested, so crossing them does nothing.
    int wire = leftWire == -1 ? rightWire : leftWire;
    engine::Sprite* target = leftWire == -1 ? leftBox[rightWire] : rightBox[leftWire];
    if (!target->getBoundingBox().containsPoint(wireDummy->getPosition())) return;
    join(wire);
}

void Phase5_SubView::join(int wire) {
    // Ends the drag first, so later moves of the same finger do nothing and the trail leaves the
    // screen.
    parkDrag();
    fullWire[wire]->runAction(engine::FadeTo::create(0.2, 255));
    audio().playEffect("New heart tube joint.mp3");
    for (engine::Sprite* half : {leftHalf[wire], rightHalf[wire]}) {
        half->stopAllActions();
        half->runAction(engine::FadeTo::create(0.3, 0));
    }
    leftBox[wire]->setPosition(kOffScreen);
    rightBox[wire]->setPosition(kOffScreen);
    // The count reaches 3 only once, since a joined wire cannot be grabbed again. The pause lets
    // the last wire be seen whole before CloseView.
    if (++joinedWires == kWires)
        runAction(engine::Sequence::create(engine::DelayTime::create(1),
                                           engine::CallFunc::create([this] { CloseView(); })));
}

void Phase5_SubView::parkDrag() {
    wireInHand = false;
    leftWire = -1;
    rightWire = -1;
    wireDummy->setPosition(kOffScreen);
    wireParticle->setPosition(kOffScreen);
}

void Phase5_SubView::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    storeTouch(touches);
    // Reached with a wire only when it was let go short of its other end. After a join the flag is
    // already false, so lifting the finger leaves the fading halves alone. Wires joined so far
    // stay joined.
    if (wireInHand) {
        parkDrag();
        for (int i = 0; i < kWires; ++i)
            for (engine::Sprite* half : {leftHalf[i], rightHalf[i]}) {
                half->stopAllActions();
                half->setRotation(0);
            }
    }
    engine::debugLog("ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint.x, touchPoint.y);
}

void Phase5_SubView::CloseView() {
    // Same order as in giveUp: report first, then leave the parent.
    if (auto* scene = dynamic_cast<Phase5_HeartSurgery*>(getParent())) scene->HeartJoinClose();
    removeFromParent();
}
