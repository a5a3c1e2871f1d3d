// The skeleton cache: what a first parse, a hit and a restart leave in the store, the slot a
// node borrows, a full table, unreadable files, and the empty sets a real one replaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameTestSupport.h"
#include "engine/Texture.h"
#include "services/SkeletonCache.h"

using namespace game_testing;

namespace {

// Exercises the skeleton cache with tiny skeleton files written for the purpose, and looks for its
// effects in three places: the settings store, the trace and the global table mydata. SetUp writes
// the files, points the content roots at them, runs the launch reset and then empties the trace,
// so a test begins with slot 1 and record 1000 next in line. The tests make nodes through node()
// and compare what was stored and logged. Draining the release pool in between drops the nodes,
// which shows what the table itself keeps alive.
class SkeletonCacheTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Small skeletons of our own, in front of the game's content.
        fixtureDir = dataDir + "/fixture";
        std::filesystem::create_directories(fixtureDir);
        // The duration of 1.5 is the mark the tests look for: reading it back from a node proves
        // that this file's data reached it. The temporary stream closes at the end of the
        // statement, so the file is complete before anything reads it.
        std::ofstream(fixtureDir + "/Tiny.json")
            << R"({"skeleton": {"width": 10, "height": 20}, "bones": [{"name": "root"}],)"
            << R"( "slots": [], "animations": {"Idle": {"duration": 1.5}}})";
        // Three atlases share one page and one skeleton, so the atlas name alone tells the cache
        // entries apart.
        for (const char* atlas : {"A.atlas", "B.atlas", "C.atlas"})
            std::ofstream(fixtureDir + "/" + atlas) << "Tiny.png\nsize: 16,16\n";
        engine::RefPtr<engine::Texture> page(engine::Texture::create(16, 16));
        ASSERT_TRUE(page->saveToPNG(fixtureDir + "/Tiny.png"));
        // The fixture directory comes first and the game's content second, because one test loads
        // the real MAIN files.
        engine::FileUtils::instance().setContentRoots({fixtureDir, WARDLARK_CONTENT_DIR});
        SkeletonCache::resetAtLaunch();  // as every launch does
        // Drops the lines the reset has just logged; the tests that compare the whole trace would
        // otherwise find them.
        engine::Trace::instance().clear();
    }
    // The caller gets no reference of its own: the node goes when the release pool drains, so a
    // test must use it before that.
    engine::SkeletonNode* node(const char* atlas) {
        return SkeletonCache::createSkeleton("Tiny.json", atlas, 1);
    }
    int storedInt(const std::string& key) { return settings().getIntegerForKey(key); }
    std::string fixtureDir;
};

TEST_F(SkeletonCacheTest, TheFirstNodeParsesAndRecordsItsAtlas) {
    engine::SkeletonNode* menu = SkeletonCache::createSkeleton("MAIN.json", "MAIN.atlas", 1);
    // SpineIndex is the next free slot and SpineResetData the next record key. The node takes slot
    // 1 and record 1000, and each counter is raised only after its value has been used, to 2 and
    // 1001.
    EXPECT_TRUE(traceHasInOrder(
        {"setting SpineIndex 1", "setting IsAppOpenFirsTime_Spine true",
         "setting SpineResetData 1000", "log MAIN.atlas Created From File ",
         "setting SpineDataFlag_MAIN.atlas true", "setting SpineDataIndexNumber_MAIN.atlas 1",
         "log FileName ==> MAIN.atlas", "log IndexNumber ==> 1", "setting SpineIndex 2",
         "setting 1000 MAIN.atlas", "setting SpineResetData 1001"}));
    EXPECT_TRUE(settings().getBoolForKey("SpineDataFlag_MAIN.atlas"));
    EXPECT_EQ(storedInt("SpineDataIndexNumber_MAIN.atlas"), 1);
    EXPECT_EQ(storedInt("SpineIndex"), 2);
    EXPECT_EQ(settings().getStringForKey("1000"), "MAIN.atlas");
    EXPECT_EQ(storedInt("SpineResetData"), 1001);
    // The node points at the very object in slot 1 and does not own it, so its end must not free
    // the table's data.
    EXPECT_EQ(menu->getSkeletonData(), mydata[1]);
    EXPECT_FALSE(menu->ownsSkeletonData());
    EXPECT_GT(menu->getAnimationDuration("Idle"), 0);
}

