// Runs the actions of every node; see Action.h for the timing and stop rules. A node is
// retained while it has actions, until `releaseOrphans` finds nothing else holds it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

class ActionManager {
  public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    // Marks the start of a frame: actions run from here on wait for the next frame's step.
    void beginFrame() { frameMark_ = nextSeq_; }
    void update(double dt);
    void removeAllActions();
    // Lets go of targets that are not running and that nothing else holds, with their actions:
    // such a node can never run them again, and its retain alone would keep it (and what it
    // shows) alive for the rest of the run. The director does so after every scene change,
    // when the nodes of scenes that are gone (or were dropped before they ever ran) become so.
    void releaseOrphans();

  private:
    struct Entry {
        Node* target = nullptr;        // retained while it has actions
        std::vector<Action*> actions;  // retained; null marks a removed slot
        bool stepping = false;
        bool holes = false;  // some slot is null
    };
    Entry* entryFor(const Node* target) const;
    void detach(Entry& e, size_t index);
    void compact(Entry& e);
    void dropEmptyEntries();

    std::vector<Entry*> order_;
    std::vector<Entry*> snapshot_;  // kept between frames so a frame's copy does not allocate
    uint64_t nextSeq_ = 1;
    uint64_t frameMark_ = UINT64_MAX;
    std::unordered_map<const Node*, Entry*> byTarget_;
};

}  // namespace engine
