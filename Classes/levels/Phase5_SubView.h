// The tube-joining popup of level 5: three wires, each cut into a left and a right half; the
// player grabs one end of a wire and drags it onto the other end of the same wire, and the wire
// shows whole. The third join tells the heart scene (HeartJoinClose) one second later; the close
// button gives up (HeartJoinFail).
//
// Rules kept here:
// - Grabbing tests the box of "MovePoint.png" at the finger against the end boxes (wire 1 before
//   2 and 3, a left end before a right end; the first hit wins); joining tests the finger point
//   against the other end's box; giving up tests the finger point against the close button.
// - A touch that begins while a wire is held grabs nothing and is tried on the close button only.
// - The hint hand goes at the first grab and never comes back.
// - A joined wire's boxes lie at (10000, 10000): it cannot be grabbed again.
// - While finishing (the 1 s after the third join) the close button and the heart scene's back
//   key still discard the popup; the heart scene then gets HeartJoinFail, not HeartJoinClose.
// - Touches are converted into the popup's own space, so while it grows from scale 0 every
//   touch lands far outside every box.
// - `SubView` points at the popup while it is in a parent and is cleared when it leaves.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Types.h"

class HintAnimation;
class Phase5_SubView;

// The open tube-joining popup, or null.
extern Phase5_SubView* SubView;

class Phase5_SubView : public engine::Layer {
  public:
    static constexpr int kWires = 3;

    // Null when the build step fails.
    static Phase5_SubView* create();
    ~Phase5_SubView() override;
    bool init() override;
    void onExit() override;

    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;

    // HeartJoinClose on the heart scene, then the popup leaves it.
    void CloseView();

    std::string getDescription() const override { return "Phase5_SubView"; }

  protected:
    friend struct ChestProbe;
    Phase5_SubView() = default;

    HintAnimation* popupHint = nullptr;
    engine::Sprite* backdrop = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* frame = nullptr;
    engine::Vec2 touchPoint;
    engine::Sprite* leftHalf[kWires] = {};
    engine::Sprite* rightHalf[kWires] = {};
    engine::Sprite* fullWire[kWires] = {};
    engine::Sprite* leftBox[kWires] = {};
    engine::Sprite* rightBox[kWires] = {};
    engine::Sprite* wireDummy = nullptr;
    engine::Sprite* closeButton = nullptr;
    engine::ParticleSystem* wireParticle = nullptr;
    engine::ParticleSystem* bubbleParticle = nullptr;
    bool wireInHand = false;
    int leftWire = -1;
    int rightWire = -1;
    int joinedWires = 0;

  private:
    void storeTouch(const engine::TouchSet& touches);
    engine::Sprite* addSprite(const char* picture, engine::Vec2 position, int z = 0);
    void grab(int wire, bool left);
    void join(int wire);
    void parkDrag();
    void giveUp();
};
