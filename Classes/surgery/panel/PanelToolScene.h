// The panel-tool surgery frame of levels 1, 3, 4, 6, 7 and 9: one tool at a time rises on the
// plate, the player drags it onto the body, an invisible tip (`layerDummy`) follows its working
// end, and a step acts when the tip meets the step's invisible `toolTarget` or a piece still to be
// done. A level is its tables (FrameConfig, ToolSpec, DesignKind) plus the hooks where it differs.
//
// A level: a FrameConfig naming its tool table; a build (init) that calls the build steps below
// in the level's own order (beginBuild, createRedAlarm, createProgressBar, fillHintTargets,
// createBodyLayer, createGuideArrows, its body art with createTipAndTarget, createPanelLayer,
// CreatePanel, setPanelTool(1), CreateSubPanel, setSubPanelTexture, finishBuild); and overrides
// of the hooks (onPick, onMove, onRelease, onComplete, onOffer, redirectOffer, ...) for its
// steps. The head levels (3, 9, on HeadSurgeryScene) take the Layer setting policy, the late
// sub-panel close and movesHideHints false, and pose their own arrows in resetArrowsOnPick; their
// per-tool drag extras go in onToolDragged, their own ways home in sendHome, tool 0's rise in
// raiseTool, the hair cut in preDrag. scene() and create() come from SurgeryScene's sceneOf /
// createOf (see SurgeryScene.h).
//
// A tool's row says what the tool is (an Instrument, most from the shared catalogue) and where it
// works in the level; its pick columns say what every pick of it does (its prompt, the click, the
// arrow on the target, the zoom), so that onPick keeps only a level's extras. The prompts are one
// table in the FrameConfig, played once each through prompt(n).
//
// Rules kept here:
// - A tool's opacity is its state (OpacityState.h): parked, pickable (armed), placed or used. A
//   pick needs exactly pickable; setPanelTool sends away only the parked tools.
// - Touch lock (SurgeryScene's): a pick sets touchLock; the first release after it sets
//   touchHold and re-arms 0.6 s later. A release while touchHold is set changes nothing and
//   sends no tool home.
// - One touch picks at most one tool: tools are tried in number order, the first pickable one
//   under the finger wins.
// - While bodyLayer runs an action (a zoom), drags move the tool and the tip but test nothing.
//   The tip sits 25 further right and up while bodyLayer is zoomed.
// - `toolInHand` holds the in-hand code of the held tool (0: none); `toolNo` is a tool number
//   and 0 is a real tool in a level that has one (level 9's trimmer, held as 25).
// - The services, prompts, the paced effect, the red alarm, the zoom and the back key are
//   SurgeryScene's; the design sub-panel is DesignSubPanel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "surgery/OpacityState.h"
#include "surgery/SurgeryScene.h"
#include "surgery/panel/DesignSubPanel.h"
#include "surgery/panel/Instrument.h"

class PanelToolScene : public SurgeryScene {
    // The tests read and set up the frame's state through it (tests/game/PanelToolProbe.h).
    friend struct PanelToolProbe;

  public:
    // An offset that depends on the tool picture's size (w, h), already times the design scale.
    using SizeOffset = engine::Vec2 (*)(float w, float h);
    using DesignKind = DesignSubPanel::DesignKind;

    // Where setPanelTool puts `toolTarget` for an offer.
    enum class TargetAt { Point, Unchanged, Custom };

    // Whether a pick clicks, and whether before or after the tool's prompt.
    enum class Click { None, AfterPrompt, BeforePrompt };
    // Where a pick puts the level's target arrow (FrameConfig::targetArrow).
    enum class PickArrow { None, OnTarget };
    static constexpr int kEveryPick = -1;

