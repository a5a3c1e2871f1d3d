/*
 * Builds actions out of other actions: in order, side by side, a set number of times or endlessly.
 * The finite ones turn their own 0..1 progress into seconds, then into a member's progress,
 * starting and stopping members on the way. RepeatForever instead passes raw time to its inner
 * action's step. A call into a member may remove the whole action, so the loops check isAborted
 * before going on. The last member, the longest branches and the last round are left running until
 * the composite's own stop.
 */
#include "engine/ActionsComposite.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {

// Null actions are skipped here, before ends_ and running_ are built, so their indices match the
// members'. The parent link is what isAborted climbs.
std::vector<RefPtr<FiniteTimeAction>> adopt(const std::vector<FiniteTimeAction*>& actions,
                                            Action* parent) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->setParentAction(parent);
        kept.emplace_back(a);
    }
    return kept;
}

template <class Member>
std::vector<FiniteTimeAction*> clonesOf(const std::vector<RefPtr<Member>>& members) {
    std::vector<FiniteTimeAction*> out;
    for (const auto& m : members) out.push_back(m->clone());
    return out;
}

template <class Member>
std::vector<FiniteTimeAction*> reversesOf(const std::vector<RefPtr<Member>>& members) {
    std::vector<FiniteTimeAction*> out;
    for (const auto& m : members) out.push_back(m->reverse());
    return out;
}

// Members may outlive the composite when held elsewhere; without this, isAborted would climb to a
// destroyed parent.
template <class Member>
void unlink(const std::vector<RefPtr<Member>>& members) {
    for (const auto& m : members) m->setParentAction(nullptr);
}

// A clone or reverse of an interval action keeps its kind; anything else is dropped.
ActionInterval* asInterval(FiniteTimeAction* action) {
    return dynamic_cast<ActionInterval*>(action);
}

// Where `now` falls in a member of `duration` that began at `begin`, as 0..1.
double progressIn(double now, double begin, double duration) {
    if (duration <= 0) return 1;
    return std::clamp((now - begin) / duration, 0.0, 1.0);
}

// The tolerance absorbs rounding, so an end missed by a hair is not put off to the next frame.
bool reached(double now, double end) {
    return now >= end - kTimeEpsilon;
}

}  // namespace

// --- Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* seq = new Sequence();
    seq->members_ = adopt(actions, seq);
    double end = 0;
    // Running sums: members of 1, 2 and 0.5 seconds give ends of 1, 3 and 3.5.
    for (const auto& m : seq->members_) seq->ends_.push_back(end += m->getDuration());
    seq->setDuration(end);
    seq->autorelease();
    return seq;
}

Sequence::~Sequence() {
    unlink(members_);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A member left running by an earlier round (a repeat-for-ever's restart) is not stopped.
    running_ = -1;
    next_ = 0;
}

bool Sequence::startNext() {
    if (next_ >= members_.size()) return false;
    running_ = static_cast<long>(next_++);
    FiniteTimeAction* member = members_[static_cast<size_t>(running_)].get();
    // Set again because another composite that shared this member clears the link when destroyed.
    member->setParentAction(this);
    member->startWithTarget(target_);
    return !isAborted();
}

double Sequence::localTime(size_t index, double now) const {
    double duration = members_[index]->getDuration();
    return progressIn(now, ends_[index] - duration, duration);
}

// Runs through every member whose end has passed, so a long frame skips none. With members of 1, 0
// and 2 seconds, a first update(0.5) means 1.5 seconds: the first two are each started, given 1
// and stopped, then the third starts and gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(double t) {
    if (members_.empty()) return;
    const double now = t >= 1 ? duration_ : t * duration_;
    for (;;) {
        if (running_ < 0 && !startNext()) return;
        auto index = static_cast<size_t>(running_);
        FiniteTimeAction* member = members_[index].get();
        bool last = index + 1 == members_.size();
        if (t < 1 && !reached(now, ends_[index])) {
            member->update(localTime(index, now));
            return;
        }
        member->update(1);
        if (isAborted() || last) return;  // the last one is stopped with the sequence
        member->stop();
        // Cleared even when aborted, so that stop does not stop this member a second time.
        running_ = -1;
        if (isAborted()) return;
    }
}

void Sequence::stop() {
    if (running_ >= 0) members_[static_cast<size_t>(running_)]->stop();
    running_ = -1;
    ActionInterval::stop();
}

Sequence* Sequence::clone() const {
    return create(clonesOf(members_));
}

// Both the members and their order turn round: A then B becomes reversed B then reversed A.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> back = reversesOf(members_);
    std::reverse(back.begin(), back.end());
    return create(back);
}

// --- Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    spawn->branches_ = adopt(actions, spawn);
    double longest = 0;
    for (const auto& b : spawn->branches_) longest = std::max(longest, b->getDuration());
    spawn->setDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn() {
    unlink(branches_);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Marked one by one: if a start removes the spawn, the branches not reached stay false and
    // stop leaves them alone.
    running_.assign(branches_.size(), false);
    for (size_t i = 0; i < branches_.size(); ++i) {
        branches_[i]->setParentAction(this);
        branches_[i]->startWithTarget(target);
        running_[i] = true;
        if (isAborted()) return;
    }
}

