/*
 * Hands out skeleton nodes, parsing an atlas's files on its first request and lending the parsed
 * data to later nodes. The data sets sit in a table in memory, while the settings store holds the
 * flags, slot numbers and counters that say which atlas is where. createSkeleton prepares the
 * table, tries the recorded slot, and otherwise parses and records. The stored half outlives the
 * process and the table does not, which is why resetAtLaunch clears it.
 */
#include "services/SkeletonCache.h"

#include "engine/Log.h"
#include "engine/Settings.h"

engine::SkeletonData* mydata[kSkeletonSlots] = {};

namespace {
constexpr int kPreparedSlots = 100;
constexpr int kFirstRecord = 1000;
// The highest record the game can write: one per slot 1-199.
constexpr int kLastRecord = kFirstRecord + kSkeletonSlots - 1;

engine::Settings& store() {
    return engine::Settings::instance();
}

void writeInt(const std::string& key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}

void writeBool(const std::string& key, bool value) {
    store().setBoolForKey(key, value);
    store().flush();
}

void writeString(const std::string& key, const std::string& value) {
    store().setStringForKey(key, value);
    store().flush();
}

std::string flagKey(const std::string& atlas) {
    return "SpineDataFlag_" + atlas;
}
std::string slotKey(const std::string& atlas) {
    return "SpineDataIndexNumber_" + atlas;
}
bool isSlot(int i) {
    return i >= 1 && i < kSkeletonSlots;
}

// Retains before releasing, so putting back the data set a slot already holds cannot free it. The
// slot is not checked here: callers pass 1 to 199 and a non-null data set.
void place(int slot, engine::SkeletonData* data) {
    data->retain();
    if (mydata[slot]) mydata[slot]->release();
    mydata[slot] = data;
}

// The stored flag marks the run as prepared, so only resetAtLaunch makes this work happen again.
// record() later replaces the empty sets one by one, starting at slot 1.
void prepareOncePerRun() {
    if (store().getBoolForKey("IsAppOpenFirsTime_Spine")) return;
    for (int i = 1; i <= kPreparedSlots; ++i) place(i, engine::SkeletonData::create());
    writeInt("SpineIndex", 1);
    writeBool("IsAppOpenFirsTime_Spine", true);
    writeInt("SpineResetData", kFirstRecord);
}

// The cached data of an atlas, or null when the record names no slot the table can hold.
engine::SkeletonData* borrow(const std::string& atlas) {
    engine::debugLog("%s Created From Cache Animations ", atlas.c_str());
    int i = store().getIntegerForKey(slotKey(atlas));
    engine::debugLog("FileName ==> %s", atlas.c_str());
    engine::debugLog("IndexNumber ==> %d", i);
    engine::debugLog("ownsSkeletonData====%d", 0);
    // A record without data behind it counts as a miss: the null return sends createSkeleton on to
    // parse the files.
    if (isSlot(i) && mydata[i]) return mydata[i];
    engine::errorLog("skeleton cache: %s is recorded in slot %d, which holds nothing; reading it",
                     atlas.c_str(), i);
    return nullptr;
}

// Records a freshly parsed data set; false when the table is full.
bool record(const std::string& atlas, engine::SkeletonData* data) {
    int i = store().getIntegerForKey("SpineIndex");
    // After slot 199 is taken "SpineIndex" stands at 200, which is no slot, so nothing is written
    // and the caller keeps the data out of the table.
    if (!isSlot(i)) return false;
    writeBool(flagKey(atlas), true);
    place(i, data);
    writeInt(slotKey(atlas), i);
    engine::debugLog("FileName ==> %s", atlas.c_str());
    engine::debugLog("IndexNumber ==> %d", store().getIntegerForKey(slotKey(atlas)));
    writeInt("SpineIndex", i + 1);
    int n = store().getIntegerForKey("SpineResetData");
    // The list resetAtLaunch walks to find the flags to clear: the first atlas of a run goes under
    // "1000" and moves the counter to 1001.
    writeString(std::to_string(n), atlas);
    writeInt("SpineResetData", n + 1);
    return true;
}
}  // namespace

engine::SkeletonNode* SkeletonCache::createSkeleton(const std::string& json,
                                                    const std::string& atlas, float scale) {
    prepareOncePerRun();
    if (store().getBoolForKey(flagKey(atlas))) {
        if (engine::SkeletonData* cached = borrow(atlas))
            return engine::SkeletonNode::createWithData(cached, false);
    }
    engine::SkeletonData* data = engine::SkeletonData::createFromFiles(json, atlas, scale);
    if (!data) return engine::SkeletonNode::createWithData(nullptr, true);  // logged by the reader
    engine::debugLog("%s Created From File ", atlas.c_str());
    bool cached = record(atlas, data);
    // The node owns the data only when the table had no room for it; otherwise the table's retain
    // keeps it alive for later nodes.
    return engine::SkeletonNode::createWithData(data, !cached);
}

void SkeletonCache::resetAtLaunch() {
    for (int n = kFirstRecord; n <= store().getIntegerForKey("SpineResetData"); ++n) {
        // With all 199 slots recorded the counter stands at 1000 + 199 = 1199, which equals
        // kLastRecord, so only a larger stored value stops the loop here.
        if (n > kLastRecord) {
            engine::errorLog("stored SpineResetData %d is past the last record %d; stopping there",
                             store().getIntegerForKey("SpineResetData"), kLastRecord);
            break;
        }
        std::string atlas = store().getStringForKey(std::to_string(n));
        engine::debugLog("%s", atlas.c_str());
        writeBool(flagKey(atlas), false);
    }
    // The counters go back after the loop, which reads "SpineResetData" as its end on every pass.
    writeInt("SpineIndex", 1);
    writeBool("IsAppOpenFirsTime_Spine", false);
    writeInt("SpineResetData", kFirstRecord);
}
