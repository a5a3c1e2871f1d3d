// A skeleton of our own small format, read from a JSON file with its atlas (SkeletonAtlas.h):
// bones, slots with box or picture-region attachments, named animations of bone keyframes.
//
// The skeleton file:
//   {"skeleton": {"width": W, "height": H, "x": -W/2, "y": 0},
//    "bones": [{"name": "root"}, {"name": "head", "parent": "root", "x": 0, "y": 120,
//               "rotation": 0, "scaleX": 1, "scaleY": 1, "length": 40}],
//    "slots": [{"name": "head", "bone": "head",
//               "attachment": {"x": 0, "y": 0, "width": 80, "height": 80, "rotation": 0,
//                              "color": "#e8b090ff", "region": "head"}}],
//    "animations": {"Idle": {"duration": 2.0, "bones": {"head": {
//        "rotate": [[0, 0], [1.0, 8]], "translate": [[0, 0, 0], [1.0, 0, 6]],
//        "scale": [[0, 1, 1], [2.0, 1.1, 1]]}}}}}
// Rules of the format:
// - Lengths are in skeleton units, multiplied by the scale the data is read with. "x"/"y" of
//   "skeleton" are the lower-left corner of its box relative to the root (default: the root at
//   the bottom centre).
// - A bone's parent comes before it. Rotations are degrees, positive clockwise, as for nodes.
// - An attachment is a box centred at (x, y) in its bone's space: the page picture's region
//   when "region" names one in the atlas, else a rounded box of "color" (#rrggbb or #rrggbbaa).
//   Slots draw in file order.
// - Keyframes are linear; keyed values add to the bone's own (rotate, translate) or multiply
//   it (scale). Before the first key the first value holds, after the last the last one.
// - An animation's duration is its "duration", or else its last key's time.
// - Any other shape (bad JSON, a wrong type, an unknown bone) makes the file unreadable.
//
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/SkeletonAtlas.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {

struct SkeletonAnimationInfo {
    std::string name;
    float duration = 0;  // seconds
};

// A parsed skeleton: bones in their setup pose, slots and animations. Shared by every node
// built from it; it holds the atlas it was read with.
class SkeletonData : public Ref {
  public:
    struct Bone {
        std::string name;
        int parent = -1;  // index of an earlier bone, -1 for a root
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
    };
    struct Attachment {
        float x = 0, y = 0, width = 0, height = 0, rotation = 0;
        Color4B color{200, 200, 200, 255};
        std::string region;
        RefPtr<Texture> box;  // the drawn rounded box, when no region is used
    };
    struct Slot {
        std::string name;
        int bone = 0;
        bool hasAttachment = false;
        Attachment attachment;
    };
    // One bone's keys: time followed by one (rotate) or two (translate, scale) values.
    struct Key {
        float time = 0;
        float a = 0, b = 0;
    };
    struct BoneTimeline {
        int bone = 0;
        std::vector<Key> rotate, translate, scale;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::vector<BoneTimeline> bones;
    };

    // An empty data set: no bones, slots or animations.
    static SkeletonData* create();
    // Reads the atlas, then the skeleton file with it. nullptr on failure, with the log line
    // "Error reading atlas file." or "Error reading skeleton data file." (and one naming the
    // file and the problem).
    static SkeletonData* createFromFiles(const std::string& json, const std::string& atlas,
                                         float scale);
    // Reads a skeleton file with an atlas already loaded (nullptr: no regions, no page).
    static SkeletonData* createFromFile(const std::string& json, SkeletonAtlas* atlas, float scale);

    // Name and duration of every animation, in file order.
    const std::vector<SkeletonAnimationInfo>& animations() const { return infos_; }
    // -1 when there is no animation of that name.
    float findAnimationDuration(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;
    int findBone(const std::string& name) const;

    const std::string& getFileName() const { return file_; }
    SkeletonAtlas* getAtlas() const { return atlas_.get(); }
    // The skeleton's box, scaled; its corner relative to the root.
    Size getSize() const { return size_; }
    Vec2 getBoxOrigin() const { return boxOrigin_; }
    bool isEmpty() const { return bones_.empty() && slots_.empty() && animations_.empty(); }
    const std::vector<Bone>& bones() const { return bones_; }
    const std::vector<Slot>& slots() const { return slots_; }

    // True the first time a name is reported missing, so each is logged once per data set.
    bool firstMissingReport(const std::string& animation) const {
        return reportedMissing_.insert(animation).second;
    }

  private:
    SkeletonData() = default;
    friend class SkeletonReader;
    friend class SkeletonNode;  // names the empty set it shows for unreadable files

    std::string file_;
    RefPtr<SkeletonAtlas> atlas_;
    Size size_;
    Vec2 boxOrigin_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Animation> animations_;
    std::vector<SkeletonAnimationInfo> infos_;
    mutable std::set<std::string> reportedMissing_;
};

}  // namespace engine
