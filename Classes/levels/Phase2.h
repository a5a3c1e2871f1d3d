// Level 2, the knee and bone operation. Not on the panel-tool frame: its own step machine over
// `currentTool` (0 to 17) raises one tool at a time on the plate (Plat_In), lowers it when the
// step is done (Plat_Out), offers three tools in several designs in sliding lists, and starts on
// its own timers without waiting for the story.
//
// Rules kept here:
// - Steps: 0 injection, 1 gel, 2 cotton, 3 marker, 4 knife, 5 tongs, 6 rotator, 7 plucker and the
//   loose piece, 8 meter, 9 saw, 10 upper belt and the sander, 11 never offered, 12 lower belt,
//   13 closing the knee, 14 needle, 15 cream, 16 cotton; 17 ends the scene.
// - No timed touch lock: the gates are the state words. A touch begins with eleven tests of
//   which at most one acts, then the first of six more that matches.
// - Plat_Out never advances twice for one step: it and every other call-back of the scene are
//   one-shot timers, and a pending one keeps its first time. At step 10 it does not advance; the
//   sander's last pass moves on to 11, whose Plat_Out gives 12.
// - A tool picked again after its step (10, 12, 13, 14 leave it pickable) and still held when
//   the plate goes down is sent home, so it is never dragged as the next step's tool.
// - The cotton fills its puddle in fifty rubs from half size; the move after that ends the step.
// - A second finger pressed on the held sander starts the first pass from the bone's point, as
//   reaching it does: the passes run 1, 2, 3 and each ends where the next tap finds the sander.
// - Box tests compare boxes in their parents' spaces as they stand, without converting between
//   bodyLayer and the scene, also while bodyLayer is zoomed.
// - Each step's prompt plays once and cuts the running prompt and praise; a praise is skipped
//   while a prompt or praise of the last 3 s is busy and cuts nothing. A paced effect sounds at
//   most once per its seconds (a delay on the background sprite is its clock).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "surgery/SurgeryScene.h"

class HintAnimation;

// On the surgery-scene base for its services only (setting panel, hint layer, particles, the
// screen name, the bridge call, the way back, the factory); its prompts, praise, paced effect,
// red alarm and zoom timings are its own.
class Phase2 : public SurgeryScene {
  public:
    static constexpr int kSteps = 18;  // 0..17, 17 ends the scene
    static constexpr int kPromptSteps = 17;
    static constexpr int kMarks = 7;
    static constexpr int kStitches = 15;
    static constexpr int kKneeLayers = 8;
    static constexpr int kDropPoints = 10;

    enum Step {
        kInjection = 0,
        kGel = 1,
        kCotton = 2,
        kMarker = 3,
        kKnife = 4,
        kTongs = 5,
        kRotator = 6,
        kPlucker = 7,
        kMeter = 8,
        kSaw = 9,
        kUpperBelt = 10,
        kSkipped = 11,
        kLowerBelt = 12,
        kKneeClose = 13,
        kNeedle = 14,
        kCream = 15,
        kCreamCotton = 16,
        kEnd = 17,
    };

    // One design list: a strip that slides in from the right with two pages of designs.
    struct DesignList {
        int step = 0;  // the step whose placed tool the list re-skins
        int tagBase = 0;
        int count = 0;
        engine::Vec2 itemScale{1, 1};
        engine::Layer* layer = nullptr;
        engine::Sprite* background = nullptr;
        std::array<engine::MenuItemImage*, 10> items{};
        engine::Menu* itemMenu = nullptr;
        engine::MenuItemImage* next = nullptr;
        engine::MenuItemImage* previous = nullptr;
        engine::MenuItemImage* ok = nullptr;
        engine::Menu* buttonMenu = nullptr;
    };

    static constexpr int kNextTag = 2001;
    static constexpr int kPreviousTag = 2002;
    static constexpr int kOkTag = 2003;

    // A new scene holding one new, built Phase2.
    static engine::Scene* scene() { return sceneOf<Phase2>(); }
    // Null when the build fails.
    static Phase2* create() { return createOf<Phase2>(); }
    ~Phase2() override;
    bool init() override;
    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;
    std::string getDescription() const override { return "Phase2"; }

    // --- start and the step cycle (TouchEnable and KeyPadEnable are the base's)
    void Start_VOcal(float dt = 0);
    void Start_Ambulance(float dt = 0);
    void Start_View(float dt = 0);
    void View_Zoom_In();
    void View_Zoom_Out(float dt = 0);
    void Plat_In(float dt = 0);
    void Plat_Out(float dt = 0);
    void Complete_View(float dt = 0);

