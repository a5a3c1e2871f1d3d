// Skeletons: reading the atlas and the skeleton file, animation tracks and their queue, the
// pose, drawing, bad files and who keeps the data set alive.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Skeleton.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

using namespace engine;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::traceLinesWith;

namespace {

namespace fs = std::filesystem;

// Animations deliberately out of alphabetical order; "Idle_EB" takes its duration from its
// last key. The body box spans the root's 0..100, the head region 130..170 above the root.
const char* kSkeleton = R"({
  "skeleton": {"width": 100, "height": 200},
  "bones": [{"name": "root"},
            {"name": "body", "parent": "root", "y": 50},
            {"name": "head", "parent": "body", "y": 100}],
  "slots": [{"name": "body", "bone": "body",
             "attachment": {"width": 60, "height": 100, "color": "#ff0000ff"}},
            {"name": "head", "bone": "head",
             "attachment": {"width": 40, "height": 40, "region": "face"}}],
  "animations": {
    "Idle_to_Face_Cut": {"duration": 4.0},
    "Idle": {"duration": 2.0, "bones": {"head": {"translate": [[0, 0, 0], [2.0, 0, 20]]}}},
    "Idle_EB": {"bones": {"body": {"rotate": [[0, 0], [3.0, 90]]}}}
  }
})";

// The blank first line must be skipped, so the page name is the first line with text. The key
// "size" occurs twice: the one before "face" belongs to the page (64,64), the indented one to the
// region (32, 32), and the two must not be mixed up.
const char* kAtlas =
    "\npage.png\nsize: 64,64\nformat: RGBA8888\n\nface\n  xy: 0, 0\n  size: 32, 32\n";

class SkeletonTest : public testing_support::EngineTest {
  protected:
    // Every test starts with a good pair of files and the page picture they need. An ASSERT here
    // only leaves SetUp, so the paths stay empty if the folder could not be made.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(files.ok());
        dir = files.path();
        json = write("MAIN.json", kSkeleton);
        atlas = write("MAIN.atlas", kAtlas);
        RefPtr<Texture> page(Texture::create(64, 64));
        // The page is plain opaque green, so any pixel drawn from the "face" region can be told
        // from the red body box. The renderer is a temporary and is gone before the picture is
        // saved.
        CairoRenderer(page.get()).clear({0, 1, 0, 1});
        // The atlas gives just the bare name "page.png", so the picture has to lie in the same
        // folder as the atlas.
        page->saveToPNG((dir / "page.png").string());
    }
    std::string write(const std::string& name, const std::string& text) {
        return files.write(name, text);
    }
    // The scene holds the node from here on. Tests that loop over cases take it out again at the
    // end of each round, so that an earlier node neither plays nor draws in the next one.
    SkeletonNode* addNode() {
        SkeletonNode* node = SkeletonNode::createWithFile(json, atlas, 1);
        scene->addChild(node);
        return node;
    }
    // Sends the bone's own origin through its transform, which gives the bone's position in node
    // space. At rest the heights add up along the parents: 0 for the root, 50 for the body and 100
    // for the head make 150.
    static Vec2 headOf(const SkeletonNode* node) {
        return node->boneToNodeTransform("head").apply({0, 0});
    }

    // Owns the folder that all the other members point into, so it has to live as long as the
    // fixture does.
    testing_support::TempDir files{"skeleton"};
    fs::path dir;
    std::string json, atlas;
};

TEST_F(SkeletonTest, AtlasNamesItsPageAndRegions) {
    SkeletonAtlas* a = SkeletonAtlas::createFromFile(atlas);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPageFile(), "page.png");
    EXPECT_EQ(a->getValue("size"), "64,64");
    EXPECT_EQ(a->getValue("format"), "RGBA8888");
    // A key the page does not have reads as an empty string, not as an error.
    EXPECT_EQ(a->getValue("filter"), "");
    EXPECT_EQ(a->getPageTexture()->getContentSize(), Size(64, 64));  // found beside the atlas
    ASSERT_NE(a->findRegion("face"), nullptr);
    EXPECT_EQ(a->findRegion("face")->bounds, Rect(0, 0, 32, 32));
    EXPECT_EQ(a->findRegion("nose"), nullptr);
}

