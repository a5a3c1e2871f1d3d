/*
 * Holds the tables of places around the opening and the small moves both head operations build
 * their steps from. The functions keep nothing between calls: what a step has reached is read from
 * and written to the sprites' own opacity, scale and percentage. Table places are multiplied by
 * the design scale when they are used, and a table index also names the matching sprite, arrow or
 * picture. Pieces no longer wanted are mostly parked at 10000, 10000 instead of being removed, so
 * the levels' pointers to them stay usable.
 */
#include "levels/HeadSteps.h"

#include <algorithm>

#include "actions/SoundAction.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "surgery/OpacityState.h"
#include "surgery/panel/DesignSubPanel.h"

using engine::Vec2;

namespace head_steps {

// Index i ties this place to marker line i and guide arrow i, so a line added or removed here
// needs the same change in the ranges of kMarkerArrows.
const Vec2 kOutline[kOutlineLines] = {{344.18f, 810.47f}, {454.94f, 783.45f}, {561.71f, 765.51f},
                                      {665.56f, 749.52f}, {734.39f, 686.63f}, {728.45f, 583.97f},
                                      {682.52f, 489.96f}, {628.45f, 443.97f}, {534.8f, 429.22f},
                                      {433.98f, 447.16f}, {329.16f, 489.96f}, {244.33f, 545.93f},
                                      {187.38f, 630.87f}, {191.38f, 731.58f}, {255.35f, 808.52f}};

// Stitch point k stands at entry k; 45 stitches at kStitchPercent 2 add 90 to the progress bar.
const Vec2 kStitchPoints[kStitches] = {
    {272.32f, 793.61f}, {303.22f, 804.42f}, {333.16f, 811.55f}, {361.14f, 804.42f},
    {386.11f, 799.45f}, {417.99f, 795.56f}, {449, 788.42f},     {476.88f, 784.53f},
    {503.9f, 773.51f},  {520.86f, 761.62f}, {549.82f, 762.49f}, {584.73f, 759.68f},
    {611.63f, 755.57f}, {640.59f, 746.5f},  {673.55f, 741.52f}, {697.54f, 727.69f},
    {737.42f, 695.71f}, {751.42f, 668.81f}, {751.42f, 635.74f}, {749.47f, 594.83f},
    {748.45f, 553.93f}, {732.46f, 522.96f}, {702.46f, 481.15f}, {672.53f, 461.15f},
    {630.65f, 449.05f}, {604.61f, 436.14f}, {578.67f, 440.03f}, {545.72f, 440.03f},
    {515.78f, 439.17f}, {477.85f, 441.11f}, {443.92f, 462.08f}, {410.96f, 458.18f},
    {382.11f, 472.02f}, {347.1f, 488.01f},  {322.13f, 515.03f}, {294.25f, 529.94f},
    {273.29f, 549.94f}, {247.3f, 568.78f},  {225.31f, 609.9f},  {220.34f, 637.78f},
    {214.4f, 674.74f},  {219.37f, 709.75f}, {231.36f, 731.58f}, {243.36f, 755.57f},
    {258.27f, 767.46f}};

// The rotation climbs with the index and runs past 360 instead of wrapping: 365 looks the same as
// 5.
const Mark kPlateMarks[kPlateMarkCount] = {
    {{362.18f, 800.53f}, 90},  {{383.08f, 796.42f}, 90},  {{411.07f, 789.5f}, 90},
    {{437, 779.56f}, 90},      {{465.97f, 771.57f}, 90},  {{494.82f, 764.65f}, 90},
    {{530.8f, 758.6f}, 90},    {{566.79f, 754.49f}, 90},  {{599.64f, 746.5f}, 90},
    {{635.62f, 740.66f}, 90},  {{667.61f, 736.55f}, 90},  {{700.46f, 720.56f}, 140},
    {{720.45f, 684.68f}, 180}, {{729.42f, 645.78f}, 180}, {{728.45f, 621.79f}, 180},
    {{676.58f, 518.92f}, 230}, {{644.59f, 492.98f}, 230}, {{610.66f, 476.12f}, 230},
    {{565.71f, 467.05f}, 230}, {{513.84f, 468.99f}, 280}, {{462.94f, 480.01f}, 280},
    {{423.93f, 494.06f}, 280}, {{393.02f, 505.95f}, 280}, {{357.15f, 531.88f}, 280},
    {{279.23f, 580.94f}, 320}, {{256.32f, 607.74f}, 320}, {{242.28f, 639.73f}, 320},
    {{232.33f, 676.69f}, 360}, {{238.28f, 712.56f}, 365}, {{249.3f, 743.69f}, 365},
    {{261.3f, 769.62f}, 365}};

const Vec2 kHolePoints[kHoles] = {{296.2f, 794.48f},  {333.16f, 805.5f},  {718.51f, 581.81f},
                                  {702.51f, 545.93f}, {326.13f, 547.01f}, {298.25f, 564.95f}};

// Each path begins close to where the one before it ended, and the last closes the loop: path 2
// ends at 190.41, 653.78, just under path 0's start at 189.43, 670.64.
const std::vector<Vec2> kDrillPaths[kDrillPathCount] = {
    {{189.43f, 670.64f}, {191.38f, 693.76f}, {198.4f, 713.64f},  {210.4f, 735.69f},
     {229.31f, 751.68f}, {243.36f, 768.54f}, {262.27f, 781.51f}, {293.28f, 796.42f},
     {341.15f, 800.53f}, {392.05f, 795.56f}, {425.01f, 785.61f}, {453, 780.64f},
     {477.85f, 769.62f}, {511.89f, 767.46f}, {538.8f, 763.57f},  {570.79f, 757.52f},
     {595.64f, 751.68f}, {634.65f, 734.61f}, {656.59f, 719.7f},  {676.58f, 695.71f}},
    {{656.59f, 716.67f},
     {667.61f, 702.62f},
     {683.5f, 681.66f},
     {694.52f, 647.73f},
     {698.52f, 620.71f},
     {695.49f, 596.94f},
     {690.52f, 568.84f},
     {679.5f, 543.99f},
     {666.53f, 529.07f},
     {652.59f, 513.08f},
     {635.62f, 505.08f}},
    {{620.6f, 499.03f},
     {595.64f, 492.98f},
     {560.74f, 492.98f},
     {536.75f, 484.12f},
     {509.84f, 484.12f},
     {480.88f, 487.15f},
     {446.95f, 492.12f},
     {412.04f, 499.03f},
     {383.08f, 507.03f},
     {351.09f, 516.97f},
     {309.17f, 535.99f},
     {279.23f, 548.96f},
     {261.3f, 555.87f},
     {240.33f, 571},
     {223.37f, 586.78f},
     {211.37f, 604.93f},
     {197.43f, 623.74f},
     {189.43f, 633.89f},
     {190.41f, 653.78f}},
};

namespace {
const Vec2 kDrillLinesAt{438.94f, 643.74f};
}  // namespace

// A rate of {1, 0} grows a bar along x only and {0, 1} along y only, away from its midpoint. The
// four therefore grow rightwards, downwards, leftwards and upwards, the way the legs in kCutTaps
// travel.
const Bar kCutLineBars[kCutLines] = {
    {{519.78f, 774.59f}, {0.05f, 0.88f}, {1, 0}},
    {{668.58f, 579.86f}, {0.7f, 1}, {0, 1}},
    {{391.08f, 524.97f}, {0.98f, 0.05f}, {1, 0}},
    {{255.24f, 712.56f}, {0.2f, 0.2f}, {0, 1}},
};
// All three share one place and differ only in growth: from the left edge, from the top edge, then
// from the right edge, following the drill's paths 0, 1 and 2.
const Bar kDrillLineBars[kDrillPathCount] = {
    {kDrillLinesAt, {0, 1}, {1, 0}},
    {kDrillLinesAt, {0, 1}, {0, 1}},
    {kDrillLinesAt, {1, 0}, {1, 0}},
};

// The ranges must rise, since showMarkerArrows stops at the first index beyond its lists, and a
// gap would leave an arrow neither turned nor placed.
const ArrowGroup kMarkerArrows[4] = {
    {0, 3, 35, {20, 10}, {-20, 10}},
    {4, 7, 105, {-7, 10}, {-40, 15}},
    {8, 11, 195, {5, 20}, {0, 20}},
    {12, 14, 325, {25, -5}, {20, 0}},
};

namespace {
// The four plate designs' places on the strip, from its middle.
constexpr float kPlateDesignX[4] = {-230, -70, 70, 230};
// The bolts' places on the tool plate, from its middle.
constexpr float kBoltHomeX[kHoles] = {-240, -140, -50, 50, 140, 240};

engine::Sequence* to(Vec2 a, Vec2 b) {
    return engine::Sequence::create(engine::MoveBy::create(0.3, a), engine::MoveBy::create(0.3, b));
}
}  // namespace

void bob(engine::Sprite* arrow, Vec2 by) {
    arrow->runAction(engine::RepeatForever::create(to(by, -by)));
}

void showMarkerArrows(const std::vector<engine::Sprite*>& arrows,
                      std::span<engine::Sprite* const> lines, Vec2 designScale) {
    for (const ArrowGroup& g : kMarkerArrows) {
        for (int i = g.first; i <= g.last; ++i) {
            if (i >= static_cast<int>(arrows.size()) || i >= static_cast<int>(lines.size())) return;
            // Any opacity but 0 means the line is drawn; its arrow is left where it is, not moved
            // away here.
            if (lines[i]->getOpacity() != 0) continue;
            arrows[i]->setScale(0.7f * designScale.x, 0.7f * designScale.y);
            arrows[i]->setPosition(lines[i]->getPosition() + g.offset);
        }
    }
}

// The opacity is set before the animation starts, so a count in the same move already includes
// this piece. The ease overshoots the full size a little before settling on it.
void drawPiece(engine::Sprite* piece, Vec2 designScale, bool sideways) {
    opacity_state::arm(piece);
    piece->setScale(0, sideways ? designScale.y : 0);
    piece->runAction(
        engine::EaseBackOut::create(engine::ScaleTo::create(0.5, designScale.x, designScale.y)));
}

int countAt(std::span<engine::Sprite* const> pieces, uint8_t opacity) {
    return static_cast<int>(std::count_if(
        pieces.begin(), pieces.end(), [opacity](auto* p) { return p->getOpacity() == opacity; }));
}

int tallyAt(std::span<engine::Sprite* const> pieces, uint8_t opacity) {
    int found = 0;
    for (engine::Sprite* p : pieces) {
        if (p->getOpacity() != opacity) continue;
        ++found;
        engine::debugLog("x = %d", found);
    }
    return found;
}

// Returns true once per pool: the finishing rub sets the opacity to 0, and the first test then
// turns every later call away. That test also keeps the subtraction from going below zero.
bool rubOnce(engine::Sprite* pool, engine::Sprite* soak, Vec2 designScale) {
    if (pool->getOpacity() <= 9) return false;
    soak->setOpacity(static_cast<uint8_t>(std::min(255, soak->getOpacity() + 5)));
    pool->setOpacity(static_cast<uint8_t>(pool->getOpacity() - 5));
    // From 255, rub 47 leaves 20 and rub 48 leaves 15, which ends it; the cotton, at 240 if it
    // began at 0, jumps to 255.
    if (pool->getOpacity() > 15) return false;
    soak->setOpacity(255);
    pool->setOpacity(0);
    pool->setScale(designScale.x, designScale.y);
    return true;
}

// The shift is added to the present position, so this must run once per pour; a second call would
// move the pool by another 10 and 25 design units.
void readyGelPool(engine::Sprite* pool, Vec2 s) {
    pool->setTexture("P3_liquid_2.png");
    pool->setScale(0);
    pool->setPosition(pool->getPosition() + Vec2{10 * s.x, 25 * s.y});
}

// The moves go to absolute places in the cutter's parent, so the path does not depend on where the
// finger left the tool. At a scale of 1.5, an x of 484.88 becomes 727.32.
engine::ActionInterval* cutterMoves(const CutTap& tap, Vec2 s) {
    auto leg = [&](int i) {
        const CutLeg& l = tap.legs[i];
        return engine::MoveTo::create(l.seconds, {l.to.x * s.x, l.to.y * s.y});
    };
    // Any count other than 3 is run as two legs; the unused third leg of such a tap holds 0, 0 and
    // must not be played.
    if (tap.legCount == 3) return engine::Sequence::create(leg(0), leg(1), leg(2));
    return engine::Sequence::create(leg(0), leg(1));
}

engine::PointArray* drillPath(int n, Vec2 s) {
    // A number outside the table is pulled to the nearest path, so 5 gives path 2.
    const std::vector<Vec2>& path = kDrillPaths[std::clamp(n, 0, kDrillPathCount - 1)];
    auto* points = engine::PointArray::create(path.size());
    for (Vec2 p : path) points->addControlPoint({p.x * s.x, p.y * s.y});
    return points;
}

// Path and turn both last 0.5 s and so end together. With the values in kDrillTaps, a turn to 120
// and then turns by 90 and 110 leave the drill at 120, 210 and 320 degrees.
engine::ActionInterval* drillMoves(int n, bool turnsTo, float degrees, Vec2 designScale) {
    engine::PointArray* path = drillPath(n, designScale);
    // The two turns are unrelated classes, so one branch is cast to their common base to give the
    // expression a type.
    engine::ActionInterval* turn =
        turnsTo ? static_cast<engine::ActionInterval*>(engine::RotateTo::create(0.5, degrees))
                : engine::RotateBy::create(0.5, degrees);
    return engine::Spawn::create(engine::CardinalSplineTo::create(0.5, path, 0), turn);
}

// The fade of 0 s works as a switch after the wait. The first picture then stands for 1 s, so the
// loose one appears 1.5 s after the call.
void comesLoose(engine::Sprite* flap, const char* loose) {
    auto* frames = engine::Animation::createWithFiles({"SkinPart1.png", loose}, 1);
    flap->runAction(engine::Sequence::create(engine::DelayTime::create(0.5),
                                             engine::FadeTo::create(0, 255),
                                             engine::Animate::create(frames)));
}

engine::ProgressTimer* addLine(engine::Node* layer, const std::string& file, const Bar& bar, Vec2 s,
                               int z) {
    auto* line = engine::ProgressTimer::create(engine::Sprite::create(file));
    line->setPosition(bar.at.x * s.x, bar.at.y * s.y);
    line->setScale(s.x, s.y);
    line->setMidpoint(bar.midpoint);
    line->setBarChangeRate(bar.rate);
    line->setType(engine::ProgressTimer::Type::Bar);
    line->setPercentage(0);
    layer->addChild(line, z);
    return line;
}

// The flap is taken by reference because the old sprite leaves its parent and must not be used
// afterwards; the caller's pointer is moved to the carried one.
void carryFlap(engine::Sprite* scissors, engine::Sprite*& flap, bool skin) {
    scissors->setTexture("V3_Scissor_close.png");
    // Read after the picture changes, so that the flap hangs from the closed scissors' size. As
    // their child it also takes over their scale and moves with them.
    engine::Size size = scissors->getContentSize();
    // Made before the old flap goes, so the carried one is a new sprite.
    auto* carried = engine::Sprite::create(skin ? "SkinPart2.png" : "Cut_part2.png");
    carried->setPosition(size.width / 2, size.height - (skin ? 13 : 70));
    flap->removeFromParent();
    flap = carried;
    scissors->addChild(carried, -1);
}

// The starting percentage is read now, not when the wait is over: an empty line runs from 0 to 100
// even if something changes it during the delay.
void drawLine(engine::ProgressTimer* line, double seconds, double after) {
    float done = line->getPercentage();
    auto* draw = engine::ProgressFromTo::create(seconds, done, done + 100);
    if (after > 0)
        line->runAction(engine::Sequence::create(engine::DelayTime::create(after), draw));
    else
        line->runAction(draw);
}

// The sound is a separate action beside the move, so it starts 0.2 s before the plate comes to
// rest.
void riseFromBelow(engine::Sprite* plate, Vec2 below, Vec2 rest) {
    const char* sound = "panel Entry & Exit.mp3";
    plate->setPosition(below);
    plate->runAction(engine::MoveTo::create(1.2, rest));
    plate->runAction(engine::Sequence::create(engine::DelayTime::create(1),
                                              SoundAction::create(sound, 0.5f),
                                              SoundAction::create(sound, 0.5f)));
}

void layOutPlateDesigns(DesignSubPanel* subPanel) {
    subPanel->previousButton->setPosition(10000, 10000);
    subPanel->nextButton->setPosition(10000, 10000);
    // Design buttons count from 1 and the places from 0. On a strip 600 wide the designs stand at
    // 70, 230, 370 and 530.
    engine::Size strip = subPanel->subPanelPlate->getContentSize();
    for (int d = 1; d <= 4; ++d)
        subPanel->designButtons[d]->setPosition(strip.width / 2 + kPlateDesignX[d - 1],
                                                strip.height / 2);
}

// The offsets are added in picture units and scaled afterwards. A plate of 600 by 100 at a scale
// of 1.5 puts the first bolt at 90, 75 and the last at 810, 75.
std::array<Vec2, kHoles> boltHomesOn(engine::Size plate, Vec2 s) {
    std::array<Vec2, kHoles> homes{};
    for (int j = 0; j < kHoles; ++j)
        homes[j] = {(plate.width / 2 + kBoltHomeX[j]) * s.x, plate.height / 2 * s.y};
    return homes;
}

// The bolt must already have a parent, and the place must be in that parent's space. Marking the
// hole takes it out of the free ones, so the next bolt passes it over.
void setInHole(engine::Sprite* bolt, engine::Sprite* hole, Vec2 at, Vec2 s) {
    opacity_state::markPlaced(hole);
    bolt->getParent()->reorderChild(bolt, 1);
    opacity_state::markPlaced(bolt);
    bolt->setScale(0.8f * s.x, 0.8f * s.y);
    // The anchor goes to the middle so that the place given is the bolt's centre, wherever the
    // tool was anchored while it was carried.
    bolt->setAnchorPoint({0.5f, 0.5f});
    bolt->setPosition(at);
}

// Arrow j belongs to hole j, so there must be at least as many arrows as holes. Arrows of filled
// holes are not touched.
void arrowsOnFreeHoles(const std::vector<engine::Sprite*>& arrows,
                       std::span<engine::Sprite* const> holes, Vec2 s) {
    for (size_t j = 0; j < holes.size(); ++j) {
        if (!opacity_state::isArmed(holes[j])) continue;
        arrows[j]->setScale(0.5f * s.x, 0.5f * s.y);
        arrows[j]->setPosition(holes[j]->getPosition());
    }
}

// Only the position is written; the arrows keep the scale they had.
void arrowsOnBoltedHoles(const std::vector<engine::Sprite*>& arrows,
                         std::span<engine::Sprite* const> holes) {
    for (size_t j = 0; j < holes.size(); ++j)
        if (opacity_state::isPlaced(holes[j])) arrows[j]->setPosition(holes[j]->getPosition());
}

// The spans hold pointers, so the copies made by the loop still move the real sprites. Opacities
// are left alone, and the plate on the head may be null.
void clearPlateStage(std::span<engine::Sprite* const> marks, std::span<engine::Sprite* const> holes,
                     std::span<engine::Sprite* const> bolts, engine::Sprite* headPlate) {
    for (auto pieces : {marks, holes, bolts})
        for (engine::Sprite* p : pieces) p->setPosition(10000, 10000);
    if (headPlate) headPlate->setPosition(10000, 10000);
}

// The scale is used as given, so the caller multiplies in the design scale first. It replaces the
// one openPlateStage set for the blood picture.
void closeSkin(engine::Sprite* brainPiece, Vec2 scale) {
    brainPiece->setTexture("LastSkin.png");
    brainPiece->setScale(scale.x, scale.y);
}

// Six frames of 0.1 s take 0.6 s and end on the picture the machine is picked up with.
void turnScrewMachine(engine::Sprite* machine) {
    auto* frames =
        engine::Animation::createWithFiles({"P4_Drill_2.png", "P4_Drill_3.png", "P4_Drill_2.png",
                                            "P4_Drill_3.png", "P4_Drill_2.png", "P4_Drill_1.png"},
                                           0.1);
    machine->runAction(engine::Animate::create(frames));
    machine->runAction(SoundAction::create("drill.mp3", 0.7f));
}

}  // namespace head_steps
