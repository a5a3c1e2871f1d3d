// Image menus: nodes holding tappable items, served before every layer.
//
// Rules (tested in MenuTest.cpp):
// - A menu claims a touch when it begins only if the menu and all its ancestors are visible,
//   the menu is enabled and touch-enabled, and an enabled, visible item of non-zero scale holds
//   the point in the item's own space. An item without a call-back still claims.
// - Menus are asked topmost-drawn first; a claimed touch never reaches the layers.
// - The item's call-back fires when the touch ends on the item it began on.
// - A menu sits at (0, 0) by default and ignores its anchor; items are placed in its space.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;
    static MenuItem* create(Callback callback = nullptr);
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // True when the item can be hit at the given world point.
    bool hitTest(Vec2 world) const;
    std::string getDescription() const override { return "MenuItem"; }

  protected:
    MenuItem();
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item shown by a picture node, with a pressed and a disabled picture.
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = nullptr);
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;
    std::string getDescription() const override { return "MenuItemSprite"; }

  protected:
    MenuItemSprite() = default;
    void swapImage(RefPtr<Node>& slot, Node* image, int tag);
    void updateShown();
    // Held, not only parented: one picture may fill two slots (the same sprite for both states).
    RefPtr<Node> normal_;
    RefPtr<Node> selectedImage_;
    RefPtr<Node> disabled_;
};

class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback = nullptr);
    // Replaces the normal picture by a new sprite of `file`; the pressed one stays.
    void setNormalSpriteFrame(const std::string& file);
    void setSelectedSpriteFrame(const std::string& file);
    std::string getDescription() const override { return "MenuItemImage"; }

  protected:
    MenuItemImage() = default;
};

class Menu : public Node {
  public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    // Touch handling, called by the director's dispatch.
    bool canClaim(const Touch* touch) const;
    MenuItem* itemForTouch(const Touch* touch) const;
    void touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    std::string getDescription() const override { return "Menu"; }

  protected:
    Menu();

  private:
    bool enabled_ = true;
    bool touchEnabled_ = true;
    RefPtr<MenuItem> tracked_;
    RefPtr<MenuItem> began_;
};

}  // namespace engine