TEST_F(SkeletonTest, AnimationsAndDurationsInFileOrder) {
    SkeletonData* data = SkeletonData::createFromFiles(json, atlas, 1);
    ASSERT_NE(data, nullptr);
    // The order matters as much as the values: sorting by name would put "Idle" first. "Idle_EB"
    // has no duration of its own and gets 3.0 from the key at [3.0, 90].
    const std::vector<std::pair<std::string, float>> expected = {
        {"Idle_to_Face_Cut", 4.0f}, {"Idle", 2.0f}, {"Idle_EB", 3.0f}};
    ASSERT_EQ(data->animations().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(data->animations()[i].name, expected[i].first);
        EXPECT_FLOAT_EQ(data->animations()[i].duration, expected[i].second);
    }
    EXPECT_FLOAT_EQ(data->findAnimationDuration("Idle"), 2.0f);
    // An unknown name gives -1, which cannot be mistaken for the length of a real animation.
    EXPECT_FLOAT_EQ(data->findAnimationDuration("Walk"), -1.0f);
    EXPECT_FLOAT_EQ(SkeletonNode::createWithData(data)->getAnimationDuration("Idle_EB"), 3.0f);
}

TEST_F(SkeletonTest, BoxAroundTheRootIsTheBoundingBox) {
    struct Case {
        const char* what;
        float dataScale, scaleY;
        Rect expected;
    };
    // The root sits at the middle of the bottom edge and lands on the node's position (300, 500).
    // A box 100 wide therefore starts at 300 - 50 = 250, and at half scale at 300 - 25 = 275. With
    // a vertical scale of -0.7 the 200 units of height become 140 and hang below the root, from
    // 360 up to 500.
    const Case kCases[] = {
        {"plain", 1, 1, {250, 500, 100, 200}},
        {"read at half scale", 0.5f, 1, {275, 500, 50, 100}},
        {"upside down", 1, -0.7f, {250, 360, 100, 140}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The flag true makes the node the owner of the data, so nothing else has to hold or
        // release it.
        SkeletonNode* node = SkeletonNode::createWithData(
            SkeletonData::createFromFiles(json, atlas, c.dataScale), true);
        node->setPosition(300, 500);
        node->setScaleY(c.scaleY);
        EXPECT_EQ(node->getBoundingBox(), c.expected);
    }
}

TEST_F(SkeletonTest, QueuedAnimationTakesOverWhenTheCurrentHasPlayedOnce) {
    struct Case {
        const char* first;  // nullptr: an empty track
        float delay;
        // The length of the first animation plus the delay: 3.0 + 0.5 = 3.5 for the second row. An
        // empty track has nothing to wait for, so there the delay counts alone.
        double takeOverAt;
    };
    const Case kCases[] = {
        {"Idle_EB", 0, 3.0},
        {"Idle_EB", 0.5f, 3.5},
        {"Idle_to_Face_Cut", 0, 4.0},
        {nullptr, 1.0f, 1.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "empty") + " delay " +
                     std::to_string(c.delay));
        SkeletonNode* node = addNode();
        // The first animation is set to loop, yet it must give way after a single round once
        // something is queued behind it.
        if (c.first) node->setAnimation(1, c.first, true);
        node->addAnimation(1, "Idle", true, c.delay);
        // Stops 0.05 s short of the change and then steps 0.1 s across it. The new animation must
        // then stand at 0.05 s, which shows that its clock starts at the moment of the change.
        stepSeconds(c.takeOverAt - 0.05);
        // A track with nothing on it reports an empty name, even while an animation waits in its
        // queue.
        EXPECT_EQ(node->getCurrentAnimation(1), c.first ? c.first : "");
        stepSeconds(0.1);
        EXPECT_EQ(node->getCurrentAnimation(1), "Idle");
        EXPECT_NEAR(node->getTrackTime(1), 0.05, 1e-3);
        stepSeconds(10);
        EXPECT_EQ(node->getCurrentAnimation(1), "Idle");  // looping, nothing more queued
        node->removeFromParent();
    }
}

