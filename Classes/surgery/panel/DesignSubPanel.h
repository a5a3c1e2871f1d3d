// The design sub-panel of the panel-tool frame: a strip that slides in from the right while a
// placed tool waits for its design, with ten design buttons on three pages (designs 1-3, 4-6,
// 7-9; there is no page for a tenth), previous and next buttons, and OK.
//
// Rules kept here:
// - The layer is parked two screen widths to the right; open slides it to (0, 0) in 0.7 s with
//   ease-back-out, close back in 0.5 s with ease-back-in; both play the plate sound.
// - Buttons do nothing while the owner's touch is locked, and for 1.5 s after a page turn. A dim
//   page button (150: previous on page 1, next on page 3) does nothing.
// - A design's button tapped: a click, `chosenDesign` is set and the owner hears of it. OK: a
//   click and the owner closes the panel (the tap above the strip closes it the same way).
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Types.h"

class DesignSubPanel : public engine::Layer {
  public:
    // The designs of one sub-panel kind: the button picture pattern and how many there are.
    struct DesignKind {
        const char* buttonPicture;  // "%d" takes the design number
        int count;
    };
    // The injections' and the cutters' designs, as most levels offer them.
    static constexpr DesignKind kInjectionDesigns{"Panel_Injection_%d.png", 10};
    static constexpr DesignKind kCutterDesigns{"Panel_Cutter_%d.png", 9};

    // What the panel asks of, and tells, the scene that holds it.
    struct Owner {
        std::function<bool()> locked;
        std::function<void(int kind, int design)> designChosen;
        std::function<void()> ok;
    };

    static constexpr int kDesignButtons = 10;
    static constexpr int kDesignsPerPage = 3;
    static constexpr int kPreviousTag = 20;
    static constexpr int kNextTag = 30;
    static constexpr int kOkTag = 40;
    static constexpr uint8_t kPageButtonDim = 150;
    // A tap above this line (scene units) closes the open strip.
    static constexpr float kCloseLineY = 215;

    // parkBesideFirstSlot: hidden designs wait at the first slot + (1000, 0), else at (1000, 0).
    static DesignSubPanel* create(std::span<const DesignKind> kinds, bool parkBesideFirstSlot,
                                  Owner owner);
    bool init() override;
    std::string getDescription() const override { return "DesignSubPanel"; }

    // The buttons of kind (0-based) on page 1; "SubPanel No : %d" in the log.
    void setSubPanelTexture(int kind);
    void MenuSelector(engine::Ref* sender);
    void open();
    void slideOut();
    // Shown and at rest (a tap above the line closes it then).
    bool isOpenAt(engine::Vec2 touchInScene) const;

    engine::Sprite* subPanelPlate = nullptr;
    engine::MenuItemImage* previousButton = nullptr;
    engine::MenuItemImage* nextButton = nullptr;
    engine::MenuItemImage* okButton = nullptr;
    std::vector<engine::MenuItemImage*> designButtons;  // 1 to 10
    engine::Vec2 designSlots[kDesignsPerPage];
    int designPage = 1;
    int subPanelKind = 0;  // the kind plus 1; 0 before the first fill
    int chosenDesign = 1;

  private:
    DesignSubPanel(std::span<const DesignKind> kinds, bool parkBesideFirstSlot, Owner owner);
    void showDesignPage(int page, engine::Vec2 park);
    engine::Vec2 designPark() const;
    void turnPage(engine::MenuItemImage* pressed, int step);

    std::span<const DesignKind> kinds_;
    bool parkBesideFirstSlot_;
    Owner owner_;
};
