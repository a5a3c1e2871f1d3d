/*
 * Runs a strip of design buttons that rests off to the right of the screen and slides in when a
 * design is wanted. The owner first fills it for a kind, which also returns it to page 1, and then
 * opens it; taps arrive in MenuSelector, which either turns the page or reports to the owner
 * through its callbacks. The strip does not close itself on OK: it tells the owner, who calls
 * slideOut. Running actions double as state, since a moving strip does not count as open and a
 * busy page button blocks the whole menu.
 */
#include "surgery/panel/DesignSubPanel.h"

#include "actions/SoundAction.h"
#include "core/GameApplication.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "surgery/SurgeryScene.h"

using engine::Vec2;

namespace {
constexpr float kParkedFar = 10000;
constexpr double kPageBlock = 1.5;
const char* const kPlateSound = "panel Entry & Exit.mp3";
const char* const kClick = "Other button.mp3";

engine::AudioEngine& audio() {
    return engine::AudioEngine::instance();
}
}  // namespace

DesignSubPanel::DesignSubPanel(std::span<const DesignKind> kinds, bool parkBesideFirstSlot,
                               Owner owner)
    : kinds_(kinds), parkBesideFirstSlot_(parkBesideFirstSlot), owner_(std::move(owner)) {
    // One entry more than there are buttons lets a tag index the vector directly; entry 0 stays
    // null.
    designButtons.assign(kDesignButtons + 1, nullptr);
}