    // One row per tool number; the end value's row (FrameConfig::end) has no instrument.
    struct ToolSpec {
        // What the tool is; null: the row is not a panel tool.
        const Instrument* instrument = nullptr;
        engine::Vec2 capHome{};           // where the instrument's cap waits on the plate
        SizeOffset dragOffset = nullptr;  // the tool stands at finger + this; null: (0, 0)
        SizeOffset tipOffset = nullptr;   // the working tip is at finger + this; null: (0, 0)
        unsigned followStates = 1u;       // bit s set: the tool follows the finger in toolState s
        std::optional<engine::Vec2> stand{};  // where the tool stands on the plate; none: panelHome
        std::optional<engine::Vec2> hintTarget{};
        float targetScale = 1;
        float targetScaleY = 0;  // 0: as targetScale
        TargetAt targetAt = TargetAt::Point;
        engine::Vec2 targetPosition{};
        std::optional<engine::Vec2> burst{};  // ToolComplete's burst; none: the screen centre
        engine::Vec2 scale{1, 1};             // times the design scale (-1 in x: mirrored)
        float emitterDrop = 25;               // the pour emitter's place below the tool's top
        std::optional<float> tipScale{};      // layerDummy's scale while held; it then stays
        // What the frame's pick does, before the level's onPick, while toolState is pickState
        // (kEveryPick: at every pick): the prompt (0: none) and the click in their order, the
        // target arrow, the zoom in.
        int pickPrompt = 0;
        Click pickClick = Click::None;
        PickArrow pickArrow = PickArrow::None;
        bool pickZooms = false;
        int pickState = 0;
    };
    // The row, whose every pick says `prompt`, clicks, shows the arrow on the target (and zooms
    // in).
    static constexpr ToolSpec speaks(ToolSpec row, int prompt, bool zooms) {
        row.pickPrompt = prompt;
        row.pickClick = Click::AfterPrompt;
        row.pickArrow = PickArrow::OnTarget;
        row.pickZooms = zooms;
        row.pickState = kEveryPick;
        return row;
    }

    // The guide arrows of a level.
    struct ArrowStyle {
        int count = 10;
        const char* picture = "Arow.png";
        bool onPanel = false;  // in panelLayer (levels 3, 9) instead of bodyLayer
        int z = 1000000;
        engine::Vec2 anchor{0, 0.5f};
        float rotation = -90;
    };

    // Menu: the setting panel's buttons hide on a pick and show on a release (levels 1, 4, 6,
    // 7); Layer: the whole panel layer hides on every drag move (levels 3, 9).
    enum class SettingPolicy { Menu, Layer };

    struct FrameConfig {
        std::span<const ToolSpec> tools{};  // indexed by tool number, up to lastTool
        ToolSpec end{};                     // the end value's target
        std::span<const DesignKind> designKinds{};
        int firstTool = 1;
        int lastTool = 0;
        int endTool = 0;
        int panelLayerZ = 10;
        int settingPanelZ = 100001;
        ArrowStyle arrows{};
        double plateSoundDelay = 0.7;
        double completeDelay = 1;
        int releaseHintRepeats = 100000;
        bool subPanelCloseBeforeLock = true;
        SettingPolicy settingPolicy = SettingPolicy::Menu;
        bool settingPanelInBuild = false;  // set up and hidden by the build; startVocal shows it
        bool showPanelOnOffer = true;      // setPanelTool shows the setting panel unless t is 1
        bool logsStoryWait = false;        // "ABC : yes" every waiting frame, "ABC : yes yes"
        bool countsReleases = true;        // "[%d] ccp(...)" rather than "ccp(...)"
        bool parksDesignsBesideFirstSlot = true;  // first slot + 1000 in x, else (1000, 0)
        bool hidesHintBeforeHints = false;        // HideHint before the offer's and release's hint
        bool movesHideHints = true;               // a drag move hides the hint and the round hint
        const char* openingPrompt = "";
        const char* screenName = "";
        std::span<const char* const> prompts{};  // by number; null: no such prompt
        int targetArrow = 0;                     // the guide arrow that a pick puts on the target
    };

    // A tool offer after the level's redirects: which tool rises, and whether the plate dips.
    struct Offer {
        int tool;
        bool plateDip = true;
    };

    static constexpr uint8_t kParked = opacity_state::kParked;
    static constexpr uint8_t kPlaced = opacity_state::kPlaced;
    static constexpr uint8_t kPickable = opacity_state::kArmed;
    static constexpr int kDone = 100;

    ~PanelToolScene() override;

    // The touch handlers of the frame; a cancelled touch set does nothing.
    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;

    // --- the frame's operations
    void startVocal(float dt);
    void CreatePanel();
    void CreateSubPanel();
    void setSubPanelTexture(int kind);
    void setPanelTool(engine::Node* node, intptr_t data);
    void touchBeganAction();
    void touchMoveAction();
    // A release's tidy-up of tool toolNo; a timer call-back too (the levels that delay it).
    void touchEndAction(float dt = 0);
    void movePanelTools(engine::Vec2 inPanel);
    void moveLayerDummy(engine::Vec2 inBody);
    void ToolComplete(float dt = 0);
    void toolPutSFX();
    void startParticles();
    void stopParticles();
    // Opens the design sub-panel (the placing of a tool with designs).
    void openSubPanel();
    // The sub-panel's OK and the tap above the strip: the tool is ready, the strip slides out.
    void closeSubPanel();
    // The level-complete burst after burstDelay and the open setting panel; the closing prompt
    // and the hint's end are the level's.
    void levelComplete(float burstDelay);

