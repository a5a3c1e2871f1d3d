// What the two head operations share (level 3's brain operation, level 9's head operation with
// the hair cut): the outline of the opening with its marker arrows, the stitches along it, the
// plate stage's marks and holes, the drill's three paths, and the small moves their steps are
// made of, the cut's and the drill's taps and the instruments only the head operations have. Free
// functions and tables over the levels' own sprites; what the two levels share as a class (their
// pieces, moves, releases and plate stage) is HeadSurgeryScene.
//
// The values that differ between the two levels stay in each level's tables: level 9's cut (tap
// 3 has a third leg, tap 4's line waits), the pool's place and delay, the drill's end, plate
// marks 12-15 and 28-29, the bolts' prompt, the screw machine's tip, the last skin's scale, the
// needle's arrows, prompt and stand.
//
// Rules kept here:
// - Positions are design units; a function that places takes the design scale (x, y).
// - A plate hole's opacity is its state (OpacityState.h): armed empty, placed bolted, armed
//   again once screwed.
// - A marker line or a stitch point counts as done the moment it is drawn (armed, written
//   at once, so the move that draws the last one also finds the step done); it unfolds after.
// - A rub takes 5 opacity from the pool and gives 5 to the cotton: 48 rubs from a full pool.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "surgery/panel/Instrument.h"

class DesignSubPanel;