TEST_F(SkeletonTest, SetAnimationDropsTheQueue) {
    SkeletonNode* node = addNode();
    node->setAnimation(1, "Idle_EB", true);
    node->addAnimation(1, "Idle", true, 0);
    // Still inside the first round of "Idle_EB", so "Idle" is waiting in the queue when the next
    // call replaces the track.
    stepSeconds(1);
    node->setAnimation(1, "Idle_to_Face_Cut", false);
    // Five seconds outlast the 4 s of "Idle_to_Face_Cut", so a leftover "Idle" would have taken
    // over by now. An animation that does not loop stays the current one after its end.
    stepSeconds(5);
    EXPECT_EQ(node->getCurrentAnimation(1), "Idle_to_Face_Cut");
}

TEST_F(SkeletonTest, PoseFollowsTheAnimationAndItsLoopFlag) {
    struct Case {
        const char* animation;
        bool loop;
        double seconds;
        Vec2 head;  // the head bone in node space; at rest it is at (50, 150)
    };
    // "Idle" lifts the head by 20 over 2 s, so after 1 s it is 10 up, at 160. At 2.5 s the looping
    // run is back at 0.5 s and 5 up, while the single run stays at the full 20. In the last row
    // the body is at (50, 50) and the head, 100 above it, swings round to 100 on its right: (150,
    // 50).
    const Case kCases[] = {
        {"Idle", true, 1.0, {50, 160}},
        {"Idle", true, 2.5, {50, 155}},      // half a second into its second round
        {"Idle", false, 2.5, {50, 170}},     // holds its last pose
        {"Idle_EB", false, 3.0, {150, 50}},  // the body turned 90 degrees clockwise
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.animation) + (c.loop ? " looping " : " once ") +
                     std::to_string(c.seconds));
        SkeletonNode* node = addNode();
        // A new node must start in the rest pose; a pose left in shared data by the round before
        // would show up here.
        EXPECT_NEAR(headOf(node).y, 150, 1e-3);
        node->setAnimation(0, c.animation, c.loop);
        stepSeconds(c.seconds);
        EXPECT_NEAR(headOf(node).x, c.head.x, 0.05);
        EXPECT_NEAR(headOf(node).y, c.head.y, 0.05);
        node->removeFromParent();
    }
}

TEST_F(SkeletonTest, TimeRunsOnlyInTheRunningSceneAndByTheTimeScale) {
    SkeletonNode* node = SkeletonNode::createWithFile(json, atlas, 1);
    // While the node is outside the scene this is the only hold that lasts. Without it the release
    // pool could drop the node during the frames stepped below.
    node->retain();
    node->setAnimation(1, "Idle", true);
    stepSeconds(1);
    EXPECT_EQ(node->getTrackTime(1), 0);
    scene->addChild(node);
    // The scene holds the node now, so the test gives up its own hold; the order of these two
    // calls matters.
    node->release();
    stepSeconds(1);
    EXPECT_NEAR(node->getTrackTime(1), 1.0, 1e-3);
    // The scale acts on time still to come, not on time already played: 1 s at normal speed plus 1
    // s at double speed makes 3 s.
    node->setTimeScale(2);
    stepSeconds(1);
    EXPECT_NEAR(node->getTrackTime(1), 3.0, 1e-3);
}

TEST_F(SkeletonTest, UnknownAnimationIsLoggedOnceAndChangesNothing) {
    SkeletonNode* node = addNode();
    node->setAnimation(1, "Idle", true);
    node->setAnimation(1, "Dance", true);
    node->addAnimation(1, "Dance", false, 0);
    // Runs past the 2 s at which a queued animation would take over from "Idle", so a "Dance"
    // wrongly put in the queue would be noticed.
    stepSeconds(3);
    EXPECT_EQ(node->getCurrentAnimation(1), "Idle");
    // Both setAnimation and addAnimation were given the unknown name, but it is reported only
    // once.
    EXPECT_EQ(traceLinesWith("\"Dance\"").size(), 1u);
}