    // --- hints, prompts and sounds
    void Show_Hint_Pick(int step);
    void Show_Hint_dest(int step);
    void Show_Cutter_Hint(float dt = 0);
    void Hide_All_Hint();
    void PLay_Vocal(int step);
    void Appriciation();
    void Reset_Vocal(float dt = 0);
    void PlaySfxContinous(const char* file, float seconds);
    void Tap_Sound();

    // --- step actions
    void Top_Bone_In(float dt = 0);
    void Top_Bone_Out(float dt = 0);
    void Down_Bone_In(float dt = 0);
    void Down_Bone_Out(float dt = 0);
    void stop_liquid(float dt = 0);
    void Sander_Task_Inc();
    void Change_Saw_Position();
    void Saw_Action_Finish();

    // --- the design lists
    void Show_Inj_In();
    void Show_Cutter_In();
    void Show_Plucker_In();
    void Hide_Inj_Out();
    void Hide_Cutter_Out();
    void Hide_Plucker_Out();
    void Inj_Scroll_Action(engine::Ref* item);
    void Cutter_Scroll_Action(engine::Ref* item);
    void Plucker_Scroll_Action(engine::Ref* item);
    void Inj_Scroll_NextPrev_Action(engine::Ref* button);
    void Cutter_Scroll_NextPrev_Action(engine::Ref* button);
    void Plucker_Scroll_NextPrev_Action(engine::Ref* button);
    void Scroll_Item_Touch_On(float dt = 0);
    void Scroll_Cutter_Item_Touch_On(float dt = 0);
    void Scroll_Plucker_Item_Touch_On(float dt = 0);

    // --- one accessor per array numbered from 1 or by step; null (or false) out of range
    engine::Sprite* panelTool(int step) const;
    engine::Sprite* movingTool(int step) const;
    engine::Sprite* kneeLayer(int n) const;  // knee layers 1 to 8
    bool isStepDone(int step) const;
    void setStepDone(int step);
    // Where a tool goes home: its panel tool's place.
    engine::Vec2 homeOf(int step) const;

  protected:
    friend class SurgeryScene;  // the factory calls the constructor
    friend struct Phase2Probe;  // the tests' window on the state below
    Phase2();
    float zoomStep() const override { return kZoomStep; }

    // --- state (members in the scene's order; the setting panel, bodyLayer, redAlarm, the
    // progress bar, the particles and the prompts played are the base's)
    engine::Vec2 touchPoint;
    int selectedInjection = 0;
    int selectedCutter = 0;
    int selectedPlucker = 0;
    int currentTool = 0;
    int cutterState = 0;
    int clawTaps = 0;
    int pluckerState = 0;
    uint8_t isToolHeld = 0;
    uint8_t isCutterListOpen = 0;
    uint8_t rotatorReady = 0;
    uint8_t isPluckerListOpen = 0;
    uint8_t meterReady = 0;
    std::array<engine::Vec2, kDropPoints> dropPoints{};
    int kneeCloseState = 0;
    int kneeCloseCount = 0;
    engine::Sprite* background = nullptr;
    HintAnimation* pickHint = nullptr;  // the base's hint layer
    HintAnimation* destHint = nullptr;
    std::array<HintAnimation*, kMarks> markHints{};
    std::array<HintAnimation*, kStitches> stitchHints{};
    engine::Sprite* toolPlate = nullptr;
    std::array<uint8_t, kSteps> stepDone{};
    std::array<engine::Sprite*, kSteps> panelTools{};
    std::array<engine::Sprite*, kSteps> movingTools{};
    engine::Sprite* clawCentre = nullptr;
    engine::Sprite* clawRight = nullptr;
    engine::Sprite* clawLeft = nullptr;
    engine::Sprite* sander = nullptr;
    engine::Sprite* bottleCap = nullptr;
    engine::Sprite* blurOverlay = nullptr;
    engine::Sprite* pluckerArm = nullptr;
    engine::Sprite* gelPuddle = nullptr;
    engine::Sprite* creamPuddle = nullptr;
    engine::ParticleSystem* gelStream = nullptr;
    engine::ParticleSystem* creamStream = nullptr;
    std::array<engine::Sprite*, kMarks> markerLines{};
    std::array<engine::Vec2, kMarks> markPoints{};
    engine::ProgressTimer* cutReveal = nullptr;
    engine::Sprite* kneeWound = nullptr;
    std::array<engine::Sprite*, kKneeLayers> kneeLayers{};
    engine::Sprite* loosePiece = nullptr;  // retained: it moves from the scene to the plucker
    std::array<engine::Sprite*, kStitches> stitchPoints{};
    uint8_t injectionReady = 0;
    uint8_t isInjectionListOpen = 0;
    DesignList injectionList;
    DesignList cutterList;
    DesignList pluckerList;
    uint8_t sawReady = 0;
    engine::Layer* upperBoneView = nullptr;
    engine::Sprite* upperBone = nullptr;
    engine::Sprite* firstCutPiece = nullptr;
    engine::Sprite* secondCutPiece = nullptr;
    engine::Sprite* upperBelt = nullptr;
    engine::ParticleSystem* sawSparks = nullptr;
    engine::ParticleSystem* sanderSparks = nullptr;
    int sanderState = 0;
    uint8_t isSanderHeld = 0;
    engine::Layer* lowerBoneView = nullptr;
    engine::Sprite* lowerBone = nullptr;
    engine::Sprite* lowerBelt = nullptr;
    unsigned promptEffectId = 0;
    unsigned praiseEffectId = 0;
    int isVoiceBusy = 0;
    engine::ParticleSystem* commonParticle = nullptr;

