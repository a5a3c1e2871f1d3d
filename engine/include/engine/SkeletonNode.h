#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/SkeletonData.h"

namespace engine {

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
