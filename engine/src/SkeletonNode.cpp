/*
 * Plays skeleton animations on numbered tracks and draws the slots in the resulting pose. update
 * moves the track times and marks the pose dirty; computePose rebuilds it only when draw or
 * boneToNodeTransform asks for it, so anything that changes a track must set poseDirty_. Bone
 * transforms are in skeleton space, and both users shift them by the box origin to reach node
 * space. When the files can't be read, the node holds an empty data set and draws a placeholder
 * picture.
 */
#include "engine/SkeletonNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "PathNames.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

constexpr int kPlaceholderSide = 64;
// Frame steps add up in floating point; a queued animation must not lose a frame to that.
constexpr double kTakeOverSlack = 1e-4;

AffineTransform translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

// Positive degrees turn clockwise on screen, as Node rotations do.
AffineTransform rotationScale(float degrees, float sx, float sy) {
    // At 90 degrees and scale 1 the point (1, 0) goes to (0, -1), which is down when y points up.
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    return {c * sx, -s * sx, s * sy, c * sy, 0, 0};
}

// The right factor applies first: a point is scaled and turned about the bone's origin, then moved
// in the parent's axes.
AffineTransform boneLocal(float x, float y, float rotation, float sx, float sy) {
    return translation(x, y) * rotationScale(rotation, sx, sy);
}

// Returns the first value and writes the second to b. The list must not be empty, which
// computePose checks before each call. Times before the first key or after the last hold that
// key's values.
float sampleA(const std::vector<SkeletonData::Key>& keys, float t, float* b) {
    if (t <= keys.front().time) {
        *b = keys.front().b;
        return keys.front().a;
    }
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float time, const SkeletonData::Key& k) { return time < k.time; });
    if (next == keys.end()) {
        *b = keys.back().b;
        return keys.back().a;
    }
    // next is the first key later than t, so prev is at or before it. With a = 10 at time 0 and a
    // = 20 at time 2, t = 0.5 gives f = 0.25 and the result 12.5.
    const SkeletonData::Key& prev = *(next - 1);
    const float span = next->time - prev.time;
    const float f = span > 0 ? (t - prev.time) / span : 1.0f;
    *b = prev.b + (next->b - prev.b) * f;
    return prev.a + (next->a - prev.a) * f;
}

}  // namespace

SkeletonNode* SkeletonNode::createWithFile(const std::string& json, const std::string& atlas,
                                           float scale) {
    SkeletonData* data = SkeletonData::createFromFiles(json, atlas, scale);
    const bool unreadable = !data;
    if (unreadable) {
        data = SkeletonData::create();
        // The empty set takes the file name so that lookUp can name the file when an animation is
        // missing.
        data->file_ = json;
    }
    SkeletonNode* node = createWithData(data, true);
    if (unreadable) {
        node->placeholder_ =
            Texture::createPlaceholder(kPlaceholderSide, kPlaceholderSide, baseName(json));
        // Must follow createWithData, where useData sets the content size from the empty data set.
        node->setContentSize({kPlaceholderSide, kPlaceholderSide});
    }
    return node;
}

SkeletonNode* SkeletonNode::createWithData(SkeletonData* data, bool ownsData) {
    auto* node = new SkeletonNode();
    node->init();
    node->autorelease();
    // Null becomes an empty set because the other methods use data_ without testing it.
    node->useData(data ? data : SkeletonData::create(), ownsData);
    return node;
}

SkeletonNode::~SkeletonNode() = default;

void SkeletonNode::useData(SkeletonData* data, bool ownsData) {
    data_ = data;
    ownsData_ = ownsData;
    const Size size = data->getSize();
    const Vec2 origin = data->getBoxOrigin();
    setContentSize(size);
    // Puts the anchor on the skeleton's own origin: width 100 with a box origin x of -50 gives
    // 0.5. A box without width or height would divide by zero, so it gets the bottom centre
    // values.
    setAnchorPoint({size.width > 0 ? -origin.x / size.width : 0.5f,
                    size.height > 0 ? -origin.y / size.height : 0.0f});
    poseDirty_ = true;
}