TEST_F(SkeletonCacheTest, ALaterNodeBorrowsTheSlotWithoutReading) {
    engine::SkeletonData* first = node("A.atlas")->getSkeletonData();
    engine::ReleasePool::instance().drain();  // the first node is gone
    // With the JSON gone, a second parse could not succeed, so a working node must come from the
    // table.
    std::filesystem::remove(fixtureDir + "/Tiny.json");
    engine::Trace::instance().clear();

    engine::SkeletonNode* again = node("A.atlas");
    EXPECT_EQ(again->getSkeletonData(), first);
    EXPECT_FLOAT_EQ(again->getAnimationDuration("Idle"), 1.5f);
    // The whole trace is compared: a hit logs its lines but contains no "setting" line, so it
    // changes nothing in the store.
    EXPECT_EQ(traceBodies(),
              (std::vector<std::string>{"log A.atlas Created From Cache Animations ",
                                        "log FileName ==> A.atlas", "log IndexNumber ==> 1",
                                        "log ownsSkeletonData====0"}));
}

TEST_F(SkeletonCacheTest, AtlasesTakeSlotsAndRecordsInTheOrderNeeded) {
    node("B.atlas");
    node("A.atlas");
    // Asking for B.atlas again uses up neither a slot nor a record, which is why C.atlas below
    // gets slot 3 and not 4.
    node("B.atlas");
    node("C.atlas");
    struct Case {
        const char* atlas;
        int slot;
        const char* record;
    };
    for (Case c :
         {Case{"B.atlas", 1, "1000"}, Case{"A.atlas", 2, "1001"}, Case{"C.atlas", 3, "1002"}}) {
        EXPECT_EQ(storedInt(std::string("SpineDataIndexNumber_") + c.atlas), c.slot);
        EXPECT_EQ(settings().getStringForKey(c.record), c.atlas);
    }
    // Four calls named three different atlases, so the counters moved three steps: 1 to 4 and 1000
    // to 1003.
    EXPECT_EQ(storedInt("SpineIndex"), 4);
    EXPECT_EQ(storedInt("SpineResetData"), 1003);
}

TEST_F(SkeletonCacheTest, TheResetClearsLastRunsFlagsAndTheEmptyName) {
    node("A.atlas");
    node("B.atlas");
    // No node here creates the key with nothing after its prefix, so it is set by hand to show
    // that the reset clears it too.
    settings().setBoolForKey("SpineDataFlag_", true);
    engine::Trace::instance().clear();

    SkeletonCache::resetAtLaunch();
    // Two atlases are recorded, yet the pass has three steps: the names in record order, then the
    // blank one. The counters go back to their starting values only after the flags are cleared.
    EXPECT_EQ(traceBodies(),
              (std::vector<std::string>{
                  "log A.atlas", "setting SpineDataFlag_A.atlas false", "log B.atlas",
                  "setting SpineDataFlag_B.atlas false", "log ", "setting SpineDataFlag_ false",
                  "setting SpineIndex 1", "setting IsAppOpenFirsTime_Spine false",
                  "setting SpineResetData 1000"}));
    engine::Trace::instance().clear();
    node("A.atlas");
    // With its flag cleared A.atlas counts as new: it is parsed again and takes slot 1, since the
    // counter started over.
    EXPECT_TRUE(traceHasInOrder({"log A.atlas Created From File ", "log IndexNumber ==> 1"}));
}

TEST_F(SkeletonCacheTest, AFreshInstallResetsWithoutAPass) {
    TearDown();
    // Calls the base SetUp and not this class's own, which would already have run the reset. The
    // reset below therefore meets a store without records and logs no flag being cleared.
    GameTest::SetUp();
    SkeletonCache::resetAtLaunch();
    EXPECT_EQ(traceBodies(), (std::vector<std::string>{"setting SpineIndex 1",
                                                       "setting IsAppOpenFirsTime_Spine false",
                                                       "setting SpineResetData 1000"}));
}

