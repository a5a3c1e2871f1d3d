// One variant-selection overlay of the chest scenes (the injection's or the cutter's designs):
// a layer over the bottom of the screen holding "Panel_panel.png" and one menu of previous (tag
// 20), next (tag 30), OK (tag 40) and nine design buttons (tags 1-9), three a page.
//
// Rules kept here:
// - Opening removes an overlay of the same kind still in the scene (one left there by OK), then
//   slides the new one from (768, -430) to (0, -430) in 0.5 s: the panel rests centred at
//   (384, 82), its top edge at 177.
// - A control button answers only at opacity 255 (150 is inert) and while it runs no action;
//   paging runs no other action. A design button answers while it runs no action. Taps that do
//   not answer make no sound.
// - Page 1 shows designs 1-3 (previous inert), page 2 designs 4-6, page 3 designs 7-9 (next
//   inert); designs off the page are parked at (10000, 10000), or at (1000, 0) before the first
//   page turn.
// - The scene decides what a design or a close does; this class only shows and pages.
#pragma once

#include <functional>
#include <string>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "surgery/OpacityState.h"

class VariantSelection {
  public:
    static constexpr int kDesigns = 9;
    static constexpr int kPreviousTag = 20;
    static constexpr int kNextTag = 30;
    static constexpr int kOkTag = 40;
    static constexpr int kOverlayZ = 10;
    static constexpr uint8_t kActive = opacity_state::kArmed;
    static constexpr uint8_t kInert = 150;

    // What a tap on a button came to.
    enum class Press { Nothing, Paged, Design, Ok };

    // Builds the overlay on `scene` and slides it in; `buttonPicture` takes the design number
    // ("Panel_Injection_%d.png"); `handler` is the menu call-back of every button.
    void open(engine::Node* scene, const char* buttonPicture,
              std::function<void(engine::Ref*)> handler);
    // Pages or pulses for the tapped button; `design` gets the tag of a design that answered.
    Press press(engine::Ref* sender, int& design);
    // Stops the overlay and moves it out of sight at (1000, 10000); it stays in the scene.
    void moveAway();
    // Takes the overlay out of the scene.
    void remove();
    bool isOpen() const { return layer != nullptr; }

  private:
    friend struct ChestProbe;

    engine::Layer* layer = nullptr;
    engine::Sprite* panel = nullptr;
    engine::MenuItemImage* previousButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::MenuItemImage* okButton = nullptr;
    engine::MenuItemImage* designButtons[kDesigns + 1] = {};
    engine::Vec2 designSlots[3];
    int selectionPage = 1;

    void turnPage(engine::MenuItemImage* pressed, int step);
    void showPage(int page);
};