DesignSubPanel* DesignSubPanel::create(std::span<const DesignKind> kinds, bool parkBesideFirstSlot,
                                       Owner owner) {
    auto* panel = new DesignSubPanel(kinds, parkBesideFirstSlot, std::move(owner));
    if (!panel->init()) {
        // The new object starts with one reference. A failed init gives it back here, while a
        // successful one passes it to the autorelease pool, so the caller has to add the panel to
        // a parent to keep it.
        panel->release();
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool DesignSubPanel::init() {
    if (!Layer::init()) return false;
    float W = My_ScreenSize.width;
    setPositionX(2 * W);

    subPanelPlate = engine::Sprite::create("Panel_panel.png");
    subPanelPlate->setScale(designScaleX(), designScaleY());
    subPanelPlate->setPosition(W / 2, 100 * designScaleY());
    addChild(subPanelPlate);
    engine::Size strip = subPanelPlate->getContentSize();
    float w = strip.width, h = strip.height;

    auto selector = [this](engine::Ref* sender) { MenuSelector(sender); };
    auto button = [&](const std::string& file, int tag, Vec2 at) {
        auto* item = engine::MenuItemImage::create(file, file, selector);
        item->setTag(tag);
        item->setPosition(at);
        return item;
    };
    previousButton = button("Panel_previous.png", kPreviousTag, {40, h / 2});
    previousButton->setOpacity(kPageButtonDim);
    nextButton = button("Panel_next.png", kNextTag, {w - 40, h / 2});
    okButton = button("Panel_right.png", kOkTag, {w - 50, h + 10});
    okButton->setScale(1, isIphone5 ? 0.8f : 1);

    // These are set before any button is made because designPark may be worked out from the first
    // slot.
    designSlots[0] = {w / 2 - 200, h / 2};
    designSlots[1] = {w / 2, h / 2};
    designSlots[2] = {w / 2 + 200, h / 2};
    std::vector<engine::MenuItem*> items{previousButton, nextButton, okButton};
    for (int d = 1; d <= kDesignButtons; ++d) {
        designButtons[d] = button(SurgeryScene::numbered("Injection%d.png", d), d, designPark());
        items.push_back(designButtons[d]);
    }
    auto* menu = engine::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    subPanelPlate->addChild(menu);
    showDesignPage(1, designPark());
    designPage = 1;
    chosenDesign = 1;
    return true;
}

Vec2 DesignSubPanel::designPark() const {
    if (parkBesideFirstSlot_) return designSlots[0] + Vec2{1000, 0};
    return {1000, 0};
}

// Designs of `page` on the three slots; the others out of sight at `park`.
void DesignSubPanel::showDesignPage(int page, Vec2 park) {
    for (int d = 1; d <= kDesignButtons; ++d) {
        // Design 5 on page 2 gives 5 - 1 - 3 = 1, the middle slot. Design 10 gives 3 even on page
        // 3, so it stays parked.
        int slot = d - 1 - (page - 1) * kDesignsPerPage;
        bool shown = slot >= 0 && slot < kDesignsPerPage;
        designButtons[d]->setPosition(shown ? designSlots[slot] : park);
    }
}

void DesignSubPanel::setSubPanelTexture(int kind) {
    engine::debugLog("SubPanel No : %d", kind);
    subPanelKind = kind + 1;
    previousButton->setOpacity(kPageButtonDim);
    nextButton->setOpacity(255);
    designPage = 1;
    chosenDesign = 1;
    showDesignPage(1, designPark());
    // The reset to page 1 above applies to any kind; a kind without a row just leaves the button
    // pictures as they were.
    if (kind < 0 || static_cast<size_t>(kind) >= kinds_.size()) return;
    const DesignKind& designs = kinds_[kind];
    // Buttons beyond the kind's count keep the picture of an earlier fill.
    for (int d = 1; d <= designs.count && d <= kDesignButtons; ++d) {
        std::string file = SurgeryScene::numbered(designs.buttonPicture, d);
        designButtons[d]->setNormalSpriteFrame(file);
        designButtons[d]->setSelectedSpriteFrame(file);
    }
}

void DesignSubPanel::open() {
    runAction(engine::EaseBackOut::create(engine::MoveTo::create(0.7, {0, 0})));
    runAction(SoundAction::create(kPlateSound, 0.5f));
}

void DesignSubPanel::slideOut() {
    runAction(SoundAction::create(kPlateSound, 0.5f));
    runAction(
        engine::EaseBackIn::create(engine::MoveTo::create(0.5, {2 * My_ScreenSize.width, 0})));
}

bool DesignSubPanel::isOpenAt(Vec2 touchInScene) const {
    // The slide and its sound run as actions on this layer, so a tap during either is not taken as
    // a tap on an open strip.
    return getBoundingBox().containsPoint(touchInScene) && numberOfRunningActions() == 0;
}

void DesignSubPanel::MenuSelector(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
    if (!item || (owner_.locked && owner_.locked())) return;
    // turnPage leaves a delay on the pressed page button, and that delay holds off the design
    // buttons and OK as well.
    if (previousButton->numberOfRunningActions() > 0 || nextButton->numberOfRunningActions() > 0)
        return;
    int tag = item->getTag();
    if (tag >= 1 && tag <= kDesignButtons) {
        audio().playEffect(kClick);
        chosenDesign = tag;
        // The owner gets the kind counted from 1, as setSubPanelTexture stored it, not the index
        // into kinds_.
        if (owner_.designChosen) owner_.designChosen(subPanelKind, tag);
    } else if (tag == kNextTag && nextButton->getOpacity() == 255) {
        turnPage(nextButton, +1);
    } else if (tag == kPreviousTag && previousButton->getOpacity() == 255) {
        turnPage(previousButton, -1);
    } else if (tag == kOkTag) {
        audio().playEffect(kClick);
        if (owner_.ok) owner_.ok();
    }
}

void DesignSubPanel::turnPage(engine::MenuItemImage* pressed, int step) {
    audio().playEffect(kClick);
    engine::MenuItemImage* other = step > 0 ? previousButton : nextButton;
    other->setOpacity(255);
    pressed->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2, 0.8f, 0.8f),
                                                engine::ScaleTo::create(0.2, 1, 1)));
    // This runs beside the 0.4 s pulse rather than after it, so the menu is blocked for 1.5 s in
    // all, not 1.9 s.
    pressed->runAction(engine::DelayTime::create(kPageBlock));
    int page = designPage + step;
    // A turned page parks the hidden designs farther out than the first fill does.
    showDesignPage(page, {kParkedFar, kParkedFar});
    // Page 3 is reached only with next and page 1 only with previous, so the pressed button is the
    // one that has no further page to go to.
    if (page == 3 || page == 1) pressed->setOpacity(kPageButtonDim);
    designPage = page;
}
