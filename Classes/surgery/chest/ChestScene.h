// The chest surgery frame of levels 5, 8 and 10: a zoomable body layer, a tool panel that slides
// out and back between stages, and two state words: `toolInHand` (the tool dragged, or a tap
// stage from 200) and `nextPanelTool` (the set the next panel change offers). A finished step
// sets `nextPanelTool` and calls ChangePanelTool, which slides the panel out, lets ReplaceTool
// restock it (prompt and hint of the set) and slides it back. A level is its ChestConfig, its
// tables of panel pieces and tool sets, and its touch dispatch, which calls the shared steps
// below; its own tools and tap stages are hooks.
//
// One class in four files: ChestScene.cpp (the build, the panel change and restocking, hints and
// arrows), ChestSceneTouch.cpp (the touch dispatch, picks, pick-up routines, early release),
// ChestSceneSteps.cpp (the shared steps and the two overlays), ChestSceneTransplant.cpp (the
// transplant of levels 5 and 8).
//
// How a level derives (Phase5_HeartSurgery is the model):
//   class Phase8_LungSurgery : public ChestScene {
//     public:
//       static engine::Scene* scene() { return sceneOf<Phase8_LungSurgery>(); }
//       static Phase8_LungSurgery* create() { return createOf<Phase8_LungSurgery>(); }
//     protected:
//       friend class SurgeryScene;
//       friend struct ChestProbe;                         // the tests read its state
//       Phase8_LungSurgery();                             // : ChestScene(kConfig)
//       int pumpTaps = 0;                                 // its state, protected too
//       void buildBodyContent() override;                 // its art; addIncisionPieces() inside
//       void OnBodyTool() override;                       // addBodyInjectionAndProgressBar(),
//                                                         // addBodyClaw(), its own body tools
//       void OnPanelTool() override;                      // addCommonPanelTools(), its pieces
//                                                         // (addPanelPiece from kCommonPieces
//                                                         // on), addStaplerTools()
//       void onRestock(int set) override;                 // tap stages, hidden organs, the end
//       bool pickLevelTool() override;                    // its own picks, after the claw's
//       void tapStages() override;                        // its tap stages, in their order
//       bool moveLevelTool(int t) override;               // the drags of its own tools
//   };
// The frame dispatches the touches: began runs the overlay's close test, the injection, the
// picks (the shared tools, the level's, the stapler last) and then the level's tap stages;
// moved drags the held tool; ended releases it.
// Further hooks: resetLevelState, playOpeningPrompts, releaseLevelTool (any tool number, asked
// before the frame's own releases), releaseTapStage (a carried organ let go), onBackKey,
// cutterMove / cutComplete / onCutContact, onOpeningTap, onClosingTap, onChestClosed,
// setStaplerTip, and the cutter's pick-up routine (level 10 adds to it).
//
// Rules kept here:
// - Touch lock: the layer's own touch switch (TouchOff ... TouchOn) is the only one; touches
//   while it is off are not delivered. Touch and the back key come on 1.5 s after the build,
//   when the opening zoom (1.4 to 1 about the centre) ends.
// - Tool numbers 1 to 7 and 11 mean the same tool in the three levels (kInjectionTool ...
//   kStaplerTool); 2 is the injection waiting for its tap; 200 and up are tap stages, which touch
//   ended leaves alone.
// - A tool not offered is parked at (1000 x, y) of its home; it keeps its visibility.
// - Boxes are compared as the engine returns them, each in its own parent's space, hidden
//   sprites included; box edges count as inside.
// - A contact that must not count twice while its effect runs counts only while the node (a
//   stain, chestPoint, the blood fountain, the stapler) runs no action.
// - Guide arrows are tagged from 500 up; `nextArrowTag` never goes down, so an arrow removed at
//   once still uses up its tag.
// - Pieces set one by one (dashes, staples) are never tested again once shown; the step ends on
//   the move in which the last piece shows.
// - The back key (ignored while isSettingWorking) leaves for the level map at any moment, as
//   every surgery scene does (SurgeryScene): the siren and every prompt stop, and nothing of the
//   level (panel change, next prompt, pending burst) sounds or moves through the transition.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "surgery/SurgeryScene.h"
#include "surgery/chest/VariantSelection.h"

class SettingPanel;
class HintAnimation;
class ParticleSetup;

