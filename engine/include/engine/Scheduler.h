// Timers of nodes: one-shot and repeated call-backs, and per-frame updates.
//
// Rules, kept here and tested in tests/engine/SchedulerTest.cpp:
// - A timer is keyed by (target, selector). Scheduling a key that is pending keeps its first
//   time (a repeated timer takes the new interval); cancel it first to restart it.
// - A one-shot of delay d fires in the first frame at which d seconds of its target's active
//   time have passed; delay 0 fires with the next frame.
// - A repeated timer fires at most once a frame and never catches up.
// - Each frame: due timers fire in order of due time, then of scheduling; then per-frame
//   call-backs (interval 0 and `scheduleUpdate`) in the order they were scheduled. A timer
//   made during a frame (from input, actions or timers alike) first counts time in the next.
// - Time counts only while the target is active (running and not paused).
// - Unscheduling from inside a call-back, its own included, is safe.
// - A one-shot call-back is let go of (with what it captured) as soon as it has run.
// - Letting go of a timer may destroy nodes that unschedule or schedule (their destructors do):
//   dead timers leave the list before they are destroyed, so such re-entry is safe, also from
//   `unscheduleAll` at the director's teardown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Scheduler {
  public:
    void schedule(Node* target, Selector s, double interval, uint32_t repeat, double delay);
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    void unschedule(Node* target, Selector s);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, Selector s) const;
    // An engine-owned one-shot not tied to a node (the director's own hand-offs).
    void scheduleOnce(std::function<void()> fn, double delay);

    // Marks the start of a frame: timers made from here on count time from the next frame.
    void beginFrame() { frameMark_ = nextSeq_; }
    void update(double dt);
    void unscheduleAll();
    size_t timerCount() const;

  private:
    struct Timer {
        Node* target = nullptr;
        Selector selector = nullptr;
        bool isUpdate = false;
        std::function<void()> plain;
        double interval = 0;
        uint32_t repeat = 0;  // extra firings after the first; kRepeatForever for ever
        double delay = 0;
        double elapsed = 0;
        bool fired = false;
        bool cancelled = false;
        uint64_t seq = 0;
        uint32_t timesFired = 0;
    };
    struct Due {
        Timer* timer;
        double overdue;
    };
    Timer* find(const Node* target, Selector s, bool isUpdate) const;
    void add(Timer t);
    void fire(Timer& t, float dt);
    void compact();

    std::vector<Timer*> timers_;
    uint64_t nextSeq_ = 1;
    uint64_t frameMark_ = UINT64_MAX;
    bool inUpdate_ = false;
    std::vector<Due> dueScratch_;
    std::vector<Timer*> perFrameScratch_;
};

}  // namespace engine
