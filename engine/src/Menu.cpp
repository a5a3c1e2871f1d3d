/*
 * Provides menu items with call-backs and the menu that turns touches into activations. The menu
 * claims a touch that lands on an enabled item and remembers that item in began_, while tracked_
 * follows the item now highlighted under the finger. Lifting the finger fires the call-back only
 * over the item where the press began. Sprite items hold up to three pictures as children and
 * switch their visibility to match the item's state.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Sprite.h"

namespace engine {

// --- MenuItem

MenuItem::MenuItem() {
    anchor_ = {0.5f, 0.5f};
}

MenuItem* MenuItem::create(Callback callback) {
    auto* item = static_cast<MenuItem*>((new MenuItem())->autorelease());
    item->callback_ = std::move(callback);
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove this item from its menu; the extra reference keeps it alive until
    // the call returns.
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;  // the call-back may replace itself
    cb(this);
}

bool MenuItem::hitTest(Vec2 world) const {
    // A zero scale, here or in a parent below, squeezes the item to nothing and has no inverse, so
    // the point could not be converted to node space.
    if (!enabled_ || !isVisibleInTree() || scaleX_ == 0 || scaleY_ == 0) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (p->getScaleX() == 0 || p->getScaleY() == 0) return false;
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// --- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    auto* item = static_cast<MenuItemSprite*>((new MenuItemSprite())->autorelease());
    item->callback_ = std::move(callback);
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    return item;
}

// The same node may fill more than one slot. The slot is changed before the check, so the old
// picture is removed only if no slot still holds it. Storing the new picture first also keeps it
// alive while it leaves its former parent.
void MenuItemSprite::swapImage(RefPtr<Node>& slot, Node* image, int tag) {
    if (slot.get() == image) return;
    RefPtr<Node> old = slot;
    slot = image;
    bool stillUsed = old && (old.get() == normal_.get() || old.get() == selectedImage_.get() ||
                             old.get() == disabled_.get());
    if (old && !stillUsed) removeChild(old.get(), true);
    if (image && image->getParent() != this) {
        image->removeFromParentAndCleanup(false);  // a picture lives in one place only
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image, 0, tag);
    }
    updateShown();
}

void MenuItemSprite::setNormalImage(Node* image) {
    swapImage(normal_, image, 1);
    // The touch area follows the normal picture; the selected and disabled ones do not change it.
    if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* image) {
    swapImage(selectedImage_, image, 2);
}
void MenuItemSprite::setDisabledImage(Node* image) {
    swapImage(disabled_, image, 3);
}

// Disabled wins over selected, and a state without a picture of its own falls back to the normal
// one.
void MenuItemSprite::updateShown() {
    Node* shown = normal_.get();
    if (!enabled_ && disabled_)
        shown = disabled_.get();
    else if (selected_ && selectedImage_)
        shown = selectedImage_.get();
    for (Node* img : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (img) img->setVisible(img == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateShown();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateShown();
}
void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateShown();
}

// The item's opacity is its own state; its pictures follow it so a fade shows.
void MenuItemSprite::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    for (Node* img : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (img) img->setOpacity(o);
}
void MenuItemSprite::setColor(const Color3B& c) {
    MenuItem::setColor(c);
    for (Node* img : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (img) img->setColor(c);
}

// --- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    auto* item = static_cast<MenuItemImage*>((new MenuItemImage())->autorelease());
    item->callback_ = std::move(callback);
    item->setNormalImage(Sprite::create(normalFile));
    // Without a selected file the slot stays empty, and a press keeps showing the normal picture.
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    return item;
}

void MenuItemImage::setNormalSpriteFrame(const std::string& file) {
    setNormalImage(Sprite::create(file));
}
void MenuItemImage::setSelectedSpriteFrame(const std::string& file) {
    setSelectedImage(Sprite::create(file));
}

// --- Menu

Menu::Menu() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    contentSize_ = Director::getInstance()->getWinSize();
}

Menu* Menu::create() {
    return static_cast<Menu*>((new Menu())->autorelease());
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    int z = 0;
    // Null entries are skipped. Rising z puts later items above earlier ones where they overlap.
    for (MenuItem* item : items)
        if (item) menu->addChild(item, z++);
    return menu;
}

void Menu::alignItemsVertically(float padding) {
    // Starts at -padding because the loop adds one gap per child, one more than needed. Heights 40
    // and 20 with padding 10 give 70 in total; the first centre lands at 35 - 20 = 15 and the
    // second at -15 - 10 = -25, so the column is centred on 0. Positions are centres, which suits
    // the items' middle anchor.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Works like the vertical case but runs from left to right: widths 30 and 50 with padding 10
    // give 90, with centres at -30 and 20.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    std::vector<Node*> sorted = sortedChildren();
    // Goes through the sorted children backwards, so the one sorted last is asked first and wins
    // an overlap.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->hitTest(touch->getLocation())) return item;
    }
    return nullptr;
}

bool Menu::canClaim(const Touch* touch) const {
    if (!enabled_ || !touchEnabled_ || !isRunning() || !isVisibleInTree()) return false;
    if (scaleX_ == 0 || scaleY_ == 0) return false;
    if (began_) return false;  // one finger at a time; a second goes elsewhere
    return itemForTouch(touch) != nullptr;
}

void Menu::touchBegan(Touch* touch) {
    began_ = itemForTouch(touch);
    tracked_ = began_;
    if (tracked_) tracked_->selected();
}

void Menu::touchMoved(Touch* touch) {
    // Another item may light up as the finger slides over it, but began_ stays, so sliding back to
    // the first item can still fire it.
    MenuItem* now = itemForTouch(touch);
    if (now == tracked_.get()) return;
    if (tracked_) tracked_->unselected();
    tracked_ = now;
    if (tracked_) tracked_->selected();
}

void Menu::touchEnded(Touch* touch) {
    // The call-back may take the whole menu off the screen; this reference keeps it alive until
    // the method ends.
    RefPtr<Menu> keep(this);
    MenuItem* now = itemForTouch(touch);
    if (tracked_) tracked_->unselected();
    bool live = isRunning() && enabled_ && touchEnabled_;  // switched off mid-press: no fire
    RefPtr<MenuItem> fire = (now && now == began_.get() && live) ? began_ : RefPtr<MenuItem>();
    // Both are cleared before the call-back runs, so the menu is already free for a new touch by
    // then; `fire` holds its own reference to the item.
    tracked_ = RefPtr<MenuItem>();
    began_ = RefPtr<MenuItem>();
    if (fire) fire->activate();
}

// Takes the highlight off and forgets the press without firing anything.
void Menu::touchCancelled(Touch*) {
    if (tracked_) tracked_->unselected();
    tracked_ = RefPtr<MenuItem>();
    began_ = RefPtr<MenuItem>();
}

}  // namespace engine