// Branches of 1 and 3 seconds at t 0.5 stand at 1.5 seconds: the first gets its final 1 and is
// stopped, the second gets 0.5. Later updates pass over the stopped one.
void Spawn::update(double t) {
    const double now = t >= 1 ? duration_ : t * duration_;
    for (size_t i = 0; i < branches_.size(); ++i) {
        if (!running_[i]) continue;
        FiniteTimeAction* branch = branches_[i].get();
        double d = branch->getDuration();
        if (t < 1 && !reached(now, d)) {
            branch->update(progressIn(now, 0, d));
            if (isAborted()) return;
            continue;
        }
        branch->update(1);
        if (isAborted()) return;
        if (reached(d, duration_)) continue;  // the longest are stopped with the spawn
        branch->stop();
        running_[i] = false;
        if (isAborted()) return;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < branches_.size(); ++i) {
        // running_ is empty when the spawn was never started.
        if (i < running_.size() && running_[i]) branches_[i]->stop();
    }
    running_.assign(branches_.size(), false);
    ActionInterval::stop();
}

Spawn* Spawn::clone() const {
    return create(clonesOf(branches_));
}
Spawn* Spawn::reverse() const {
    return create(reversesOf(branches_));
}

// --- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, uint32_t times) {
    auto* repeat = new Repeat();
    if (action) {
        repeat->inner_ = action;
        action->setParentAction(repeat);
        repeat->times_ = times;
        repeat->setDuration(action->getDuration() * static_cast<double>(times));
    }
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() {
    if (inner_) inner_->setParentAction(nullptr);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerRunning_ = false;
    // With no action or zero times innerRunning_ stays false, which makes update do nothing.
    if (!inner_ || times_ == 0) return;
    inner_->setParentAction(this);
    inner_->startWithTarget(target);
    innerRunning_ = true;
}

double Repeat::localTime(double now) const {
    double d = inner_->getDuration();
    return progressIn(now, static_cast<double>(done_) * d, d);
}

void Repeat::update(double t) {
    if (!innerRunning_) return;
    const double now = t >= 1 ? duration_ : t * duration_;
    const double d = inner_->getDuration();
    for (;;) {
        bool lastRound = done_ + 1 >= times_;
        // Round ends are multiples of the inner duration, never sums, so they do not drift.
        double roundEnd = static_cast<double>(done_ + 1) * d;
        if (lastRound ? t < 1 : t < 1 && !reached(now, roundEnd)) {
            inner_->update(localTime(now));
            return;
        }
        inner_->update(1);
        if (isAborted() || lastRound) return;  // the last round is stopped with the repeat
        inner_->stop();
        innerRunning_ = false;
        ++done_;
        if (isAborted()) return;
        inner_->startWithTarget(target_);
        innerRunning_ = true;
        if (isAborted()) return;
    }
}

void Repeat::stop() {
    if (innerRunning_) {
        inner_->stop();
        ++done_;
    }
    innerRunning_ = false;
    ActionInterval::stop();
}

Repeat* Repeat::clone() const {
    return create(inner_ ? inner_->clone() : nullptr, times_);
}

Repeat* Repeat::reverse() const {
    return create(inner_ ? inner_->reverse() : nullptr, times_);
}

// --- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* forever = new RepeatForever();
    forever->inner_ = action;
    if (action) action->setParentAction(forever);
    forever->autorelease();
    return forever;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->setParentAction(nullptr);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!inner_) return;
    inner_->setParentAction(this);
    inner_->startWithTarget(target);
}

// There is no end to measure progress against, so the inner action is stepped with real time; its
// elapsed seconds then show how far it overshot.
void RepeatForever::step(double dt) {
    stepped_ = true;
    elapsed_ += dt;
    if (!inner_) return;
    inner_->step(dt);
    if (isAborted() || !inner_->isDone()) return;
    restartInner();
}

// With a duration of 1 and 2.3 seconds elapsed, the overshoot of 1.3 becomes 0.3, which the new
// round is stepped by. With a zero duration the leftover is not stepped, so one round runs per
// step.
void RepeatForever::restartInner() {
    double d = inner_->getDuration();
    double leftover = std::max(0.0, inner_->getElapsed() - d);
    // Whole rounds a long frame skipped are dropped: one restart per step at most.
    if (d > 0) leftover = std::fmod(leftover, d);
    inner_->startWithTarget(target_);
    if (isAborted()) return;
    // Only time that leaves the new round unfinished is carried, so no round ends twice.
    if (leftover > kTimeEpsilon && !reached(leftover, d)) inner_->step(leftover);
}

void RepeatForever::stop() {
    if (inner_ && inner_->isStarted()) inner_->stop();
    ActionInterval::stop();
}

RepeatForever* RepeatForever::clone() const {
    // Should the clone not be an interval action, the new object has no inner action and only
    // counts time.
    return create(inner_ ? asInterval(inner_->clone()) : nullptr);
}

RepeatForever* RepeatForever::reverse() const {
    return create(inner_ ? asInterval(inner_->reverse()) : nullptr);
}

}  // namespace engine