TEST_F(SkeletonTest, DrawsBoxesAndRegionsPosedOnTheirBones) {
    struct Case {
        float scaleY;
        Vec2 red, green;  // the body box, the head's region of the page (green)
    };
    // The points are the centres of the two pictures: the body is 50 above the root and the head
    // 150, so 550 and 650 for a root at 500. Turned upside down they lie equally far below it, at
    // 450 and 350.
    const Case kCases[] = {
        {1, {300, 550}, {300, 650}},
        {-1, {300, 450}, {300, 350}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scaleY);
        SkeletonNode* node = addNode();
        node->setPosition(300, 500);
        node->setScaleY(c.scaleY);
        Texture* frame = Director::getInstance()->renderFrame();
        const Color4B body = frame->getPixel(static_cast<int>(c.red.x), static_cast<int>(c.red.y));
        const Color4B head =
            frame->getPixel(static_cast<int>(c.green.x), static_cast<int>(c.green.y));
        EXPECT_EQ(body, (Color4B{255, 0, 0, 255}));
        EXPECT_EQ(head, (Color4B{0, 255, 0, 255}));
        // Far above both pictures. It shows that the background stays transparent, so the colours
        // found above come from the skeleton.
        EXPECT_EQ(frame->getPixel(300, 800).a, 0);
        node->removeFromParent();
    }
}

TEST_F(SkeletonTest, UnreadableFilesAreReportedAndGiveAPlaceholderNode) {
    const std::string kAtlasError = "log Error reading atlas file.";
    const std::string kDataError = "log Error reading skeleton data file.";
    struct Case {
        const char* what;
        std::optional<std::string> atlasText;  // nullopt: no such file
        std::optional<std::string> jsonText;
        // A reference, not a copy: the check below tells the two kinds of fault apart by the
        // address of the string.
        const std::string& expected;
    };
    // Each row spoils one of the two files and leaves the other good, so the message can be pinned
    // on a single file. The deeply nested row has to end in an ordinary error; a parser that
    // called itself once per level without a limit could run out of stack.
    const Case kCases[] = {
        {"no atlas", std::nullopt, kSkeleton, kAtlasError},
        {"empty atlas", "", kSkeleton, kAtlasError},
        {"atlas without a page", "size: 64,64\npage.png\n", kSkeleton, kAtlasError},
        {"atlas region without numbers", "page.png\nface\n  xy: left, top\n", kSkeleton,
         kAtlasError},
        {"no skeleton file", kAtlas, std::nullopt, kDataError},
        {"not JSON", kAtlas, "{\"bones\": [", kDataError},
        {"not an object", kAtlas, "[1, 2]", kDataError},
        {"bones of the wrong type", kAtlas, R"({"bones": {"root": {}}})", kDataError},
        {"unknown parent", kAtlas, R"({"bones": [{"name": "arm", "parent": "body"}]})", kDataError},
        {"slot on an unknown bone", kAtlas, R"({"slots": [{"name": "s", "bone": "x"}]})",
         kDataError},
        {"short keyframe", kAtlas,
         R"({"bones": [{"name": "root"}],
             "animations": {"Idle": {"bones": {"root": {"translate": [[0, 1]]}}}}})",
         kDataError},
        {"nested 200 000 deep", kAtlas,
         "{\"bones\": " + std::string(200000, '[') + std::string(200000, ']') + "}", kDataError},
        {"bad colour", kAtlas,
         R"({"bones": [{"name": "root"}],
             "slots": [{"name": "s", "bone": "root", "attachment": {"color": "red"}}]})",
         kDataError},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so that the first line in the trace belongs to this row's load.
        Trace::instance().clear();
        const std::string atlasName = "bad" + std::to_string(n) + ".atlas";
        // The counter moves on only here, after both names have used the same number. New names
        // for each row keep files and log lines of earlier rows out of this one.
        const std::string jsonName = "bad" + std::to_string(n++) + ".json";
        if (c.atlasText) write(atlasName, *c.atlasText);
        if (c.jsonText) write(jsonName, *c.jsonText);
        const std::string atlasPath = (dir / atlasName).string();
        const std::string jsonPath = (dir / jsonName).string();

        EXPECT_EQ(SkeletonData::createFromFiles(jsonPath, atlasPath, 1), nullptr);
        const auto lines = Trace::instance().lines();
        ASSERT_FALSE(lines.empty());
        const std::string& first = lines.front();
        // Compares the end of the line only; whatever the trace puts in front of the message does
        // not matter.
        EXPECT_EQ(first.substr(first.size() - c.expected.size()), c.expected);
        // Works because the rows hold references to these very strings.
        const bool atlasFault = &c.expected == &kAtlasError;
        // The file at fault must be named, and in one line only, so that the bad file can be found
        // from the log.
        EXPECT_EQ(traceLinesWith(atlasFault ? atlasName : jsonName).size(), 1u);

        // Loading the data gives null, but a node is still made from the same files. It owns an
        // empty data set, so callers can place it and use it without a null check.
        SkeletonNode* node = SkeletonNode::createWithFile(jsonPath, atlasPath, 1);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->ownsSkeletonData());
        EXPECT_TRUE(node->getSkeletonData()->isEmpty());
        node->setPosition(100, 100);
        scene->addChild(node);
        node->setAnimation(1, "Idle", true);
        stepFrames(2);
        EXPECT_EQ(node->getCurrentAnimation(1), "");
        EXPECT_GT(Director::getInstance()->renderFrame()->getPixel(100, 110).a, 0);  // placeholder
        node->removeFromParent();
    }
}

