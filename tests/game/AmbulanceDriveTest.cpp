// The ambulance's drive on the level map: the hand-over to the story after 2.0 + 0.5 s a leg,
// the siren from 1.5 s to the hand-over, the picture on every leg up and down the road, legs
// that end exactly on their markers (also on a map pinched mid-drive), a `whichLevel` off the
// map at the tap, and the next map that starts where the drive ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameTestSupport.h"
#include "engine/Sprite.h"
#include "engine/TransitionScene.h"
#include "shell/Level_Screen.h"
#include "shell/StoryView.h"

using namespace game_testing;
using engine::Vec2;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Arrival {
    int waypoint;
    std::string picture;
    bool operator==(const Arrival&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Arrival& a) {
    return out << a.waypoint << " " << a.picture;
}

// What a drive did, in seconds from the tap.
struct Drive {
    std::string pictureAtStart;  // once setLevel has placed the ambulance
    std::vector<Arrival> arrivals;
    double sirenOn = -1;
    double handOver = -1;  // the siren stopped and the story asked for
    bool onMarkers = true;
};

class AmbulanceDriveTest : public GameTest {
  protected:
    // A new map with the ambulance at `level`, facing `goingUp`, ready for taps.
    Level_Screen* openMap(int level, unsigned char goingUp) {
        whichLevel = level;
        isGoingUpSide = goingUp;
        engine::Scene* s = Level_Screen::scene();
        if (running())
            BannerSqueeze::replaceScene(s);
        else
            BannerSqueeze::runWithScene(s);
        stepFrames(1);
        stepSeconds(3.1);
        return dynamic_cast<Level_Screen*>(s->getChildren()[0]);
    }
    static std::string pictureOf(const engine::Sprite* s) { return s->getTexture()->getName(); }

    // Taps the icon of `level` and follows the drive until the story is asked for; `during`
    // may queue input before each frame after the tap (it gets the frame's number from 1).
    Drive drive(Level_Screen* map, int level, const std::function<void(int)>& during = {}) {
        auto* d = engine::Director::getInstance();
        Vec2 at = d->convertToUI(Level_Screen::iconPosition(level) + Vec2(0, 40));
        engine::Trace::instance().clear();
        d->queueTouchBegan(1, at);
        stepFrames(1);
        double tapped = d->getTime();
        d->queueTouchEnded(1, at);
        Drive out;
        out.pictureAtStart = pictureOf(map->ambulance);
        int waypoint = map->currentWaypoint;
        for (int frame = 1; d->getTime() - tapped < 10 && out.handOver < 0; ++frame) {
            if (during) during(frame);
            stepFrames(1);
            double t = d->getTime() - tapped;
            if (out.sirenOn < 0 && !traceStarting("sound play Ambulance Sound.mp3").empty())
                out.sirenOn = t;
            if (!traceStarting("sound stopall").empty()) out.handOver = t;
            if (map->currentWaypoint != waypoint) {
                waypoint = map->currentWaypoint;
                out.arrivals.push_back({waypoint, pictureOf(map->ambulance)});
                out.onMarkers &=
                    map->ambulance->getPosition() == map->waypoints[waypoint]->getPosition();
            }
        }
        return out;
    }
};

TEST_F(AmbulanceDriveTest, TheStoryIsAskedForTwoSecondsAndHalfASecondALegAfterTheTap) {
    struct Case {
        int level;
        double handOver;
    };
    const Case kCases[] = {{1, 2.0}, {2, 2.5}, {3, 3.0}, {4, 3.5}, {5, 4.0},
                           {6, 5.5}, {7, 6.5}, {8, 7.0}, {9, 7.5}, {10, 8.0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        Level_Screen* map = openMap(1, 1);
        Drive seen = drive(map, c.level);
        EXPECT_NEAR(seen.sirenOn, 1.5, 1e-6);
        EXPECT_NEAR(seen.handOver, c.handOver, 1e-6);
        EXPECT_EQ(whichLevel, c.level);
        auto siren = traceStarting("sound play Ambulance Sound.mp3");
        ASSERT_EQ(siren.size(), 1u);
        std::string id = siren[0].substr(siren[0].find(" id ") + 4);
        EXPECT_EQ(id.substr(id.find(' ') + 1), "loop");
        EXPECT_TRUE(traceHasInOrder(
            {"sound stop " + id.substr(0, id.find(' ')), "sound stopall", "host hideMore"}));
        stepFrames(1);
        ASSERT_TRUE(running()->isTransition());
        EXPECT_EQ(running()->getDescription(), "RoundFadeTransition");
        auto* fade = dynamic_cast<engine::TransitionScene*>(running());
        EXPECT_DOUBLE_EQ(fade->getDuration(), 2.5);
        EXPECT_EQ(fade->getInScene()->getDescription(), "StoryView");
    }
}

TEST_F(AmbulanceDriveTest, EachLegShowsThePictureOfItsDirectionAndEndsOnItsMarker) {
    const std::string bl = "avatarbackleft.png", br = "avatarbackright.png",
                      fl = "avatarfrontleft.png", fr = "avatarfrontright.png";
    struct Case {
        const char* name;
        int from;
        unsigned char goingUp;
        int to;
        std::string standing;
        std::vector<Arrival> arrivals;
        unsigned char goingUpAfter;
        double handOver;
    };
    const Case kCases[] = {
        {"1 to 4", 1, 1, 4, bl, {{1, bl}, {2, bl}, {3, br}}, 1, 3.5},
        {"10 to 9", 10, 1, 9, fr, {{11, fl}}, 0, 2.5},
        {"6 to 5", 6, 1, 5, fr, {{6, fr}, {5, fl}, {4, fl}}, 0, 3.5},
        {"3 to 3 down", 3, 0, 3, fr, {}, 0, 2.0},
        {"1 to 10",
         1,
         0,
         10,
         bl,
         {{1, bl},
          {2, bl},
          {3, br},
          {4, br},
          {5, bl},
          {6, bl},
          {7, bl},
          {8, br},
          {9, br},
          {10, br},
          {11, bl},
          {12, bl}},
         1,
         8.0},
        {"10 to 1",
         10,
         1,
         1,
         fr,
         {{11, fl},
          {10, fl},
          {9, fl},
          {8, fr},
          {7, fr},
          {6, fr},
          {5, fl},
          {4, fl},
          {3, fr},
          {2, fr},
          {1, fr},
          {0, fr}},
         0,
         8.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Level_Screen* map = openMap(c.from, c.goingUp);
        Drive seen = drive(map, c.to);
        EXPECT_EQ(seen.pictureAtStart, c.standing);
        EXPECT_EQ(seen.arrivals, c.arrivals);
        EXPECT_TRUE(seen.onMarkers);
        EXPECT_EQ(isGoingUpSide, c.goingUpAfter);
        EXPECT_EQ(map->currentWaypoint, Level_Screen::waypointOfLevel(c.to));
        EXPECT_NEAR(seen.handOver, c.handOver, 1e-6);
    }
}

// Never produced by the game: a `whichLevel` off the map at the tap keeps the ambulance's
// waypoint and picture, and the drive leaves from there.
TEST_F(AmbulanceDriveTest, AWhichLevelOffTheMapKeepsTheAmbulanceAsItStands) {
    const std::string br = "avatarbackright.png", fr = "avatarfrontright.png";
    for (int offTheMap : {0, 11}) {
        SCOPED_TRACE(offTheMap);
        TearDown();
        SetUp();
        Level_Screen* map = openMap(5, 1);  // waypoint 4, back-right
        whichLevel = offTheMap;
        Drive seen = drive(map, 2);
        EXPECT_EQ(seen.pictureAtStart, br);
        EXPECT_EQ(seen.arrivals, (std::vector<Arrival>{{3, fr}, {2, fr}, {1, fr}}));
        EXPECT_TRUE(seen.onMarkers);
        EXPECT_NEAR(seen.handOver, 3.5, 1e-6);
        EXPECT_EQ(whichLevel, 2);
    }
}

TEST_F(AmbulanceDriveTest, TheMapStillPinchesWhileTheAmbulanceDrives) {
    Level_Screen* map = openMap(1, 1);
    auto* d = engine::Director::getInstance();
    auto ui = [](float x, float y) { return Vec2(x, 1024 - y); };
    // A pinch open by 4 while the second leg runs.
    auto pinch = [&](int frame) {
        if (frame == 120) d->queueTouchBegan(1, ui(620, 140));
        if (frame == 121) d->queueTouchBegan(2, ui(700, 140));
        if (frame == 122) d->queueTouchMoved(2, ui(704, 140));
        if (frame == 123) d->queueTouchEnded(2, ui(704, 140));
        if (frame == 124) d->queueTouchEnded(1, ui(620, 140));
    };
    Drive seen = drive(map, 4, pinch);
    EXPECT_FLOAT_EQ(map->getScale(), 2);
    EXPECT_EQ(seen.arrivals, (std::vector<Arrival>{{1, "avatarbackleft.png"},
                                                   {2, "avatarbackleft.png"},
                                                   {3, "avatarbackright.png"}}));
    EXPECT_TRUE(seen.onMarkers) << "the ambulance moves with the map";
    EXPECT_NEAR(seen.handOver, 3.5, 1e-6);
}

TEST_F(AmbulanceDriveTest, ATapWhereTheAmbulanceStandsOnlyBouncesAndSoundsTheSiren) {
    Level_Screen* map = openMap(3, 0);
    Vec2 standing = map->ambulance->getPosition();
    Drive seen = drive(map, 3);
    EXPECT_TRUE(seen.arrivals.empty());
    EXPECT_EQ(map->ambulance->getPosition(), standing);
    EXPECT_EQ(pictureOf(map->ambulance), "avatarfrontright.png");
    EXPECT_NEAR(seen.sirenOn, 1.5, 1e-6);
    EXPECT_NEAR(seen.handOver, 2.0, 1e-6);
    EXPECT_FALSE(map->isTouchEnabled());
}

TEST_F(AmbulanceDriveTest, TheNextMapShowsTheAmbulanceWhereAndHowTheLastDriveEnded) {
    Level_Screen* map = openMap(5, 1);
    drive(map, 2);
    ASSERT_EQ(whichLevel, 2);
    EXPECT_EQ(isGoingUpSide, 0);
    Level_Screen* next = openMap(whichLevel, isGoingUpSide);
    EXPECT_EQ(next->currentWaypoint, 1);
    EXPECT_EQ(next->ambulance->getPosition(), Level_Screen::waypointPosition(1));
    EXPECT_EQ(pictureOf(next->ambulance), "avatarfrontright.png");
}

TEST_F(AmbulanceDriveTest, TheArrivalBouncesTheAmbulance) {
    Level_Screen* map = openMap(1, 1);
    drive(map, 2);
    // The bounce started on arrival, 0.5 s before the hand-over: five scales of 0.2 s.
    EXPECT_GT(map->ambulance->numberOfRunningActions(), 0u);
    float widest = 0;
    for (int f = 0; f < 30; ++f) {
        stepFrames(1);
        widest = std::max(widest, map->ambulance->getScaleX());
    }
    EXPECT_NEAR(widest, 1.1f, 0.02f);
}

}  // namespace