// firstMissingReport is asked only after a failed search and decides whether the miss is logged.
const SkeletonData::Animation* SkeletonNode::lookUp(const std::string& name) const {
    const SkeletonData::Animation* a = data_->findAnimation(name);
    if (!a && data_->firstMissingReport(name))
        errorLog("skeleton %s has no animation \"%s\"",
                 data_->getFileName().empty() ? "(empty data set)" : data_->getFileName().c_str(),
                 name.c_str());
    return a;
}

// An unknown name leaves the track playing as it was; a known one starts from time 0 and drops
// whatever was queued.
void SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonData::Animation* a = lookUp(name);
    if (!a) return;
    Track& t = tracks_[track];
    t.current = {a, loop, 0};
    t.time = 0;
    t.queue.clear();
    poseDirty_ = true;
}

void SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonData::Animation* a = lookUp(name);
    if (!a) return;
    // On an unused track this creates an entry with no current animation; its played time counts
    // as 0, so the first queued animation starts once its delay has passed.
    tracks_[track].queue.push_back({a, loop, std::max(0.0f, delay)});
}

std::string SkeletonNode::getCurrentAnimation(int track) const {
    auto it = tracks_.find(track);
    if (it == tracks_.end() || !it->second.current.animation) return {};
    return it->second.current.animation->name;
}

float SkeletonNode::getTrackTime(int track) const {
    auto it = tracks_.find(track);
    // The time is not wrapped for a looping animation, so it can be greater than the duration.
    return it == tracks_.end() ? 0.0f : static_cast<float>(it->second.time);
}

void SkeletonNode::clearTrack(int track) {
    tracks_.erase(track);
    poseDirty_ = true;
}

void SkeletonNode::clearTracks() {
    tracks_.clear();
    poseDirty_ = true;
}

