#include "engine/Scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/Action.h"

namespace engine {

Scheduler::Timer* Scheduler::find(const Node* target, Selector s, bool isUpdate) const {
    for (Timer* t : timers_)
        if (!t->cancelled && !t->plain && t->target == target && t->isUpdate == isUpdate &&
            (isUpdate || t->selector == s))
            return t;
    return nullptr;
}

void Scheduler::add(Timer t) {
    t.seq = nextSeq_++;
    timers_.push_back(new Timer(std::move(t)));
}

void Scheduler::schedule(Node* target, Selector s, double interval, uint32_t repeat, double delay) {
    if (!target || !s) return;
    if (Timer* existing = find(target, s, false)) {
        // A pending timer keeps its first time; a repeated one takes the new interval.
        existing->interval = interval;
        return;
    }
    Timer t;
    t.target = target;
    t.selector = s;
    t.interval = interval < 0 ? 0 : interval;
    t.repeat = repeat;
    t.delay = delay < 0 ? 0 : delay;
    add(std::move(t));
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target || find(target, nullptr, true)) return;
    Timer t;
    t.target = target;
    t.isUpdate = true;
    t.repeat = kRepeatForever;
    add(std::move(t));
}

void Scheduler::scheduleOnce(std::function<void()> fn, double delay) {
    Timer t;
    t.plain = std::move(fn);
    t.delay = delay < 0 ? 0 : delay;
    add(std::move(t));
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (Timer* t = find(target, nullptr, true)) t->cancelled = true;
    if (!inUpdate_) compact();
}

void Scheduler::unschedule(Node* target, Selector s) {
    if (Timer* t = find(target, s, false)) t->cancelled = true;
    if (!inUpdate_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Timer* t : timers_)
        if (t->target == target) t->cancelled = true;
    if (!inUpdate_) compact();
}

bool Scheduler::isScheduled(const Node* target, Selector s) const {
    return find(target, s, false);
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](Timer* t) { return !t->cancelled; }));
}

void Scheduler::unscheduleAll() {
    // Letting go of a call-back may destroy nodes that schedule again; a few rounds end them.
    for (int round = 0; round < 8 && !timers_.empty(); ++round) {
        for (Timer* t : timers_) t->cancelled = true;
        if (inUpdate_) return;
        compact();
    }
}

void Scheduler::compact() {
    // Dead timers leave the list before any is destroyed: a call-back's captures may hold the
    // last reference to nodes whose destructors unschedule, and so come back in here.
    if (std::none_of(timers_.begin(), timers_.end(), [](Timer* t) { return t->cancelled; })) return;
    auto dead = std::stable_partition(timers_.begin(), timers_.end(),
                                      [](Timer* t) { return !t->cancelled; });
    std::vector<Timer*> leaving(dead, timers_.end());
    timers_.erase(dead, timers_.end());
    for (Timer* t : leaving) delete t;
}

void Scheduler::fire(Timer& t, float dt) {
    ++t.timesFired;
    bool last = t.repeat != kRepeatForever && t.timesFired > t.repeat;
    if (last) t.cancelled = true;
    if (t.plain) {
        // A copy, as the call may schedule more timers; a one-shot lets go of its call-back
        // (and what it captured) as soon as it has run.
        std::function<void()> fn = last ? std::exchange(t.plain, nullptr) : t.plain;
        fn();
        return;
    }
    RefPtr<Node> keep(t.target);
    if (t.isUpdate)
        t.target->update(dt);
    else
        (t.target->*t.selector)(dt);
}

void Scheduler::update(double dt) {
    inUpdate_ = true;
    uint64_t phaseStart = std::min(frameMark_, nextSeq_);
    // The lists are borrowed from the last frame (so they need no allocation); a nested update
    // gets empty ones of its own.
    std::vector<Due> due;
    std::vector<Timer*> perFrame;
    due.swap(dueScratch_);
    perFrame.swap(perFrameScratch_);
    for (Timer* t : timers_) {
        if (t->cancelled || t->seq >= phaseStart) continue;
        if (t->target && !t->target->isActive()) continue;
        t->elapsed += dt;
        bool everyFrame =
            t->isUpdate || (t->interval == 0 && t->repeat == kRepeatForever && t->delay == 0);
        if (everyFrame) {
            perFrame.push_back(t);
            continue;
        }
        double wait = t->fired ? t->interval : t->delay;
        if (t->elapsed >= wait - kTimeEpsilon) due.push_back({t, t->elapsed - wait});
    }
    // Earlier due time first (the larger overdue), then the order of scheduling.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        if (a.overdue - b.overdue > kTimeEpsilon) return true;
        if (b.overdue - a.overdue > kTimeEpsilon) return false;
        return a.timer->seq < b.timer->seq;
    });
    for (Due& d : due) {
        Timer* t = d.timer;
        if (t->cancelled) continue;
        double wait = t->fired ? t->interval : t->delay;
        float sinceLast = static_cast<float>(t->elapsed);
        t->elapsed -= wait;
        if (t->elapsed < 0 || t->elapsed >= t->interval) t->elapsed = 0;  // never catch up
        t->fired = true;
        fire(*t, sinceLast);
    }
    for (Timer* t : perFrame) {
        if (t->cancelled) continue;
        float sinceLast = static_cast<float>(t->elapsed);
        t->elapsed = 0;
        t->fired = true;
        fire(*t, sinceLast);
    }
    inUpdate_ = false;
    due.clear();
    perFrame.clear();
    dueScratch_.swap(due);
    perFrameScratch_.swap(perFrame);
    compact();
}

}  // namespace engine