TEST_F(SkeletonCacheTest, PastTheLastSlotASkeletonIsParsedForItsNodeAlone) {
    node("A.atlas");
    // Moves the counter straight to the last slot, which saves creating 197 more atlases.
    settings().setIntegerForKey("SpineIndex", 199);
    node("B.atlas");
    EXPECT_EQ(storedInt("SpineDataIndexNumber_B.atlas"), 199);
    EXPECT_EQ(storedInt("SpineIndex"), 200);

    engine::Trace::instance().clear();
    engine::SkeletonNode* uncached = node("C.atlas");
    // At 200 the table takes no more, so the node owns its data, the reverse of a cached node.
    EXPECT_TRUE(uncached->ownsSkeletonData());
    EXPECT_FLOAT_EQ(uncached->getAnimationDuration("Idle"), 1.5f);
    EXPECT_FALSE(settings().getBoolForKey("SpineDataFlag_C.atlas"));
    EXPECT_EQ(storedInt("SpineIndex"), 200);
    // Records 1000 and 1001 went to A.atlas and B.atlas; the uncached node added none.
    EXPECT_EQ(storedInt("SpineResetData"), 1002);
    EXPECT_EQ(traceBodies(), std::vector<std::string>{"log C.atlas Created From File "});
}

TEST_F(SkeletonCacheTest, UnreadableFilesGiveAnEmptyNodeAndRecordNothing) {
    struct Case {
        const char* json;
        const char* atlas;
        const char* logged;
    };
    // Each case lacks just one of the two files, so each error message is tied to its own cause.
    for (Case c : {Case{"Tiny.json", "Missing.atlas", "log Error reading atlas file."},
                   Case{"Missing.json", "A.atlas", "log Error reading skeleton data file."}}) {
        SCOPED_TRACE(c.atlas);
        engine::Trace::instance().clear();
        engine::SkeletonNode* broken = SkeletonCache::createSkeleton(c.json, c.atlas, 1);
        ASSERT_NE(broken, nullptr);
        EXPECT_TRUE(broken->getSkeletonData()->isEmpty());
        EXPECT_FALSE(settings().getBoolForKey(std::string("SpineDataFlag_") + c.atlas));
        // Still 1 after either failure, so the second case needs no new SetUp.
        EXPECT_EQ(storedInt("SpineIndex"), 1);
        EXPECT_TRUE(traceHasInOrder({c.logged}));
    }
}

TEST_F(SkeletonCacheTest, TheFirstNodePreparesEmptySetsThatRealOnesReplace) {
    node("A.atlas");
    engine::ReleasePool::instance().drain();
    // Slot 1 holds the parsed A.atlas, so the empty sets start at 2.
    for (int slot = 2; slot <= 100; ++slot) {
        ASSERT_NE(mydata[slot], nullptr) << slot;
        EXPECT_TRUE(mydata[slot]->isEmpty()) << slot;
    }
    // Holds a reference of its own, so the empty set can still be examined after the table has
    // released it.
    engine::RefPtr<engine::SkeletonData> empty(mydata[2]);
    EXPECT_EQ(empty->getReferenceCount(), 2u);  // the table's and ours
    node("B.atlas");
    // Drains first, so that references waiting in the pool do not distort the count below.
    engine::ReleasePool::instance().drain();
    EXPECT_NE(mydata[2], empty.get());
    EXPECT_FALSE(mydata[2]->isEmpty());
    EXPECT_EQ(empty->getReferenceCount(), 1u);  // the table let go of it
}

TEST_F(SkeletonCacheTest, TheNameIsTheKeyExactlyAsGiven) {
    // The copy differs only in the case of its name, yet it must get slot 2. This needs a file
    // system that tells case apart; on others both names are one file and the copy fails.
    std::filesystem::copy_file(fixtureDir + "/A.atlas", fixtureDir + "/a.atlas");
    node("A.atlas");
    engine::Trace::instance().clear();
    node("a.atlas");
    EXPECT_TRUE(traceHasInOrder({"log a.atlas Created From File ", "log IndexNumber ==> 2"}));
}

TEST_F(SkeletonCacheTest, ARecordNamingNoSlotIsReadAgain) {
    settings().setBoolForKey("SpineDataFlag_A.atlas", true);
    // The flag claims a cached skeleton, but 250 lies past the last slot, 199. The cache must
    // parse the file instead of indexing the table with it, and then overwrite the bad number with
    // slot 1.
    settings().setIntegerForKey("SpineDataIndexNumber_A.atlas", 250);
    engine::SkeletonNode* n = node("A.atlas");
    EXPECT_FLOAT_EQ(n->getAnimationDuration("Idle"), 1.5f);
    EXPECT_EQ(storedInt("SpineDataIndexNumber_A.atlas"), 1);
}

}  // namespace