    // --- geometry helpers
    bool isTool(int t) const;
    const ToolSpec& spec(int t) const;
    // What tool t is (an empty Instrument for a number that is no tool).
    const Instrument& instrument(int t) const;
    // The tool picture's size times the design scale.
    engine::Size toolSize(int t) const;
    // Where tool t stands on the plate.
    engine::Vec2 standOf(int t) const;
    // A point of bodyLayer carried into panelLayer's space.
    engine::Vec2 bodyToPanel(engine::Vec2 inBody) const;
    // True when the tip's box meets the node's box (both in bodyLayer).
    bool tipMeets(const engine::Node* node) const;

    std::string getDescription() const override { return "PanelToolScene"; }

  protected:
    explicit PanelToolScene(const FrameConfig& frameConfig);

    // --- state (the frame's members; per-tool vectors are indexed by tool number)
    const FrameConfig& config;
    engine::Layer* panelLayer = nullptr;
    engine::Sprite* panelPlate = nullptr;
    std::vector<engine::Sprite*> panelTools;
    std::vector<engine::Sprite*> toolShadows;
    std::vector<engine::Sprite*> toolCaps;
    std::vector<engine::Sprite*> toolOverlays;  // the cottons' liquid
    std::vector<engine::Vec2> capHomes;
    engine::Vec2 panelHome;
    std::vector<engine::Vec2> hintTargets;
    int toolInHand = 0;
    int toolNo = 0;
    std::vector<int> toolState;
    engine::Sprite* layerDummy = nullptr;
    engine::Sprite* toolTarget = nullptr;
    std::vector<engine::Sprite*> guideArrows;
    std::vector<engine::ParticleSystem*> pourEmitters;
    DesignSubPanel* subPanelLayer = nullptr;
    int stepCounter = 0;
    engine::Vec2 touchPoint;
    engine::Vec2 bodyTouch;
    engine::Vec2 panelTouch;
    int releaseCount = 0;

    // --- build steps, called by the level's build in its own order
    // Layer set-up, the bridge call, input off, the setting panel, startVocal, hint, particles.
    bool beginBuild();
    void createGuideArrows();
    // One more guide arrow of the level's style, parked and bobbing, in `parent` at z.
    engine::Sprite* addGuideArrow(engine::Node* parent, int z);
    // layerDummy and toolTarget in bodyLayer, at z 1000, at the screen centre, hidden.
    void createTipAndTarget(float targetScale);
    void createPanelLayer();
    void fillHintTargets();
    // The build's end: the release count from 0, the screen name sent.
    bool finishBuild();

    // --- hooks: what a level really does differently
    // The level's redirects of an offer; may run its own set-up in place of the plate's dip.
    virtual Offer redirectOffer(int t) { return {t}; }
    // What setPanelTool does for the offer beyond the shared part (and the end value).
    virtual void onOffer(int t) { (void)t; }
    // A target whose place comes from a level's sprite.
    virtual engine::Vec2 customTargetPosition(int t) { return spec(t).targetPosition; }
    // Taps on the body, before the tools are tried (level 1's wound and baby).
    virtual void bodyTapBeforeTools() {}
    // Taps on the body after the tools (level 3's brain), before a late sub-panel close.
    virtual void bodyTapAfterTools() {}
    // A pick's own part (prompt, click, arrows, zoom, tap steps).
    virtual void onPick(int t) { (void)t; }
    // A drag move before the tools (level 1's baby, level 9's hair cut); true when it took the
    // move, which then goes no further.
    virtual bool preDrag() { return false; }
    // The step tests of a drag move while bodyLayer is idle.
    virtual void onMove(int t) { (void)t; }
    // A release in the lock's first release, before the re-arm (level 1's baby).
    virtual void onLockedRelease() {}
    // The arrows on a pick: by default each at the design scale, shown, turned as the style
    // says and bobbing; the head levels keep each arrow's scale.
    virtual void resetArrowsOnPick(int t);
    // Every move of a held tool, after it followed the finger or not (mirroring, clamps).
    virtual void onToolDragged(int t) { (void)t; }
    // A released tool's way back to the plate, its actions already stopped: by default to its
    // stand with the put sound.
    virtual void sendHome(int t);
    // Tool t rises to its stand and becomes pickable 3 s later.
    virtual void raiseTool(int t);
    // A release's own tidy-up of tool t.
    virtual void onRelease(int t) { (void)t; }
    // A completion's own ending (zoom-outs, refills).
    virtual void onComplete(int t) { (void)t; }
    // The tool's way home at a completion; the default ends in setPanelTool(nextOffer(t)).
    virtual void runCompletionSequence(int t);
    virtual int nextOffer(int t) { return t + 1; }
    virtual engine::Vec2 burstPoint(int t);
    // A design tapped on the sub-panel of kind (1-based) dresses the tool on the body.
    virtual void onDesign(int kind, int design) {
        (void)kind;
        (void)design;
    }
    // The sub-panel closes: the tool is made ready for its step.
    virtual void onSubPanelClose(int kind) { (void)kind; }
    // In-hand code and tool number (level 9 holds its tool 0 as 25).
    virtual int codeOfTool(int t) const { return t; }
    virtual int toolOfCode(int code) const { return code; }

