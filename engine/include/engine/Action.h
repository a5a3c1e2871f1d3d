// Base classes of actions: timed changes of a node, run by the action manager.
//
// Timing rules, kept here and tested in tests/engine/ActionManagerTest.cpp:
// - `Node::runAction` starts an action at once (start side effects happen then); its first
//   step comes with the next frame, and every step counts that frame's dt (so a 0.5 s action
//   run in frame N finishes in frame N + 30 at 60 frames a second).
// - A zero-duration action finishes in its first step and counts as running until then.
// - A node's actions step in the order they were run; a finished action gets `stop` and is
//   removed in the step that finishes it. Actions run during a frame (in any phase)
//   begin stepping in the next frame.
// - Stop is called when an action has run its duration (alone, or inside a sequence, spawn or
//   counted repeat: a sequence stops each member as it moves on, a spawn stops each branch as
//   it ends, a counted repeat stops its inner action at the end of every repetition) and when
//   an enclosing sequence, spawn or counted repeat is stopped that way. Removing actions (one
//   or all), the node leaving with its scene, and a repeat-for-ever's restart do not call it.
// - Stopping a node's actions from inside one of their own call-backs ends that sequence at
//   once: composites check `isAborted()` between members.
// - Elapsed time is kept in double; an interval action lands exactly on its end value at t = 1.
#pragma once

#include <cstdint>

#include "engine/Ref.h"

namespace engine {

class Node;

// Frame times are sums of 1/60; this slack makes 30 such frames exactly 0.5 s.
constexpr double kTimeEpsilon = 1e-9;

class Action : public Ref {
  public:
    virtual void startWithTarget(Node* target);
    // Called under the stop rules above; the base clears the target.
    virtual void stop();
    // One frame of dt seconds; drives `update`.
    virtual void step(double dt) = 0;
    virtual bool isDone() const = 0;
    // Progress t in [0, 1].
    virtual void update(double t) { (void)t; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Composite actions link their members so a member can tell that the top-level action
    // was removed from its node while it ran.
    void setParentAction(Action* parent) { parent_ = parent; }
    void setRemoved(bool removed) { removed_ = removed; }
    bool isAborted() const;
    bool isStarted() const { return started_; }
    // When the action manager took the action on; actions taken on during a frame first step in
    // the next one.
    void setFrameMark(uint64_t mark) { frameMark_ = mark; }
    uint64_t getFrameMark() const { return frameMark_; }

  protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    bool started_ = false;

  private:
    Action* parent_ = nullptr;
    bool removed_ = false;
    int tag_ = -1;
    uint64_t frameMark_ = 0;
};

class FiniteTimeAction : public Action {
  public:
    double getDuration() const { return duration_; }
    void setDuration(double d) { duration_ = d < 0 ? 0 : d; }
    virtual FiniteTimeAction* clone() const = 0;
    virtual FiniteTimeAction* reverse() const { return clone(); }

  protected:
    double duration_ = 0;
};

// An action with a duration, stepped every frame.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override { return stepped_ && elapsed_ >= duration_ - kTimeEpsilon; }
    double getElapsed() const { return elapsed_; }

  protected:
    double elapsed_ = 0;
    bool stepped_ = false;
};

// An action without duration: its work happens in its first step.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override { return done_; }

  protected:
    bool done_ = false;
};

}  // namespace engine
