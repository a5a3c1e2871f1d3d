// Skeleton nodes whose parsed data is kept for the whole run: the first node of an atlas
// parses its files, every later one borrows the recorded data set. The record of what is
// cached lives in the settings store and is cleared at every launch.
//
// Rules kept here:
// - Slot 0 of mydata is never used. The first node of a run fills slots 1-100 with empty data
//   sets and writes "SpineIndex" 1, "IsAppOpenFirsTime_Spine" true, "SpineResetData" 1000.
// - A hit ("SpineDataFlag_<atlas>" true) borrows slot "SpineDataIndexNumber_<atlas>" and
//   reads no file. A miss parses, takes slot "SpineIndex", and records the atlas under the
//   key named by "SpineResetData" ("1000", "1001", ...); both counters then count on.
// - The atlas name is the key exactly as given. The scale of a hit is the first node's.
// - Past slot 199 a skeleton is parsed for its node alone and nothing is recorded. A data set
//   that replaces one in the table frees the one it replaces; nodes hold on to what they use.
// - Files that cannot be read give a node with an empty data set; nothing is recorded.
// - Reset at launch: for n from 1000 up to the stored "SpineResetData" inclusive, the flag
//   of the atlas recorded under n goes false (also the free record's, whose name is empty);
//   then "SpineIndex" 1, "IsAppOpenFirsTime_Spine" false, "SpineResetData" 1000.
#pragma once

#include <string>

#include "engine/Skeleton.h"

constexpr int kSkeletonSlots = 200;
// The cached data sets, each held (retained) by the cache for the life of the process.
extern engine::SkeletonData* mydata[kSkeletonSlots];

class SkeletonCache {
  public:
    static engine::SkeletonNode* createSkeleton(const std::string& json, const std::string& atlas,
                                                float scale);
    static void resetAtLaunch();
};