    // --- step helpers, so that a level's step says only what is its own
    // Prompt n of the level's table, once in the scene; a number not in the table is logged and
    // nothing plays.
    void prompt(int n);
    // Tool t is let go: its step goes on without the finger (toolNo t, nothing in hand).
    void letGo(int t);
    // Tool t's step is done: let go and ToolComplete; `lock` then replaces the completion's lock.
    void stepDone(int t);
    void stepDone(int t, float lock);
    // Tool t set on toolTarget (plus `nudge` in panelLayer), the arrow parked, the touch held 1 s.
    void placeOnTarget(int t, engine::Vec2 nudge = {});
    // A design tapped on the injection's sub-panel (kind 1) dresses tool `injection`, one on the
    // cutter's (kind 2) every tool of `cutters`; false for the other kinds.
    bool dressWithDesign(int kind, int design, int injection, std::initializer_list<int> cutters);
    // The injection t, placed, tapped once its design is chosen: the red alarm stops, the shot's
    // sound and used picture, its step done.
    void giveInjection(int t);
    // The sub-panel closed on tool t's design: it waits on the body (state 1), pickable.
    void readyWithDesign(int t);
    // The endless hint from above right (60 right, `above` up) down onto the waiting tool t.
    void hintOntoTool(int t, float above = 60);
    // How a guide arrow points at a piece still to do: its scale (times the design scale), its
    // turn, and its bob (there and back, 0.3 s each way).
    struct ArrowPose {
        float scale;
        float turn;
        engine::Vec2 bob;
    };
    // Guide arrow i, its old actions stopped, at `at` and posed so.
    void pointArrow(int i, engine::Vec2 at, const ArrowPose& pose);
    // Guide arrow i on each stitch point i not yet stitched (opacity under 255): half size,
    // turned to -110 and bobbing along it.
    void pointArrowsAtStitches(std::span<engine::Sprite* const> points);
    // A stitch made at `point` by needle t, guide arrow `arrow` parked: the progress bar gains
    // `percent` in 0.1 s, the stitch sound, the needle's wiggle, the point pops up at once (it
    // counts as stitched) and a small blood fountain starts there at z.
    void makeStitch(int t, int arrow, engine::Sprite* point, float percent, int fountainZ);
    // The progress bar shows full, its running fill stopped, and its frame rises away.
    void progressBarLeavesFull();
    // A bar's running fill stopped; it fills to 100 in 0.1 s from where it stands.
    void fillUp(engine::ProgressTimer* bar);
    // Tool t left in the wound unseen at `tapZone` (design units): its box is where its taps are
    // taken; the arrow parked.
    void keepAsTapZone(int t, engine::Vec2 tapZone);
    // The taps begin: nothing in hand, the touch held 1 s, the hint blinking at `hintAt` (design
    // units), the progress bar coming in empty.
    void beginTaps(engine::Vec2 hintAt);
    // How a bottle pours on the body: where it stands tipped (design units), how far it rises
    // while pouring, when its sound starts, when the puddle shows and what part of the mean scale
    // it grows to.
    struct Pour {
        engine::Vec2 bottleAt;
        float rise = 80;
        double soundDelay = 0.7;
        double puddleDelay = 0.7;
        float grows = 0.7f;
    };
    // Bottle t tips over with its emitters running and turns back; the puddle shows and grows to
    // its part of the mean scale in 2.5 s, which completes the tool. t is let go, the touch held
    // 4 s.
    void pourBottle(int t, engine::Sprite* puddle, const Pour& pour);
    // One stroke of cotton t over a puddle: the rub sound, 2 of opacity from puddle to soak.
    void soakStroke(int t, engine::Sprite* puddle);
    // One rub of cotton t over a puddle that still shows: a stroke, the puddle soaked up once it
    // is faint enough, and its spread.
    void rubPuddle(int t, engine::Sprite* puddle);
    // True when the tip's box meets the square of `side` design units centred on the node.
    bool tipNear(const engine::Node* node, float side) const;
    // Mark `mark` drawn by the marker, guide arrow `arrow` parked: the pen's sound, and it grows
    // from the scale `from` to full size. It counts as drawn at once.
    void drawMark(int arrow, engine::Sprite* mark, engine::Vec2 from);
    // The marker's move over dashed lines: each undrawn line the tip meets is drawn (drawMark,
    // its arrow the line's index); true once every line is drawn.
    bool drawMarkerLines(std::span<engine::Sprite* const> lines, engine::Vec2 from);
    // True when every one of the marks is drawn.
    static bool allDrawn(std::span<engine::Sprite* const> marks);
    // A rubbed puddle grows toward its full size, 0.05 a half second.
    void spreadWhileRubbed(engine::Sprite* puddle);
    // The puddle soaked up: the cotton full, the puddle hidden at full size, t's step done.
    void soakedUp(int t, engine::Sprite* puddle);
    // Tool t set on the target with its left edge there (plus `xShift`), placed, and the design
    // sub-panel opens for it.
    void placeForDesign(int t, float xShift = 0);
    // The same once the tool's tip meets the target.
    void dropOnSubPanelTarget(int t);
    // The plate sinks away (0.5 s delay, 0.5 s down), its sound after `soundDelay` if given.
    void sendPlateAway(std::optional<double> soundDelay);
    // The plate comes up from below the screen to its rest in 0.5 s.
    void plateBackUp();

