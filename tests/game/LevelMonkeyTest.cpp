// The driver's seeded monkey let loose on each level, reached from the map by touches: the menu's
// play button, the level's icon on the map, and the story's length. The levels differ only in
// those touches, so they are one table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "GameTestSupport.h"

using namespace game_testing;

namespace {

struct MonkeyLevel {
    const char* scene;      // the level's scene, as the trace names it
    int ambulanceAt;        // the waypoint the ambulance waits at (whichLevel)
    const char* iconTap;    // the tap on the level's icon on the map
    const char* storyWait;  // how long its story runs until the scene stands
};
void PrintTo(const MonkeyLevel& level, std::ostream* out) {
    *out << level.scene;
}

const MonkeyLevel kLevels[] = {
    {"Phase1_BabyBornView", 1, "tap 486 100", "wait 10.1"},
    {"Phase2", 1, "tap 451 276", "wait 11.5"},
    {"Phase3_HeadSurgery", 1, "tap 282 167", "wait 12"},
    {"Phase4_ElbowSurgeryView", 1, "tap 171 260", "wait 12"},
    {"Phase5_HeartSurgery", 1, "tap 291 412", "wait 12.2"},
    {"Phase6_WoodInjuryView", 1, "tap 327 540", "wait 12.4"},
    {"Phase7_ShoulderView", 1, "tap 265 650", "wait 14.1"},
    {"Phase8_LungSurgery", 1, "tap 537 612", "wait 16.8"},
    {"Phase9_HeadSurgery2", 9, "tap 723 808", "wait 10.1"},
    {"Phase10_InsideHeartSurgery", 1, "tap 410 794", "wait 20"},
};

class LevelMonkeyTest : public GameTest,
                        public ::testing::WithParamInterface<std::tuple<MonkeyLevel, uint32_t>> {};

TEST_P(LevelMonkeyTest, WalksTheLevelAndWhateverFollowsCleanly) {
    const auto& [level, seed] = GetParam();
    whichLevel = level.ambulanceAt;
    isGoingUpSide = 1;
    monkeyFrom({"wait 3.8", "tap 149.45 117.57", "wait 3.1", level.iconTap, level.storyWait},
               level.scene, seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LevelMonkeyTest,
                         ::testing::Combine(::testing::ValuesIn(kLevels),
                                            ::testing::Values(1u, 2u, 3u)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).scene) + "_seed" +
                                    std::to_string(std::get<1>(test.param));
                         });

}  // namespace
