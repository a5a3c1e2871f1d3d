/*
 * Builds an overlay of nine numbered design buttons, three to a page, and turns a tap on one of
 * its buttons into a result the scene can act on. The menu passes the tapped button to the scene's
 * handler, and press then pages or pulses it and reports what the tap came to. The node pointers
 * mirror what hangs under the layer, so remove clears them all together and press answers Nothing
 * once the layer is gone. Whether a page button responds is read from its opacity and running
 * actions, with no separate flags.
 */
#include "surgery/chest/VariantSelection.h"

#include <cstdio>
#include <vector>

#include "core/GameApplication.h"
#include "engine/Actions.h"
#include "engine/Audio.h"

using engine::Vec2;

namespace {
const Vec2 kOffPage{10000, 10000};
const Vec2 kNotYetShown{1000, 0};
const Vec2 kSlideFrom{768, -430};
const Vec2 kRest{0, -430};
const Vec2 kAway{1000, 10000};

std::string numbered(const char* pattern, int n) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

engine::ActionInterval* buttonPulse() {
    return engine::Sequence::create(engine::ScaleTo::create(0.2, 0.8f),
                                    engine::ScaleTo::create(0.2, 1.0f));
}

bool answers(const engine::MenuItemImage* button) {
    // The pulse lasts 0.2 + 0.2 = 0.4 s, so a second tap within that time is refused and a quick
    // double tap turns one page, not two.
    return opacity_state::isArmed(button) && button->numberOfRunningActions() == 0;
}
}  // namespace

void VariantSelection::open(engine::Node* scene, const char* buttonPicture,
                            std::function<void(engine::Ref*)> handler) {
    remove();
    layer = engine::Layer::create();
    scene->addChild(layer, kOverlayZ);

    panel = engine::Sprite::create("Panel_panel.png");
    panel->setScale(designScaleX(), designScaleY());
    panel->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    layer->addChild(panel);
    engine::Size size = panel->getContentSize();
    float w = size.width, h = size.height;

    auto button = [&](const std::string& file, int tag, Vec2 at) {
        auto* item = engine::MenuItemImage::create(file, file, handler);
        item->setTag(tag);
        item->setPosition(at);
        return item;
    };
    previousButton = button("Panel_previous.png", kPreviousTag, {40, h / 2});
    previousButton->setOpacity(kInert);
    nextButton = button("Panel_next.png", kNextTag, {w - 40, h / 2});
    okButton = button("Panel_right.png", kOkTag, {w - 40, h + 10});

    designSlots[0] = {w / 2 - 200, h / 2};
    designSlots[1] = {w / 2, h / 2};
    designSlots[2] = {w / 2 + 200, h / 2};
    std::vector<engine::MenuItem*> items{previousButton, nextButton, okButton};
    for (int d = 1; d <= kDesigns; ++d) {
        // The design number serves as both tag and index, so entry 0 of designButtons stays null.
        designButtons[d] =
            button(numbered(buttonPicture, d), d, d <= 3 ? designSlots[d - 1] : kNotYetShown);
        items.push_back(designButtons[d]);
    }
    selectionPage = 1;
    auto* menu = engine::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    panel->addChild(menu);

    layer->stopAllActions();
    layer->setPosition(kSlideFrom.x * designScaleX(), kSlideFrom.y * designScaleY());
    layer->runAction(
        engine::MoveTo::create(0.5, {kRest.x * designScaleX(), kRest.y * designScaleY()}));
}

VariantSelection::Press VariantSelection::press(engine::Ref* sender, int& design) {
    auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
    if (!item || !layer) return Press::Nothing;
    int tag = item->getTag();
    if (tag == kOkTag) return Press::Ok;
    if (tag == kNextTag || tag == kPreviousTag) {
        if (!answers(item)) return Press::Nothing;
        turnPage(item, tag == kNextTag ? +1 : -1);
        return Press::Paged;
    }
    // Design buttons are judged by their running actions alone, because paging hides them by
    // position and leaves their opacity untouched. The caller's design is written only when the
    // result is Design.
    if (tag < 1 || tag > kDesigns || item->numberOfRunningActions() > 0) return Press::Nothing;
    engine::AudioEngine::instance().playEffect("tap button.mp3");
    item->runAction(buttonPulse());
    design = tag;
    return Press::Design;
}

void VariantSelection::turnPage(engine::MenuItemImage* pressed, int step) {
    engine::AudioEngine::instance().playEffect("tap button.mp3");
    opacity_state::arm(step > 0 ? previousButton : nextButton);
    pressed->runAction(buttonPulse());
    for (int d = 1; d <= kDesigns; ++d) designButtons[d]->setPosition(kOffPage);
    // selectionPage changes only after all four tests. Raising it inside the first one would let a
    // tap on page 1 also pass the page 2 test and land on page 3.
    if (step > 0 && selectionPage == 1) showPage(2);
    if (step > 0 && selectionPage == 2) {
        showPage(3);
        nextButton->setOpacity(kInert);
    }
    if (step < 0 && selectionPage == 3) showPage(2);
    if (step < 0 && selectionPage == 2) {
        showPage(1);
        previousButton->setOpacity(kInert);
    }
    selectionPage += step;
}

void VariantSelection::showPage(int page) {
    // Page 2 gives (2 - 1) * 3 + slot + 1, that is buttons 4, 5 and 6.
    for (int slot = 0; slot < 3; ++slot)
        designButtons[(page - 1) * 3 + slot + 1]->setPosition(designSlots[slot]);
}

void VariantSelection::moveAway() {
    if (!layer) return;
    // A slide still running would keep setting the position and pull the layer back into view. The
    // pointer is kept, so isOpen stays true after this.
    layer->stopAllActions();
    layer->setPosition(kAway);
}

void VariantSelection::remove() {
    if (layer) layer->removeFromParent();
    layer = nullptr;
    panel = nullptr;
    previousButton = nextButton = okButton = nullptr;
    for (auto*& b : designButtons) b = nullptr;
}