    // --- shared pieces of the algorithms
    void showSettings();
    void hideSettings();
    void dipPlate();
    void sendAwayParkedTools();
    void startPickHint(int t);
    void placeToolTarget(int t);
    void pickTool(int t);
    void throwCap(int t);
    void returnCap(int t, double delay);
    void parkArrow(int i);
    void bobArrow(engine::Sprite* arrow);
    // A particle system that runs out and removes itself (fountains).
    engine::ParticleSystem* addRunOutParticles(const char* file, engine::Node* parent,
                                               engine::Vec2 position, float scale, int z);
    engine::CallFuncND* callSetPanelTool(int t);
    engine::CallFunc* callToolComplete();
    // The plate's place below the screen and at rest, in scene units.
    engine::Vec2 plateBelow() const;
    engine::Vec2 plateRest() const;

    // --- the frame's geometry, in design units
    static constexpr int kHintZ = 100000;
    static constexpr int kParticlesZ = 100000;
    static constexpr int kSubPanelZ = 100;
    static constexpr int kToolZ = 1;
    static constexpr int kHeldToolZ = 5;
    static constexpr int kCapZ = 2;
    static constexpr int kTipZ = 1000;
    static constexpr int kBottleFrontZ = 5;
    static constexpr int kOverlayZ = 1;
    static constexpr int kShadowZ = -1;
    static constexpr float kBelowScreen = -600;  // the plate's and parked tools' height
    static constexpr float kPlateRestY = 90;
    static constexpr float kPanelHomeY = 60;
    static constexpr float kParkedFar = 10000;
    static constexpr float kCapSinks = 540;
    static constexpr float kTipZoomShift = 25;
    static constexpr double kPlateSeconds = 0.5;
    static constexpr double kStartInputDelay = 3;
    static constexpr double kReleaseRearm = 0.6;
    static constexpr double kOfferLock = 2.5;
    static constexpr double kCompleteLock = 2.5;
    static constexpr double kSubPanelCloseLock = 1;
    static constexpr double kHomeSeconds = 0.5;
    static constexpr double kShadowBackAfterRelease = 0.49;
    static constexpr double kShadowBackAfterComplete = 1.49;
    static constexpr double kHintAfterRelease = 0.49;
    static constexpr double kPickHintDelay = 1.99;
    static constexpr float kPickHintStartX = 401.02f;  // the pick hint starts on the plate
    static constexpr float kPickHintStartY = 96.61f;
    static constexpr const char* kPlateSound = "panel Entry & Exit.mp3";

  private:
    // The frame's part of a pick of tool t: its ToolSpec's pick columns.
    void runPickColumns(int t);
    void convertTouch(const engine::TouchSet& touches);
    void followFinger(int t, engine::Vec2 inPanel);
    void trySubPanelCloseByTap();
    void pickFirstTool();
};