class ChestScene : public SurgeryScene {
  public:
    // Tool numbers (`toolInHand`) that mean the same tool in every chest level.
    enum CommonTool {
        kInjectionTool = 1,
        kInjectionReady = 2,  // design chosen, waiting for the tap on the body injection
        kRedBottleTool = 3,
        kRedCottonTool = 4,
        kMarkerTool = 5,
        kCutterTool = 6,
        kClawTool = 7,
        kStaplerTool = 11,
    };
    enum TapStage { kFirstTapStage = 200, kOpeningTaps = 200, kClosingTaps = 205 };
    // `openSelectionLayer` values.
    enum Overlay { kNoOverlay = 0, kInjectionOverlay = 1, kCutterOverlay = 2 };

    // Panel pieces every chest level has, in their order of creation; a level's own pieces
    // follow from kCommonPieces.
    enum CommonPiece {
        kPlate,
        kInjectionShadow,
        kPanelInjection,
        kRedBottleShadow,
        kRedBottle,
        kRedCap,
        kRedCottonShadow,
        kRedCotton,
        kMarkerShadow,
        kMarker,
        kMarkerCap,
        kCutterShadow,
        kCutter,
        kPanelClaw,
        kStaplerShadow,
        kStapler,
        kCommonPieces,
    };

    static constexpr int kFirstArrowTag = 500;
    static constexpr int kMarkerLines = 6;
    static constexpr int kStaplePins = 8;
    static constexpr int kHintRepeats = 25555;
    static constexpr float kCloseLine = 177;

    struct HintPath {
        engine::Vec2 from;
        engine::Vec2 to;
    };
    // The hint most steps arm: from the plate to the middle of the chest.
    static constexpr int kHintZ = 100;
    static constexpr engine::Vec2 kDefaultHintFrom{428, 112};
    static constexpr engine::Vec2 kDefaultHintTo{389, 507};
    static constexpr HintPath kDefaultHint{kDefaultHintFrom, kDefaultHintTo};

    // What ReplaceTool does with a piece before it places the set.
    enum class Parking {
        Parked,    // starts and is parked at (1000 x, y)
        AtHome,    // starts at its home, parked like the others afterwards
        Fixed,     // never parked (the plate, the organs lifted out)
        BackHome,  // never parked; put back at its home
    };

    struct PanelPiece {
        const char* picture;
        engine::Vec2 home;
        engine::Vec2 anchor{0.5f, 0.5f};
        int z = 0;
        float scale = 1;  // times the design scale
        Parking parking = Parking::Parked;
        bool hidden = false;
    };

    // A level's own panel piece, one row of its table.
    struct PieceRow {
        int id;
        PanelPiece spec;
    };

    // One restocking case: the pieces it places at their homes, its prompt and its hint.
    struct ToolSet {
        int set;
        int pieces[4] = {};  // piece ids; 0 (the plate) ends the list
        const char* prompt = nullptr;
        std::optional<HintPath> hint{};
    };

    // The transplant of levels 5 and 8: the scissors free the old organ, which is lifted out onto
    // the plate, and the new organ is dropped into the chest.
    struct Transplant {
        int scissorsShadow, scissors, oldOrgan, newOrgan;  // panel piece ids
        int scissorsTool, newOrganTool;                    // tool numbers
        int oldOrganTap, oldOrganCarried;                  // tap stages
        engine::Vec2 scissorsBlink;  // the hand blinks here while the scissors are held
        engine::Vec2 newOrganArrow;  // the arrow at the chest while the new organ is held
        HintPath outOfChest;         // the old organ's way; the new organ's is the reverse
        int liftOutSet;              // the set that waits for the tap on the old organ
    };

    // What differs between the three levels beyond their tables and hooks.
    struct ChestConfig {
        const char* screenName = "";
        std::span<const ToolSet> sets{};
        int alarmRepeats = 2000;  // 0: the red alarm pulses for ever
        double alarmFadeAtInjection = 0.5;
        int chestPieceZ = 0;  // the dashes, staples, chestLine and chestStain
        bool injectionShadowAtStart = true;
        const char* skinOpening = "Chest_UpperScreen%d.png";
        const char* skinClosing = "Chest_UpperScreen%d.png";
        const char* clawPicture = "P5_Connecter%d.png";
        engine::Vec2 clawFlight{457, 428};
        engine::Vec2 clawBlink{513, 406};
        bool heartBeatOnOpening = true;
        // The set each shared step offers when it is done.
        int setAfterInjection = 2;
        int setAfterRedPour = 3;
        int setAfterRedRub = 4;
        int setAfterMarker = 5;
        int setAfterCut = 6;
        int setAfterOpening = 7;
        int setAfterOldOrgan = 9;
        int setAfterClosing = 12;
        engine::Vec2 markerReleaseHint{389, 507};
        engine::Vec2 cutterReleaseHint{389, 730};
        bool staplerSuccessTouchOff = false;
        const Transplant* transplant = nullptr;  // levels 5 and 8
        int setAfterStapler = 13;
    };

