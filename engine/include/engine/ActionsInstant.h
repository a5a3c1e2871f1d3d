// Actions without duration: visibility, placement, call-backs and removal.
//
// Rules kept here:
// - The work happens in the action's first update (its first step when run alone, its turn
//   inside a composite), and only once per start, however often a composite updates it.
// - Call-backs may stop the node's actions or remove the node; the composite that ran them
//   then ends at once (see ActionsComposite.h).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Action.h"
#include "engine/Types.h"

namespace engine {

// Base of the instant actions here: `perform` runs once per start.
class InstantAction : public ActionInstant {
  public:
    void startWithTarget(Node* target) override;
    void update(double t) final;

  protected:
    virtual void perform() = 0;

  private:
    bool performed_ = false;
};

class Show : public InstantAction {
  public:
    static Show* create();
    Show* clone() const override;
    FiniteTimeAction* reverse() const override;

  private:
    Show() = default;
    void perform() override;
};

class Hide : public InstantAction {
  public:
    static Hide* create();
    Hide* clone() const override;
    FiniteTimeAction* reverse() const override;

  private:
    Hide() = default;
    void perform() override;
};

class ToggleVisibility : public InstantAction {
  public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;

  private:
    ToggleVisibility() = default;
    void perform() override;
};

class Place : public InstantAction {
  public:
    static Place* create(const Vec2& position);
    Place* clone() const override;

  private:
    Place() = default;
    void perform() override;
    Vec2 position_;
};

class CallFunc : public InstantAction {
  public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;

  private:
    CallFunc() = default;
    void perform() override;
    std::function<void()> fn_;
};

// The call-back gets the node the action runs on.
class CallFuncN : public InstantAction {
  public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;

  private:
    CallFuncN() = default;
    void perform() override;
    std::function<void(Node*)> fn_;
};

// The call-back gets the node and a data word fixed when the action was made (a waypoint or
// tool number).
class CallFuncND : public InstantAction {
  public:
    static CallFuncND* create(std::function<void(Node*, intptr_t)> fn, intptr_t data);
    CallFuncND* clone() const override;
    intptr_t getData() const { return data_; }

  private:
    CallFuncND() = default;
    void perform() override;
    std::function<void(Node*, intptr_t)> fn_;
    intptr_t data_ = 0;
};

// Takes the node out of its parent; with clean-up its actions and timers end too.
class RemoveSelf : public InstantAction {
  public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;

  private:
    RemoveSelf() = default;
    void perform() override;
    bool cleanup_ = true;
};

}  // namespace engine