namespace head_steps {

constexpr int kOutlineLines = 15;
constexpr int kStitches = 45;
constexpr int kPlateMarkCount = 31;
constexpr int kHoles = 6;
constexpr int kDrillPathCount = 3;
constexpr int kCutLines = 4;
// What one stitch adds to the progress bar.
constexpr float kStitchPercent = 2;

// The marker lines, a closed loop around the top of the head, in drawing order.
extern const engine::Vec2 kOutline[kOutlineLines];
// The stitch points along the same loop, clockwise from the left top.
extern const engine::Vec2 kStitchPoints[kStitches];
// The plate stage's marks along the outline (level 3's places), turned to follow it.
struct Mark {
    engine::Vec2 at;
    float rotation;
};
extern const Mark kPlateMarks[kPlateMarkCount];
extern const engine::Vec2 kHolePoints[kHoles];
// The drill's three moves, one cardinal spline each (tension 0, 0.5 s).
extern const std::vector<engine::Vec2> kDrillPaths[kDrillPathCount];
// A cut or drill line, drawn as a bar from `midpoint` along `rate`.
struct Bar {
    engine::Vec2 at, midpoint, rate;
};
// The four cut lines around the loop, and the three drill lines over the skull.
extern const Bar kCutLineBars[kCutLines];
extern const Bar kDrillLineBars[kDrillPathCount];

// Arrows first..last (inclusive) turned to `rotation`, bobbing by `bob` and back, `offset` from
// the piece they show.
struct ArrowGroup {
    int first, last;
    float rotation;
    engine::Vec2 bob;
    engine::Vec2 offset;
};
// The marker's arrows 0-14, one per outline line, in four groups along the loop.
extern const ArrowGroup kMarkerArrows[4];

// One cut tap: the cutter's legs, the sound's delay and the cut line's.
struct CutLeg {
    engine::Vec2 to;
    float seconds = 0.25f;
};
struct CutTap {
    std::array<CutLeg, 3> legs;
    int legCount;
    double soundDelay;
    double lineDelay;
    bool hints;  // the hint hand shows the next part of the cut
    engine::Vec2 hintFrom, hintTo;
};

// The cut, tap by tap, as level 3 makes it: two legs each, the hint hand showing the next part
// after the first three. Level 9's third tap has a third leg and its fourth line waits.
inline constexpr CutTap kCutTaps[kCutLines] = {
    {{{{{484.88f, 773.51f}}, {{655.48f, 730.72f}}}},
     2,
     0.1,
     0,
     true,
     {710.51f, 732.66f},
     {623.63f, 437.22f}},
    {{{{{729.42f, 550.04f}}, {{521.63f, 415.06f}}}},
     2,
     0.1,
     0,
     true,
     {623.63f, 437.22f},
     {206.4f, 458.9f}},
    {{{{{370.11f, 471.15f}}, {{142.4f, 568.94f}}}},
     2,
     0.1,
     0,
     true,
     {206.4f, 458.9f},
     {272.32f, 828.41f}},
    {{{{{122.4f, 595.86f}}, {{192.4f, 818.47f}}}}, 2, 0.2, 0, false, {}, {}},
};
// Where the hint hand shows the cut before its first tap.
inline constexpr engine::Vec2 kCutHintFrom{339.1f, 801.43f};
inline constexpr engine::Vec2 kCutHintTo{717.43f, 736.55f};

// A drill tap along path n: the first turns the drill to `degrees`, the others by them; after the
// first two the hint hand shows the next path.
struct DrillTap {
    float degrees;
    double lineSeconds;
    bool hints;
    engine::Vec2 hintFrom, hintTo;
};
inline constexpr DrillTap kDrillTaps[kDrillPathCount] = {
    {120, 0.5, true, {656.59f, 616.67f}, {635.62f, 465.08f}},
    {90, 0.5, true, {625.14f, 412.43f}, {190.41f, 553.78f}},
    {110, 0.6, false, {}, {}},
};
// Where the hint hand shows the drill's first path once it is set.
inline constexpr engine::Vec2 kDrillHintFrom{189.43f, 670.64f};
inline constexpr engine::Vec2 kDrillHintTo{676.58f, 695.71f};

// ---- the instruments only the head operations have (the others are the frame's catalogue)
// The scissors, their shadow `nudge` from the tool's foot.
constexpr Instrument scissors(engine::Vec2 nudge) {
    return {.picture = "V3_Scissor_open.png",
            .shadow = "Panel_Scissor_Shadow.png",
            .shadowNudge = nudge};
}
inline constexpr Instrument kScissors = scissors({70, 22});
inline constexpr Instrument kDrill{
    .picture = "drillMachine.png", .shadow = "P4_metal_bone_shadow.png", .shadowNudge = {50, 0}};
inline constexpr Instrument kWhitePlate{.picture = "Panel_Whiteplate.png",
                                        .shadow = "Panel_Whiteplate_Shadow.png"};
inline constexpr Instrument kBolt{.picture = "V3_bolt.png", .shadow = "Bolt_Shadow.png"};
// The screw machine hangs from its foot, its shadow under it.
inline constexpr Instrument kScrewMachine{.picture = "P4_Drill_1.png",
                                          .shadow = "P4_metal_bone_shadow.png"};
// The needle hangs from its foot.
inline constexpr Instrument kNeedle = instruments::kNeedle.anchoredAt({0.5f, 0});

// ---- how the head tools hang from the finger and where their tips are, from their size
inline engine::Vec2 cottonTip(float, float h) {
    return {0, h - 100};
}
inline engine::Vec2 markerTip(float w, float h) {
    return {200 - w, -h / 2};
}
inline engine::Vec2 cutterTip(float w, float h) {
    return {205 - w, -h / 2};
}
inline engine::Vec2 scissorsTip(float w, float h) {
    return {w / 2 - 50, h - 20};
}
inline engine::Vec2 drillHangs(float w, float) {
    return {-w / 4, 0};
}
inline engine::Vec2 drillTip(float w, float h) {
    return {-w / 1.4f, h / 1.2f};
}
inline engine::Vec2 plateTip(float w, float h) {
    return {-w / 2 + 100, h / 2};
}
inline engine::Vec2 boltHangs(float, float h) {
    return {0, h / 1.5f};
}
inline engine::Vec2 boltTip(float, float h) {
    return {0, 1.1f * h};
}
inline engine::Vec2 machineHangs(float w, float) {
    return {-w / 7, 0};
}
// The needle's tip, half again its height above it.
inline engine::Vec2 needleTip(float w, float h) {
    return {w / 2 - 25, 1.5f * h};
}

// ---- arrows
// The arrows of the lines not yet drawn, at 0.7 of the design scale beside their lines.
void showMarkerArrows(const std::vector<engine::Sprite*>& arrows,
                      std::span<engine::Sprite* const> lines, engine::Vec2 designScale);
// An arrow bobbing for ever by `bob` and back, 0.3 s each way.
void bob(engine::Sprite* arrow, engine::Vec2 bob);

// ---- pieces
// Drawn now (opacity 255); it unfolds from nothing (sideways only, for a line) in 0.5 s.
void drawPiece(engine::Sprite* piece, engine::Vec2 designScale, bool sideways);
int countAt(std::span<engine::Sprite* const> pieces, uint8_t opacity);
// The same, logging the running count ("x = N") at each piece found.
int tallyAt(std::span<engine::Sprite* const> pieces, uint8_t opacity);

// ---- pour and rub
// One rub of the cotton on the pool; true when the pool is wiped (15 or less): the cotton is
// soaked, the pool gone and back at full size.
bool rubOnce(engine::Sprite* pool, engine::Sprite* soak, engine::Vec2 designScale);
// The pool made ready for the gel: its picture, hidden at nothing, a little up and right; the
// cotton spreads it from 0.7 to its full size.
void readyGelPool(engine::Sprite* pool, engine::Vec2 designScale);

// ---- cut and drill
// The cutter's legs of a tap, in design units.
engine::ActionInterval* cutterMoves(const CutTap& tap, engine::Vec2 designScale);
// A drill path in the drill's parent's space.
engine::PointArray* drillPath(int n, engine::Vec2 designScale);
// The drill's move of tap n: along path n and, at once, a turn to `degrees` (turnsTo) or by them.
engine::ActionInterval* drillMoves(int n, bool turnsTo, float degrees, engine::Vec2 designScale);
// A flap cut free: it shows after 0.5 s and comes loose, from "SkinPart1.png" to `loose`.
void comesLoose(engine::Sprite* flap, const char* loose);
// A bar line of `file` added to `layer` at z, empty, its place scaled by the design scale.
engine::ProgressTimer* addLine(engine::Node* layer, const std::string& file, const Bar& bar,
                               engine::Vec2 designScale, int z);
// The scissors close on the flap they lift, the skin (`skin`) or the layer under it: the flap
// leaves the body and `flap` becomes its carried picture, hung under the scissors.
void carryFlap(engine::Sprite* scissors, engine::Sprite*& flap, bool skin);
// A progress bar line drawn 100 further in `seconds`, after `after` seconds.
void drawLine(engine::ProgressTimer* line, double seconds, double after = 0);

// ---- the tool plate
// The tool plate's first rise: from `below` to `rest` in 1.2 s, its sound twice after 1 s.
void riseFromBelow(engine::Sprite* plate, engine::Vec2 below, engine::Vec2 rest);

// ---- the plate stage
// Bolt (or screw) set in the hole at `at`, in its parent's space: both marked placed (254), the
// bolt at 0.8 of the design scale on its middle, above the other tools.
void setInHole(engine::Sprite* bolt, engine::Sprite* hole, engine::Vec2 at,
               engine::Vec2 designScale);
// The four plate designs side by side on the strip, without page buttons.
void layOutPlateDesigns(DesignSubPanel* subPanel);
// Where the bolts (or screws) wait, in panelLayer, from the plate picture's size.
std::array<engine::Vec2, kHoles> boltHomesOn(engine::Size platePicture, engine::Vec2 designScale);
// The arrows over the free holes (255), at half the design scale, for a bolt being placed.
void arrowsOnFreeHoles(const std::vector<engine::Sprite*>& arrows,
                       std::span<engine::Sprite* const> holes, engine::Vec2 designScale);
// The arrows over the holes holding an unturned bolt (254), for the screw machine.
void arrowsOnBoltedHoles(const std::vector<engine::Sprite*>& arrows,
                         std::span<engine::Sprite* const> holes);
// The plate stage cleared once the bolts are turned: its marks, holes, bolts and the plate on
// the head (if any) out of sight.
void clearPlateStage(std::span<engine::Sprite* const> marks, std::span<engine::Sprite* const> holes,
                     std::span<engine::Sprite* const> bolts, engine::Sprite* headPlate);
// The skin closed over the plate: the brain piece shows the last skin at `scale`.
void closeSkin(engine::Sprite* brainPiece, engine::Vec2 scale);
// The screw machine's turn: its frames and the drill sound.
void turnScrewMachine(engine::Sprite* machine);

}  // namespace head_steps