    // A bottle with its cap, shadow, pouring liquid and front picture.
    struct Bottle {
        engine::Sprite* bottle = nullptr;
        engine::Sprite* shadow = nullptr;
        engine::Sprite* cap = nullptr;
        engine::ParticleSystem* liquid = nullptr;
    };
    // A cotton with its shadow and its soaked tip.
    struct Cotton {
        engine::Sprite* cotton = nullptr;
        engine::Sprite* shadow = nullptr;
        engine::Sprite* liquid = nullptr;
    };
    // How a bottle pours onto its stain and what follows.
    struct Pour {
        Bottle* bottle;
        engine::Sprite* stain;
        float stainScale;
        double delayBeforeChange;
        std::function<void()> startLiquid;
        std::function<void()> stopLiquid;
    };

    ~ChestScene() override;

    bool init() override;

    // --- the frame's operations
    void TouchOn();
    void TouchOff();
    void Set_Keypad_On(float dt = 0);
    // Whether a finished step switches the touch off until the panel is back.
    enum class StepTouch { Off, StaysOn };
    // A step is done: nothing in hand, the setting panel's buttons back, `next` the set the
    // panel change offers; the touch off unless it stays on.
    void finishStep(int next, StepTouch touch = StepTouch::Off);
    void ChangePanelTool();
    void ReplaceTool();
    void setAero(engine::Vec2 point, float scale, int rotation, engine::Node* parent);
    void StartParticle();
    void StopParticle();

    // --- the injection and the two overlays
    void CreateInjectionSelectionLayer();
    void CreateCutterSelection2Layer();
    void MenuSelector(engine::Ref* sender);
    void MenuSelector2(engine::Ref* sender);

    // --- shared pick-up routines (tool numbers 1, 3 to 7, 11); only the cutter's is a hook
    void InjectionAction();
    void RedLiquidBottelAction();
    void RedLiquidCottonAction();
    void MarkerAction();
    virtual void CutterAction();
    void ConnecterAction();
    void Stepler_ToolAction();

    // --- geometry
    engine::Sprite* piece(int id) const;
    engine::Vec2 homeOf(int id) const;
    bool tipMeets(const engine::Node* node) const;
    bool handMeets(const engine::Node* node) const;
    static bool holds(const engine::Node* node, engine::Vec2 point);

    std::string getDescription() const override { return "ChestScene"; }

    // --- the touch dispatch of every chest level (see the hooks below)
    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;

  protected:
    friend struct ChestProbe;
    explicit ChestScene(const ChestConfig& chestConfig);

    // --- state
    int toolInHand = 0;
    int nextPanelTool = 0;
    int openSelectionLayer = kNoOverlay;
    int selectedInjection = 1;
    int selectedCutter = 0;
    int TapCounter = 0;
    int nextArrowTag = kFirstArrowTag;
    bool incisionStarted = false;
    engine::Vec2 touchPoint;
    engine::Vec2 cutterHome;
    unsigned heartBeatSoundId = 0;

    // --- nodes (the node tree owns them; the services, bodyLayer, redAlarm and the progress bar
    // are the base's)
    engine::Layer* panelLayer = nullptr;
    engine::Sprite* layerDummy = nullptr;
    engine::ProgressTimer* chestLine = nullptr;
    engine::Sprite* chestPoint = nullptr;
    engine::Sprite* markerLines[kMarkerLines] = {};
    engine::Sprite* staplePins[kStaplePins] = {};
    engine::Sprite* chestStain = nullptr;
    engine::Sprite* chestSkin = nullptr;
    engine::Sprite* bodyInjection = nullptr;
    engine::Sprite* bodyClaw = nullptr;
    Bottle redBottle;
    Cotton redCotton;
    VariantSelection injectionSelection;
    VariantSelection cutterSelection;
    std::vector<engine::Sprite*> panelPieces;  // by piece id

    // The touch in the panel's and the body's space (convertTouch), and the cut's blood.
    engine::Vec2 panelPoint;
    engine::Vec2 bodyPoint;
    engine::ParticleSystem* bloodFountain = nullptr;

