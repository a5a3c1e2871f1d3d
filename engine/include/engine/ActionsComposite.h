// Actions made of actions: one after another (Sequence), together (Spawn), a counted number of
// times (Repeat) and for ever (RepeatForever).
//
// Rules kept here (the general stop rules are in Action.h):
// - Members are driven by `update(t)` with t only growing, never by `step`; only RepeatForever
//   steps its inner action. Null members are left out.
// - Sequence: a member starts when its turn comes (the first one at the sequence's first
//   update). Moving on, the finished member gets update(1) then stop(); several members passed
//   in one frame (zero-duration ones) each get start, update(1) and stop, in order. At t = 1
//   the last member gets update(1) and is stopped when the sequence is stopped.
// - Spawn: every branch starts with the spawn; a branch shorter than the spawn gets update(1)
//   and stop() when its own duration has passed; the longest ones are stopped with the spawn.
// - Repeat(n): the inner action starts with the repeat; at the end of every repetition but the
//   last it gets update(1) and stop(), then starts again; the last one is stopped with the
//   repeat. The repetition count is an integer, so counts up to 4294967294 stay exact.
// - RepeatForever: never done; when its inner action is done it starts it again without
//   stopping it, and carries the time left over into the new round. At most one restart per
//   step, so a zero-duration inner action runs once a frame. Run it on a node, not inside
//   another composite.
// - A composite's stop() stops its started, not yet stopped members, then itself.
// - A member links to the composite that starts it; the link goes when the composite does, so
//   an action kept past its composite can still run on its own.
// - After every member's start, update and stop the composite checks `isAborted()`: once the
//   node's actions were removed (from a call-back) nothing more of it runs, and no stop is
//   called.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"

namespace engine {

class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }

    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    size_t size() const { return members_.size(); }

  private:
    Sequence() = default;
    ~Sequence() override;
    // Starts the next member; false when there is none or the start aborted the sequence.
    bool startNext();
    double localTime(size_t index, double now) const;

    std::vector<RefPtr<FiniteTimeAction>> members_;
    std::vector<double> ends_;  // when each member ends, from the sequence's start
    long running_ = -1;         // started and not yet stopped; -1 for none
    size_t next_ = 0;           // the member to start next
};

class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }

    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    size_t size() const { return branches_.size(); }

  private:
    Spawn() = default;
    ~Spawn() override;

    std::vector<RefPtr<FiniteTimeAction>> branches_;
    std::vector<bool> running_;  // started and not yet stopped
};

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, uint32_t times);

    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    uint32_t getTimes() const { return times_; }
    // Repetitions finished (stopped) since the start.
    uint64_t getRepetitionsDone() const { return done_; }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    Repeat() = default;
    ~Repeat() override;
    double localTime(double now) const;

    RefPtr<FiniteTimeAction> inner_;
    uint32_t times_ = 0;
    uint64_t done_ = 0;
    bool innerRunning_ = false;
};

class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

  private:
    RepeatForever() = default;
    ~RepeatForever() override;
    void restartInner();

    RefPtr<ActionInterval> inner_;
};

}  // namespace engine
