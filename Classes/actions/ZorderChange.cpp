/*
 * Stores an unsigned z order and applies it to the target at start, limited to the signed range:
 * 3000000000 becomes 2147483647, where a bare cast would give a negative order.
 */
#include "actions/ZorderChange.h"

#include <climits>

#include "engine/Node.h"

ZorderChange* ZorderChange::create(const unsigned int& z) {
    auto* action = new ZorderChange();
    if (!action->initWithZorder(z)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ZorderChange::initWithZorder(const unsigned int& z) {
    zOrder = z;
    setDuration(0);
    return true;
}

void ZorderChange::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    // Nodes keep signed z orders; a value past their range stays on top.
    int z = zOrder > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(zOrder);
    if (target) target->setZOrder(z);
}

ZorderChange* ZorderChange::clone() const {
    // The copy gets the stored value before limiting, so its own start limits it again.
    return create(zOrder);
}
