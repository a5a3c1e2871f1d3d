/*
 * Routes touches either to the one menu that claims them or to the registered layers.
 * touchesBegan() offers each touch to the menus, topmost first, and records the claimer under the
 * touch's id; deliver() sends the later phases to that menu, and unclaimed touches go to the
 * layers as one set. Handlers may change the lists while they run, so loops work on copies.
 */
#include "TouchDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
// Collects in drawing order: children with negative z, the node itself, then the rest. A menu M
// with child menus A at z -1 and B at z 0 gives A, M, B, which the caller reverses. A hidden node
// hides its whole subtree.
void collectMenus(Node* node, std::vector<Menu*>& out) {
    if (!node->isVisible()) return;
    std::vector<Node*> sorted = node->sortedChildren();
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getZOrder() < 0; ++i) collectMenus(sorted[i], out);
    if (auto* menu = dynamic_cast<Menu*>(node)) out.push_back(menu);
    for (; i < sorted.size(); ++i) collectMenus(sorted[i], out);
}
}  // namespace

std::vector<Menu*> menusTopmostFirst(Node* root) {
    std::vector<Menu*> menus;
    if (root) collectMenus(root, menus);
    std::reverse(menus.begin(), menus.end());
    return menus;
}

void TouchDispatcher::add(std::vector<Layer*>& list, Layer* layer) {
    if (std::find(list.begin(), list.end(), layer) == list.end()) list.push_back(layer);
}

void TouchDispatcher::remove(std::vector<Layer*>& list, Layer* layer) {
    list.erase(std::remove(list.begin(), list.end(), layer), list.end());
}

void TouchDispatcher::toLayers(const TouchSet& touches, void (Layer::*handler)(const TouchSet&)) {
    if (touches.empty()) return;
    // The copy also holds a reference to each layer, so one released by a handler lives until the
    // loop ends. Layers added meanwhile wait for the next set.
    std::vector<RefPtr<Layer>> snapshot(touchLayers_.begin(), touchLayers_.end());
    for (auto& layer : snapshot) {
        // A layer switched off (or removed) by an earlier handler of this set gets nothing.
        if (std::find(touchLayers_.begin(), touchLayers_.end(), layer.get()) == touchLayers_.end())
            continue;
        ((*layer).*handler)(touches);
    }
}

void TouchDispatcher::forgetTouch(Touch* touch) {
    auto it = claimed_.find(touch->getID());
    if (it == claimed_.end()) return;
    RefPtr<Menu> menu = it->second;
    claimed_.erase(it);
    menu->touchCancelled(touch);
}

void TouchDispatcher::touchesBegan(Node* scene, const TouchSet& touches) {
    TouchSet free;
    for (Touch* t : touches) {
        forgetTouch(t);  // a finger id that comes back starts afresh
        Menu* claimer = nullptr;
        // The list is built anew for each touch, since touchBegan() for an earlier one may have
        // changed the scene.
        for (Menu* m : menusTopmostFirst(scene)) {
            if (m->canClaim(t)) {
                claimer = m;
                break;
            }
        }
        if (claimer) {
            claimed_[t->getID()] = claimer;
            claimer->touchBegan(t);
        } else {
            free.push_back(t);
        }
    }
    toLayers(free, &Layer::ccTouchesBegan);
}

void TouchDispatcher::deliver(Phase phase, const TouchSet& touches) {
    TouchSet free;
    for (Touch* t : touches) {
        auto it = claimed_.find(t->getID());
        if (it == claimed_.end()) {
            free.push_back(t);
            continue;
        }
        // The local reference keeps the menu alive after its claim is erased, which happens before
        // the handler runs, so a handler that calls back in finds the touch already released.
        RefPtr<Menu> menu = it->second;
        if (phase != Phase::Moved) claimed_.erase(it);
        if (phase == Phase::Moved)
            menu->touchMoved(t);
        else if (phase == Phase::Ended)
            menu->touchEnded(t);
        else
            menu->touchCancelled(t);
    }
    if (phase == Phase::Moved)
        toLayers(free, &Layer::ccTouchesMoved);
    else if (phase == Phase::Ended)
        toLayers(free, &Layer::ccTouchesEnded);
    else
        toLayers(free, &Layer::ccTouchesCancelled);
}

void TouchDispatcher::touchesMoved(const TouchSet& touches) {
    deliver(Phase::Moved, touches);
}
void TouchDispatcher::touchesEnded(const TouchSet& touches) {
    deliver(Phase::Ended, touches);
}
void TouchDispatcher::touchesCancelled(const TouchSet& touches) {
    deliver(Phase::Cancelled, touches);
}

void TouchDispatcher::backKey() {
    std::vector<RefPtr<Layer>> snapshot(keypadLayers_.begin(), keypadLayers_.end());
    for (auto& layer : snapshot) {
        if (std::find(keypadLayers_.begin(), keypadLayers_.end(), layer.get()) ==
            keypadLayers_.end())
            continue;
        layer->keyBackClicked();
    }
}

void TouchDispatcher::reset() {
    touchLayers_.clear();
    keypadLayers_.clear();
    // Menus get no cancel here; later phases of these touches count as unclaimed.
    claimed_.clear();
}

}  // namespace engine
