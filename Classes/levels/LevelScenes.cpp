/*
 * Holds the scene builders of the ten levels in one table and hands them out by level number,
 * building no scene itself.
 */
#include "levels/LevelScenes.h"

#include "levels/Phase10_InsideHeartSurgery.h"
#include "levels/Phase1_BabyBornView.h"
#include "levels/Phase2.h"
#include "levels/Phase3_HeadSurgery.h"
#include "levels/Phase4_ElbowSurgeryView.h"
#include "levels/Phase5_HeartSurgery.h"
#include "levels/Phase6_WoodInjuryView.h"
#include "levels/Phase7_ShoulderView.h"
#include "levels/Phase8_LungSurgery.h"
#include "levels/Phase9_HeadSurgery2.h"

namespace {
// Row order is the numbering: level n sits at index n - 1, so inserting a row shifts the levels
// after it.
constexpr LevelScenes::SceneBuilder kLevelScenes[LevelScenes::kCount] = {
    &Phase1_BabyBornView::scene,         // 1
    &Phase2::scene,                      // 2
    &Phase3_HeadSurgery::scene,          // 3
    &Phase4_ElbowSurgeryView::scene,     // 4
    &Phase5_HeartSurgery::scene,         // 5
    &Phase6_WoodInjuryView::scene,       // 6
    &Phase7_ShoulderView::scene,         // 7
    &Phase8_LungSurgery::scene,          // 8
    &Phase9_HeadSurgery2::scene,         // 9
    &Phase10_InsideHeartSurgery::scene,  // 10
};
}  // namespace

LevelScenes::SceneBuilder LevelScenes::builderOf(int level) {
    // Level 3 reads index 2; 0 and 11 fail the range test and give null.
    return level >= 1 && level <= kCount ? kLevelScenes[level - 1] : nullptr;
}
