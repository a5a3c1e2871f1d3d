// Hands touch sets and the back key to menus and layers of the running scene (rules in
// Layer.h and Menu.h). Layers register while they run with touch or the back key on.
#pragma once

#include <map>
#include <vector>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Touch.h"

namespace engine {

class TouchDispatcher {
  public:
    void addTouchLayer(Layer* layer) { add(touchLayers_, layer); }
    void removeTouchLayer(Layer* layer) { remove(touchLayers_, layer); }
    void addKeypadLayer(Layer* layer) { add(keypadLayers_, layer); }
    void removeKeypadLayer(Layer* layer) { remove(keypadLayers_, layer); }

    void touchesBegan(Node* scene, const TouchSet& touches);
    void touchesMoved(const TouchSet& touches);
    void touchesEnded(const TouchSet& touches);
    void touchesCancelled(const TouchSet& touches);
    // A touch whose end will never be delivered (dropped during a transition or while the
    // loop is stopped): its menu, if one claimed it, gets a cancel and forgets it.
    void forgetTouch(Touch* touch);
    void backKey();
    void reset();

  private:
    enum class Phase { Moved, Ended, Cancelled };
    static void add(std::vector<Layer*>& list, Layer* layer);
    static void remove(std::vector<Layer*>& list, Layer* layer);
    void deliver(Phase phase, const TouchSet& touches);
    void toLayers(const TouchSet& touches, void (Layer::*handler)(const TouchSet&));

    std::vector<Layer*> touchLayers_;
    std::vector<Layer*> keypadLayers_;
    std::map<int, RefPtr<Menu>> claimed_;
};

// Menus of a subtree, topmost-drawn first (skipping hidden subtrees).
std::vector<Menu*> menusTopmostFirst(Node* root);

}  // namespace engine