float SkeletonNode::getAnimationDuration(const std::string& name) const {
    return data_->findAnimationDuration(name);
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonNode::update(float dt) {
    for (auto& [number, track] : tracks_) advanceTrack(track, dt * timeScale_);
    poseDirty_ = true;
}

// A queued animation takes over when the current one's duration plus the delay has passed, and the
// surplus time carries over: duration 1 and delay 0.5 at time 1.6 start the next one at 0.1. The
// loop lets one long step pass several entries.
void SkeletonNode::advanceTrack(Track& track, float dt) {
    track.time += dt;
    while (!track.queue.empty()) {
        const double playedOnce = track.current.animation ? track.current.animation->duration : 0;
        const double takeOver = playedOnce + track.queue.front().delay;
        if (track.time + kTakeOverSlack < takeOver) break;
        // The slack can switch slightly early, at 0.99995 for a takeover at 1, and the difference
        // would then be negative.
        track.time = std::max(0.0, track.time - takeOver);
        track.current = track.queue.front();
        track.queue.erase(track.queue.begin());
    }
}

// Works in three steps: copy the setup values, let the tracks replace them, then chain each bone
// to its parent. It is const and fills the cached pose_, so draw and boneToNodeTransform share one
// result per change.
void SkeletonNode::computePose() const {
    if (!poseDirty_) return;
    poseDirty_ = false;
    const auto& bones = data_->bones();
    struct Local {
        float x, y, rotation, sx, sy;
    };
    std::vector<Local> local(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        local[i] = {bones[i].x, bones[i].y, bones[i].rotation, bones[i].scaleX, bones[i].scaleY};

    for (const auto& [number, track] : tracks_) {
        const SkeletonData::Animation* anim = track.current.animation;
        if (!anim) continue;
        float t = 0;
        // A loop wraps, so time 2.5 with duration 1 samples 0.5; otherwise the last moment is
        // held. A duration of 0 samples time 0 and keeps fmod from dividing by zero.
        if (anim->duration > 0)
            t = static_cast<float>(track.current.loop
                                       ? std::fmod(track.time, anim->duration)
                                       : std::min<double>(track.time, anim->duration));
        // Keys are relative to the setup pose: rotation 30 with a key of 15 gives 45, and scales
        // multiply. As setup is the base each time, a track visited later replaces a bone's
        // earlier result instead of adding to it.
        for (const SkeletonData::BoneTimeline& timeline : anim->bones) {
            const SkeletonData::Bone& setup = bones[timeline.bone];
            Local& l = local[timeline.bone];
            float b = 0;
            if (!timeline.rotate.empty())
                l.rotation = setup.rotation + sampleA(timeline.rotate, t, &b);
            if (!timeline.translate.empty()) {
                l.x = setup.x + sampleA(timeline.translate, t, &b);
                l.y = setup.y + b;
            }
            if (!timeline.scale.empty()) {
                l.sx = setup.scaleX * sampleA(timeline.scale, t, &b);
                l.sy = setup.scaleY * b;
            }
        }
    }

    pose_.assign(bones.size(), AffineTransform::identity());
    for (size_t i = 0; i < bones.size(); ++i) {
        const Local& l = local[i];
        const AffineTransform own = boneLocal(l.x, l.y, l.rotation, l.sx, l.sy);
        // The parent's entry is already final, because readBones accepts only parents listed
        // before their children.
        pose_[i] = bones[i].parent >= 0 ? pose_[bones[i].parent] * own : own;
    }
}

// Gives the identity for an unknown bone. The shift by the box origin matches draw, so a point in
// bone space lands where the bone's picture is drawn.
AffineTransform SkeletonNode::boneToNodeTransform(const std::string& bone) const {
    const int index = data_->findBone(bone);
    if (index < 0) return AffineTransform::identity();
    computePose();
    const Vec2 origin = data_->getBoxOrigin();
    return translation(-origin.x, -origin.y) * pose_[index];
}

void SkeletonNode::draw(Renderer& renderer, const AffineTransform& toTarget) {
    const Color4B tint{color_.r, color_.g, color_.b, opacity_};
    if (placeholder_) {
        renderer.drawTexture(placeholder_.get(), Rect(0, 0, kPlaceholderSide, kPlaceholderSide),
                             toTarget, tint, kBlendNormal);
        return;
    }
    computePose();
    const Vec2 origin = data_->getBoxOrigin();
    const AffineTransform skeletonToTarget = toTarget * translation(-origin.x, -origin.y);
    SkeletonAtlas* atlas = data_->getAtlas();
    Texture* page = atlas ? atlas->getPageTexture() : nullptr;

    for (const SkeletonData::Slot& slot : data_->slots()) {
        if (!slot.hasAttachment) continue;
        const SkeletonData::Attachment& att = slot.attachment;
        if (att.width <= 0 || att.height <= 0) continue;
        Texture* texture = att.box.get();
        Rect source(0, 0, static_cast<float>(texture->getPixelsWide()),
                    static_cast<float>(texture->getPixelsHigh()));
        // Stays null without a page, a region name or a match, and the attachment's own box is
        // then drawn.
        const SkeletonAtlas::Region* region =
            page && !att.region.empty() ? atlas->findRegion(att.region) : nullptr;
        if (region) {
            const Rect& r = region->bounds;
            const float pageH = static_cast<float>(page->getPixelsHigh());
            // An empty region, or one reaching past the page's width or height, also falls back to
            // the box.
            const bool fits = r.size.width > 0 && r.size.height > 0 &&
                              r.getMaxX() <= page->getPixelsWide() && r.getMaxY() <= pageH;
            if (fits) {
                texture = page;
                // Atlas bounds count down from the top of the page while the source rectangle
                // counts up from the bottom: on a page 256 high, y 10 and height 30 give 216.
                source = Rect(r.origin.x, pageH - r.getMaxY(), r.size.width, r.size.height);
            }
        }
        // Read from right to left: stretch the source to the attachment's size, centre it on the
        // origin, turn it, then move it to its place on the bone. A source 100 wide shown 50 wide
        // is scaled by 0.5.
        const AffineTransform place =
            translation(att.x, att.y) * rotationScale(att.rotation, 1, 1) *
            translation(-att.width / 2, -att.height / 2) *
            rotationScale(0, att.width / source.size.width, att.height / source.size.height);
        renderer.drawTexture(texture, source, skeletonToTarget * pose_[slot.bone] * place, tint,
                             kBlendNormal);
    }
}

}  // namespace engine