    // --- build hooks, in the order the build runs them
    // The level's own counters, cleared with the frame's state.
    virtual void resetLevelState() {}
    // The opening prompt(s); default none.
    virtual void playOpeningPrompts() {}
    // The body art; it calls addIncisionPieces where its art wants them.
    virtual void buildBodyContent() = 0;
    virtual void OnBodyTool() = 0;
    virtual void OnPanelTool() = 0;

    // --- shared build pieces
    // chestPoint, layerDummy, the dashes and staples, chestLine and chestStain.
    void addIncisionPieces();
    // The body injection and the progress frame and bar.
    void addBodyInjectionAndProgressBar();
    void addBodyClaw(engine::Vec2 position);
    engine::Sprite* addBodySprite(const char* picture, engine::Vec2 position, int z = 0);
    engine::Sprite* addPanelPiece(int id, const PanelPiece& spec);
    void addPanelPieces(std::span<const PieceRow> rows);
    // The open-heart art of levels 5 and 10 under the heart: background, the heart's inside
    // (returned), its bubbles and three veins.
    engine::Sprite* addHeartChestArt();
    // One beat of a heart sprite, at the design scale.
    engine::ActionInterval* heartBeat();
    // The plate, the injection, the red bottle and cotton, the marker, the cutter, the claw.
    void addCommonPanelTools();
    void addStaplerTools();
    Bottle addBottle(int shadowId, int bottleId, int capId, const char* picture, const char* front,
                     const char* liquid);
    Cotton addCotton(int shadowId, int cottonId, const char* liquid);

    // --- restocking
    // A set's special part, after the table's (tap stages, hidden organs, the level end).
    virtual void onRestock(int set) { (void)set; }
    void parkPanel();
    void placeSet(const ToolSet& set);
    // The last case: closing prompt, the panel away, the open setting panel, the burst.
    void levelEnd(const char* closingPrompt);
    // The closing taps begin: touch on, the progress bar back in, the prompt, the hand blinking
    // at `blinkAt`.
    void startClosingTaps(engine::Vec2 blinkAt);

    // --- touch
    // A panel piece picked as tool number `tool` through its pick-up routine.
    struct Pick {
        int pieceId;
        int tool;
        std::function<void()> routine;
    };
    void convertTouch(const engine::TouchSet& touches);
    // Picks `tool` as number t when the touch is on it and nothing is held.
    bool tryPick(engine::Node* tool, int t, const std::function<void()>& routine);
    // The first of `picks` the touch is on, picked; false when none.
    bool pickFirst(std::initializer_list<Pick> picks);
    // The shared tools, then the level's own, then the stapler.
    void pickTool();
    // The level's own picks, tried after the claw and before the stapler.
    virtual bool pickLevelTool() { return false; }
    // The level's tap stages, tested one after the other at every touch began (a tap may start
    // the next stage within the same touch); default the opening and the closing taps.
    virtual void tapStages();
    // The drag and step of a held shared tool; false when t is not one.
    bool moveCommonTool(int t);
    // The drag and step of the level's own held tool or carried piece.
    virtual bool moveLevelTool(int t) {
        (void)t;
        return false;
    }
    // A level's release of a tap stage at touch ended (a carried organ let go); false leaves the
    // touch to the early release.
    virtual bool releaseTapStage(int stage) {
        (void)stage;
        return false;
    }
    // The held tool to the finger and layerDummy to the finger plus the tip offset.
    void drag(engine::Node* tool, engine::Vec2 tip);
    // The overlay's close test: a touch above the close line that no button took.
    // True when the injection overlay closed (touch began ends there).
    bool overlayCloseTest();
    // The frame's early release of a held tool (1..199 but 2); tap stages are the level's.
    void earlyRelease();
    // Sends a tool home: ease-back-out move and scale in 0.5 s, then TouchOn; its shadow shows
    // 0.5 s later.
    void sendHome(engine::Node* tool, engine::Vec2 home, float scale, engine::Node* shadow,
                  bool touchOnWhenHome = true);
    void rearmHint(HintPath path);
    // A level's release of tool number t, asked first; false leaves it to the frame's own
    // release of the shared tools (releaseCommonTool), which a level may also call itself.
    virtual bool releaseLevelTool(int t) {
        (void)t;
        return false;
    }
    // The shared tools' way home, extras and hint; false when t is not a shared tool.
    bool releaseCommonTool(int t);
    void logTouch() const;