  private:
    // --- builders
    void Create_Plat();
    void Create_Injection_Scroll();
    void Create_Cutter_Scroll();
    void Create_Plucker_Scroll();
    void buildList(DesignList& list, const char* itemPicture, float itemY,
                   void (Phase2::*onItem)(engine::Ref*), void (Phase2::*onButton)(engine::Ref*));
    void Create_Tools_Panel();
    void Create_Tools_Move();
    void Create_Injury();
    void Create_Top_Bone();
    void Create_Down_Bone();
    bool createServices();

    // --- touch began: the tests and what they do
    void convertTouch(const engine::TouchSet& touches);
    bool runExclusiveTests();
    void runFirstMatchingTest();
    bool holds(const engine::Node* node) const;
    void pick();
    void inject();
    void takeKnife();
    void openClaw();
    void moveRotatorAside();
    void takeLoosePiece();
    void measure();
    void secondSawCut();
    void grabSander();
    void grindPass(int state);
    void startKneeClose();
    void closeClaw();

    // --- touch moved: the drags
    void dragHeldTool();
    void dropIfOn(int step, engine::Vec2 target, bool design = true);
    void onDrop(int step);
    void dropInjection();
    void dropBottle(int step);
    bool isFull(const engine::Sprite* puddle) const;
    void rub(engine::Sprite* puddle, const char* soakedPicture);
    void finishRub(engine::Sprite* puddle, const char* soakedPicture);
    void drawMarks();
    void cutMarks();
    void finishCut();
    void dropTongs();
    void dropRotator();
    void dropPlucker();
    void carryLoosePiece();
    void dropMeter();
    void dropSaw();
    void putBelt(int step, engine::Sprite* onBody, float burstY);
    void dropUpperBelt();
    void dragSander();
    void startFirstPass();
    void dropLowerBelt();
    void sew();

    // --- touch ended
    void sendToolHome();
    void letGoKnife();
    void letGoPlucker();
    void letGoSander();

    // --- the lists
    void showList(DesignList& list, uint8_t& openFlag);
    void hideList(DesignList& list, uint8_t& openFlag);
    int chooseDesign(DesignList& list, engine::Ref* item);
    bool turnPage(DesignList& list, engine::Ref* button, void (Phase2::*itemsOn)(float));
    void bounceOk(DesignList& list);
    void closeInjectionList();
    void closeCutterList();
    void closePluckerList();
    void platOutNow() { Plat_Out(); }

    // --- shared pieces
    void burst(engine::Vec2 at, float delay);
    void goHome(engine::Sprite* tool, int step, bool eased, double after = 0);
    void parkNode(engine::Node* node);
    void showSettings();
    void hideSettings();
    void startGrinding(engine::Vec2 const (&moves)[5], bool looped);

    // --- action helpers beyond the base's
    static engine::Show* show() { return engine::Show::create(); }
    static engine::Hide* hide() { return engine::Hide::create(); }
    static engine::FadeIn* fadeIn(double s) { return engine::FadeIn::create(s); }
    static engine::FadeOut* fadeOut(double s) { return engine::FadeOut::create(s); }
    engine::MoveTo* park() const;

    // bodyLayer zooms from 1 to 1.3 (the tools of steps 0, 2 and 16) and back.
    static constexpr float kZoomStep = 0.3f;
};
