// Skeletal animation of our own small format: a JSON skeleton (bones, slots with box or
// picture-region attachments, named animations of bone keyframes), a text atlas naming its
// page picture, and the node that poses and draws them.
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
// The atlas file: the first non-empty line names the page picture (a content name, else a file
// beside the atlas; loaded through the texture cache); then "key: value" lines ("size: 512,512"); a
// line without a colon starts a region of that name whose indented lines give "xy: X,Y" (from the
// page's top left) and "size: W,H". One page per atlas.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class SkeletonAtlas : public Ref {
  public:
    struct Region {
        std::string name;
        Rect bounds;  // page pixels, origin top left
    };

    // nullptr, with the log line "Error reading atlas file.", when the atlas cannot be read.
    static SkeletonAtlas* createFromFile(const std::string& file);

    const std::string& getFileName() const { return file_; }
    const std::string& getPageFile() const { return pageFile_; }
    // Never nullptr: a missing page shows the texture cache's placeholder.
    Texture* getPageTexture() const { return page_.get(); }
    // A "key: value" line of the page; "" when absent.
    std::string getValue(const std::string& key) const;
    const Region* findRegion(const std::string& name) const;

  private:
    SkeletonAtlas() = default;
    bool parse(const std::string& text, std::string* problem);

    std::string file_;
    std::string pageFile_;
    RefPtr<Texture> page_;
    std::map<std::string, std::string> values_;
    std::vector<Region> regions_;
};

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

// A node showing a skeleton posed by its animation tracks.
// Rules kept here (tested in tests/engine/SkeletonTest.cpp):
// - Content size is the skeleton's box; the default anchor puts the node's position on the
//   skeleton's root (the bottom centre for the default box). Scale, rotation and actions work
//   as on any node; the bounding box is the skeleton's box.
// - The node retains its data set either way; `ownsData` says whose it is: an owned set (as
//   `createWithFile` makes) goes with the node, a borrowed one (a cache's) stays with its owner.
// - `setAnimation` replaces a track's animation and its queue, from time 0. `addAnimation`
//   queues one: it takes over when the animation before it has played once plus `delay`
//   seconds (delay 0: at its end), carrying over the time past that point; on an empty track
//   it starts after `delay`. A looping animation repeats until something takes over; one that
//   does not loop holds its last pose.
// - Tracks apply in increasing number, a later one overriding the bones it keys.
// - An unknown animation name is logged once per data set and changes nothing.
// - Time advances only while the node is part of the running scene, scaled by `setTimeScale`.
class SkeletonNode : public Node {
  public:
    // Never nullptr: when the files cannot be read the node shows a placeholder box and has
    // an empty (owned) data set.
    static SkeletonNode* createWithFile(const std::string& json, const std::string& atlas,
                                        float scale = 1);
    // nullptr data reads as an empty set.
    static SkeletonNode* createWithData(SkeletonData* data, bool ownsData = false);
    ~SkeletonNode() override;

    bool ownsSkeletonData() const { return ownsData_; }
    SkeletonData* getSkeletonData() const { return data_.get(); }

    void setAnimation(int track, const std::string& name, bool loop);
    void addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    // "" when the track plays nothing.
    std::string getCurrentAnimation(int track) const;
    // Seconds into the track's current animation (not wrapped by looping).
    float getTrackTime(int track) const;
    void clearTrack(int track);
    void clearTracks();
    // -1 when the data set has no animation of that name.
    float getAnimationDuration(const std::string& name) const;
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // The posed bone's space in the node's space; identity for an unknown bone.
    AffineTransform boneToNodeTransform(const std::string& bone) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toTarget) override;
    std::string getDescription() const override { return "SkeletonNode"; }

  protected:
    SkeletonNode() = default;

  private:
    struct Entry {
        const SkeletonData::Animation* animation = nullptr;
        bool loop = false;
        float delay = 0;  // queued entries: wait after the one before has played once
    };
    struct Track {
        Entry current;
        double time = 0;  // seconds into `current`, not wrapped by looping
        std::vector<Entry> queue;
    };

    void useData(SkeletonData* data, bool ownsData);
    const SkeletonData::Animation* lookUp(const std::string& name) const;
    void advanceTrack(Track& track, float dt);
    void computePose() const;

    RefPtr<SkeletonData> data_;
    bool ownsData_ = false;
    RefPtr<Texture> placeholder_;
    float timeScale_ = 1;
    std::map<int, Track> tracks_;
    mutable std::vector<AffineTransform> pose_;  // bone to skeleton space
    mutable bool poseDirty_ = true;
};

}  // namespace engine