    // --- shared steps
    void injectionDrop();
    void injectionTap();
    void bottleMove(const Pour& pour, int nextSet);
    void rub(Cotton& cotton, engine::Sprite* stain, int nextSet, float burstDelay);
    void markerMove();
    virtual void cutterMove();
    virtual void cutComplete();
    // Extras of a counted cut contact (level 10 shows the setting panel).
    virtual void onCutContact() {}
    void clawDrop();
    void openingTap();
    virtual void onOpeningTap(int n) { (void)n; }
    void closingTap();
    virtual void onClosingTap(int n) { (void)n; }
    virtual void onChestClosed() {}
    void staplerMove();
    // The stapler's hit box: 8 wide, height unchanged (level 8 makes it flat).
    virtual void setStaplerTip();
    // The transplant of levels 5 and 8: the old organ (`inChest` in the body, panel piece `id`
    // while carried) lifted onto the plate, the new one dropped into the chest.
    // Tapped while idle: carried as `carriedStage` through `pickUp`, an arrow at the plate.
    void oldOrganTap(engine::Sprite* inChest, int carriedStage,
                     const std::function<void()>& pickUp);
    // Laid below y 130: onto the plate at half size, then set 9.
    void oldOrganMove(int id);
    // Let go above the plate: back into the chest, waiting at `tapStage` again.
    void oldOrganRelease(int id, engine::Sprite* inChest, int tapStage, HintPath again);
    // The finger in the new organ's 300 x 300 square from (297, 420).
    bool inNewOrganSquare() const;
    // The transplant's tools, for the levels that have one (config.transplant): the scissors or
    // the new organ picked; their drags (and the carried old organ's); their way home.
    bool pickTransplantTool();
    bool moveTransplantTool(int t);
    bool releaseTransplantTool(int t);
    // The last cut done: the scissors fly back onto the panel (turned upright when `unturn`),
    // their shadow shows, and the panel changes.
    void scissorsBackToPanel(bool unturn);
    // The carried old organ let go (the level's releaseTapStage): back into `inChest`.
    bool releaseCarriedOrgan(int stage, engine::Sprite* inChest);
    // Set 8 waits for the tap on the old organ; set 9 hides it, on the plate.
    void restockTransplant(int set);
    // The transplant's steps where the levels differ: the scissors laid on the chest, the new
    // organ dropped.
    virtual void scissorsDrop() {}
    virtual void newOrganDrop() {}
    // The new organ picked: the pulse, the body zoomed in about the chest.
    void newOrganPickUp(int id);
    // The new organ let go: back beside the plate at half size, the zoom undone.
    void newOrganRelease(int id, HintPath again);
    void bottlePickUp(Bottle& bottle);
    void cottonPickUp(Cotton& cotton, engine::Sprite* stain);
    void bottleRelease(Bottle& bottle);
    void cottonRelease(Cotton& cotton);
    void startLiquid(Bottle& bottle, const char* sound);
    void stopLiquid(Bottle& bottle);

    // --- shared pieces
    void pulse(engine::Node* node, float first, float second = 1);
    // A pick-up's common start: the pulse, the shadow (if any) away, the hint away.
    void pickUpPulse(engine::Node* tool, engine::Node* shadow);
    void removeArrow(engine::Node* parent, int tag);
    void removeAllArrows(engine::Node* parent);
    void burst(engine::Vec2 point, float delay);
    void hintLayerZ(int z);
    void oneWay(float delay, engine::Vec2 from, engine::Vec2 to, int repeats = kHintRepeats);
    void playEffect(const char* file);

    // --- action helpers beyond the base's
    static engine::JumpTo* jumpTo(double s, engine::Vec2 p, float height) {
        return engine::JumpTo::create(s, p, height, 1);
    }
    static engine::Show* show() { return engine::Show::create(); }
    static engine::Hide* hide() { return engine::Hide::create(); }
    static engine::CallFunc* callBack(std::function<void()> fn) {
        return engine::CallFunc::create(std::move(fn));
    }
    engine::CallFunc* callTouchOn();
    engine::CallFunc* callChangePanelTool();

    static constexpr int kHintUnderPanelZ = 1;  // under the panel, while a bottle or blade is held
    static constexpr engine::Vec2 kFirstHintFrom{450, 112};
    static constexpr engine::Vec2 kFirstHintTo{568, 674};
    static constexpr const char* kTap = "tap button.mp3";

    const ChestConfig& config;
    std::vector<engine::Vec2> pieceHomes;
    std::vector<Parking> pieceParking;

  private:
    void buildScene();
    void startRedAlarm();
    void startOpeningZoom();
    void closeOverlay(int kind);
    void startIncision();
    void countCut();
};
