/*
 * Runs actions on nodes: a node with actions has one Entry, found through byTarget_ and walked in
 * order of arrival through order_. The entry retains its node and its actions. update steps the
 * actions in place, so removing one first nulls its slot, and compact closes the gaps later.
 * Entries left empty are freed by dropEmptyEntries, which also lets go of their nodes.
 */
#include "engine/ActionManager.h"

#include <algorithm>

namespace engine {

ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    Entry* e = entryFor(target);
    if (!e) {
        e = new Entry;
        e->target = target;
        // One reference per entry, given back in dropEmptyEntries; releaseOrphans relies on there
        // being exactly one.
        target->retain();
        byTarget_[target] = e;
        order_.push_back(e);
    }
    action->retain();
    action->setRemoved(false);  // an action object may be run again after it ended
    action->setFrameMark(nextSeq_++);
    // Listed before it starts, so a start that removes the action again finds it in the list.
    e->actions.push_back(action);
    action->startWithTarget(target);
}

// Leaves a hole rather than erasing, so an index held by update stays valid. The slot is cleared
// before the release, since that may destroy the action and run code that looks at the list. The
// action's stop is not called.
void ActionManager::detach(Entry& e, size_t index) {
    Action* a = e.actions[index];
    if (!a) return;
    a->setRemoved(true);
    e.actions[index] = nullptr;
    e.holes = true;
    a->release();
}

void ActionManager::compact(Entry& e) {
    if (!e.holes) return;
    e.holes = false;
    e.actions.erase(std::remove(e.actions.begin(), e.actions.end(), nullptr), e.actions.end());
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry* e : order_) {
        auto it = std::find(e->actions.begin(), e->actions.end(), action);
        if (it != e->actions.end()) {
            detach(*e, static_cast<size_t>(it - e->actions.begin()));
            if (!e->stepping) compact(*e);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = entryFor(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) detach(*e, i);
    if (!e->stepping) compact(*e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = entryFor(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        // Only the first match goes; others with the same tag keep running.
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            detach(*e, i);
            break;
        }
    }
    if (!e->stepping) compact(*e);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = entryFor(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = entryFor(target);
    if (!e) return 0;
    return static_cast<unsigned>(std::count_if(e->actions.begin(), e->actions.end(),
                                               [](Action* a) { return a != nullptr; }));
}

void ActionManager::update(double dt) {
    // The targets as the frame began; the buffer is borrowed, so a nested update gets its own.
    std::vector<Entry*> snapshot;
    snapshot.swap(snapshot_);
    snapshot.assign(order_.begin(), order_.end());
    for (Entry* e : snapshot) {
        if (!e->target->isActive()) continue;
        RefPtr<Node> keepTarget(e->target);
        e->stepping = true;
        // Goes by index and reads the size anew each time, since a step may add actions and move
        // the vector's storage.
        for (size_t i = 0; i < e->actions.size(); ++i) {
            Action* a = e->actions[i];
            if (!a || a->getFrameMark() >= frameMark_) continue;  // run during this frame
            RefPtr<Action> keep(a);
            a->step(dt);
            if (e->actions[i] != a) continue;  // removed from inside its own step
            if (a->isDone()) {
                a->stop();
                // stop may itself have removed the action, so the slot is checked again.
                if (e->actions[i] == a) detach(*e, i);
            }
        }
        e->stepping = false;
        compact(*e);
    }
    snapshot.clear();
    snapshot_.swap(snapshot);
    dropEmptyEntries();
}

void ActionManager::dropEmptyEntries() {
    const auto droppable = [](const Entry* e) { return e->actions.empty() && !e->stepping; };
    if (std::none_of(order_.begin(), order_.end(), droppable)) return;
    std::vector<Entry*> keep;
    std::vector<Node*> toRelease;
    for (Entry* e : order_) {
        if (droppable(e)) {
            byTarget_.erase(e->target);
            toRelease.push_back(e->target);
            delete e;
        } else {
            keep.push_back(e);
        }
    }
    order_.swap(keep);
    // Released last: destroying a node can run code that calls back here, which must find order_
    // and byTarget_ already in agreement.
    for (Node* n : toRelease) n->release();
}

void ActionManager::releaseOrphans() {
    // Letting go of an orphan releases its children, which may be orphans now in turn.
    for (bool found = true; found;) {
        found = false;
        std::vector<Entry*> snapshot = order_;
        for (Entry* e : snapshot) {
            // A count of 1 is the entry's own reference, so nothing else holds the node. A parent
            // and child that both have entries take two passes: the child's count is 2 until the
            // parent is gone, then 1.
            if (e->stepping || e->target->isRunning() || e->target->getReferenceCount() != 1)
                continue;
            for (size_t i = 0; i < e->actions.size(); ++i) detach(*e, i);
            compact(*e);
            found = true;
        }
        dropEmptyEntries();
    }
}

void ActionManager::removeAllActions() {
    for (Entry* e : order_)
        for (size_t i = 0; i < e->actions.size(); ++i) detach(*e, i);
    for (Entry* e : order_) compact(*e);
    dropEmptyEntries();
}

}  // namespace engine