TEST_F(SkeletonTest, BorrowedDataOutlivesItsNodesOwnedDataGoesWithIt) {
    stepFrames(1);  // lets the release pool drop what the set-up made
    TextureCache::instance().removeAllTextures();
    // The count to come back to. The texture cache was emptied first, because it is emptied again
    // before the final comparison and both counts must be taken in the same state.
    const long live = Ref::liveObjects();

    SkeletonData* cached = SkeletonData::createFromFiles(json, atlas, 1);
    ASSERT_NE(cached, nullptr);
    cached->retain();  // the cache's hold
    for (int i = 0; i < 2; ++i) {
        SkeletonNode* node = SkeletonNode::createWithData(cached, false);
        EXPECT_FALSE(node->ownsSkeletonData());
        EXPECT_EQ(node->getSkeletonData(), cached);
        scene->addChild(node);
        node->setAnimation(1, "Idle", true);
        stepFrames(2);
        node->removeFromParent();
        // The extra frame lets the release pool drain. Only then does the count show the test's
        // own hold and nothing left over from the node.
        stepFrames(1);
        EXPECT_EQ(cached->getReferenceCount(), 1u);
        EXPECT_EQ(cached->animations().size(), 3u);
    }
    // Gives up the last hold on the shared set, so it must not be used after this line.
    cached->release();

    SkeletonNode* owner = SkeletonNode::createWithFile(json, atlas, 1);
    EXPECT_TRUE(owner->ownsSkeletonData());
    scene->addChild(owner);
    stepFrames(2);
    owner->removeFromParent();
    stepFrames(1);

    TextureCache::instance().removeAllTextures();
    // Back at the starting count: the shared set went with its release, and the owned set went
    // along with its node.
    EXPECT_EQ(Ref::liveObjects(), live);
}

TEST_F(SkeletonTest, EmptyDataSetHasNothingToPlay) {
    SkeletonData* empty = SkeletonData::create();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->animations().empty());
    // The node only borrows the set here. Playing an unknown animation and asking for the size
    // must both work without any bones.
    SkeletonNode* node = SkeletonNode::createWithData(empty, false);
    scene->addChild(node);
    node->setAnimation(1, "Idle", true);
    stepFrames(1);
    EXPECT_EQ(node->getCurrentAnimation(1), "");
    EXPECT_EQ(node->getContentSize(), Size(0, 0));
}

}  // namespace
