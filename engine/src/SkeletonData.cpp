/*
 * Builds a data set of bones, slots and animations from a skeleton's JSON text. createFromFile
 * hands a fresh set to SkeletonReader, which fills it in place and throws on the first problem;
 * the exception is caught there, logged and turned into null. Bones are read before slots and
 * animations, because both turn bone names into indices through findBone. Those indices and the
 * parent-first order of the bones are what SkeletonNode later relies on to pose and draw.
 */
#include "engine/SkeletonData.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "TextLimits.h"
#include "cairo/RoundedBox.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;  // keeps the animations in file order
}  // namespace

// Reads the JSON into a data set; throws std::runtime_error naming what is wrong.
class SkeletonReader {
  public:
    // Keeps a reference and writes straight into data, so a throw leaves it partly filled;
    // createFromFile then returns null instead of that set.
    SkeletonReader(SkeletonData& data, float scale) : data_(data), scale_(scale) {}

    void read(const std::string& text) {
        // The reader walks the tree recursively: a file nested absurdly deep is refused first.
        if (jsonNestingDepth(text) > kMaxJsonDepth) fail("nested too deep");
        // With exceptions turned off, broken text comes back as a discarded value, which the next
        // check turns into this reader's own error.
        Json root = Json::parse(text, nullptr, false);
        if (root.is_discarded()) fail("not valid JSON");
        if (!root.is_object()) fail("the top level is not an object");
        // All four sections are optional: member gives null for an absent one and its read method
        // returns at once. The order matters, as slots and animations look up bones.
        readBox(member(root, "skeleton", Json::value_t::object));
        readBones(member(root, "bones", Json::value_t::array));
        readSlots(member(root, "slots", Json::value_t::array));
        readAnimations(member(root, "animations", Json::value_t::object));
    }

  private:
    [[noreturn]] static void fail(const std::string& why) { throw std::runtime_error(why); }

    // An optional member of a given type; null when absent. Never copied: a copy of a subtree
    // would recurse through it.
    static const Json* member(const Json& object, const char* key, Json::value_t type) {
        auto it = object.find(key);
        if (it == object.end() || it->is_null()) return nullptr;
        // number_float stands for any number here, so a whole number such as 3 is accepted too;
        // other types must match exactly.
        const bool ok = type == Json::value_t::number_float ? it->is_number() : it->type() == type;
        if (!ok) fail(std::string("\"") + key + "\" has the wrong type");
        return &*it;
    }

    static float number(const Json& object, const char* key, float def) {
        const Json* v = member(object, key, Json::value_t::number_float);
        return v ? v->get<float>() : def;
    }

    static std::string text(const Json& object, const char* key) {
        const Json* v = member(object, key, Json::value_t::string);
        return v ? v->get<std::string>() : std::string();
    }

    // Takes #rrggbb or #rrggbbaa; "#ff8000" gives 255, 128, 0 with alpha left at 255. The tail
    // character rejects a short digit pair: "#12345g" has the right length but converts four
    // items, not three.
    static Color4B color(const std::string& hex) {
        unsigned r = 0, g = 0, b = 0, a = 255;
        char tail = 0;
        const bool six =
            hex.size() == 7 && std::sscanf(hex.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &tail) == 3;
        const bool eight = hex.size() == 9 &&
                           std::sscanf(hex.c_str(), "#%2x%2x%2x%2x%c", &r, &g, &b, &a, &tail) == 4;
        if (!six && !eight) fail("bad colour \"" + hex + "\"");
        return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                static_cast<uint8_t>(a)};
    }

    // Finds only bones already read; user says in the error message who asked for the bone.
    int boneIndex(const std::string& name, const std::string& user) const {
        int index = data_.findBone(name);
        if (index < 0) fail(user + " names an unknown bone \"" + name + "\"");
        return index;
    }

    void readBox(const Json* box) {
        if (!box) return;
        const float w = number(*box, "width", 0), h = number(*box, "height", 0);
        data_.size_ = {std::max(0.0f, w) * scale_, std::max(0.0f, h) * scale_};
        // Without an x the box is centred on the skeleton's origin: width 100 gives -50 before
        // scaling. Without a y it starts at the origin's height.
        data_.boxOrigin_ = {number(*box, "x", -w / 2) * scale_, number(*box, "y", 0) * scale_};
    }

    // A parent must stand earlier in the file than its children, since boneIndex sees only bones
    // pushed so far; a bone naming itself fails too. Each parent index is therefore smaller than
    // the child's, and computePose needs that to work in one pass.
    void readBones(const Json* bones) {
        if (!bones) return;
        for (const Json& b : *bones) {
            if (!b.is_object()) fail("a bone is not an object");
            SkeletonData::Bone bone;
            bone.name = text(b, "name");
            if (bone.name.empty()) fail("a bone has no name");
            if (data_.findBone(bone.name) >= 0) fail("bone \"" + bone.name + "\" is defined twice");
            const std::string parent = text(b, "parent");
            if (!parent.empty()) bone.parent = boneIndex(parent, "bone \"" + bone.name + "\"");
            // Lengths are multiplied by scale_, angles and scale factors are not: at scale 0.5 an
            // x of 40 becomes 20 while a scaleX of 2 stays 2.
            bone.x = number(b, "x", 0) * scale_;
            bone.y = number(b, "y", 0) * scale_;
            bone.rotation = number(b, "rotation", 0);
            bone.scaleX = number(b, "scaleX", 1);
            bone.scaleY = number(b, "scaleY", 1);
            bone.length = number(b, "length", 0) * scale_;
            data_.bones_.push_back(bone);
        }
    }

    // File order is kept and becomes the drawing order, so later slots cover earlier ones.
    void readSlots(const Json* slots) {
        if (!slots) return;
        for (const Json& s : *slots) {
            if (!s.is_object()) fail("a slot is not an object");
            SkeletonData::Slot slot;
            slot.name = text(s, "name");
            // A missing bone reads as an empty name, which no bone can have, so a slot without a
            // bone is refused.
            slot.bone = boneIndex(text(s, "bone"), "slot \"" + slot.name + "\"");
            if (const Json* found = member(s, "attachment", Json::value_t::object)) {
                const Json& a = *found;
                slot.hasAttachment = true;
                SkeletonData::Attachment& att = slot.attachment;
                att.x = number(a, "x", 0) * scale_;
                att.y = number(a, "y", 0) * scale_;
                att.width = std::max(0.0f, number(a, "width", 0)) * scale_;
                att.height = std::max(0.0f, number(a, "height", 0)) * scale_;
                att.rotation = number(a, "rotation", 0);
                const std::string hex = text(a, "color");
                if (!hex.empty()) att.color = color(hex);
                att.region = text(a, "region");
                // Made from the scaled size and the colour, so it must come after both are read.
                // SkeletonNode::draw shows this box when the region can't be used.
                att.box = makeRoundedBox(att.width, att.height, att.color);
            }
            data_.slots_.push_back(std::move(slot));
        }
    }

    // Each keyframe is an array of a time and then one or two values: [0.5, 30] for rotate, [0.5,
    // 10, 20] for translate and scale. Only the values take valueScale, never the time. lastTime
    // is raised, not reset, so it gathers the latest key over all timelines of an animation.
    std::vector<SkeletonData::Key> keys(const Json* list, size_t values, float valueScale,
                                        float* lastTime) {
        std::vector<SkeletonData::Key> out;
        if (!list) return out;
        for (const Json& k : *list) {
            if (!k.is_array() || k.size() != values + 1) fail("a keyframe has the wrong size");
            for (const Json& n : k)
                if (!n.is_number()) fail("a keyframe holds a non-number");
            SkeletonData::Key key;
            key.time = k[0].get<float>();
            key.a = k[1].get<float>() * valueScale;
            key.b = values > 1 ? k[2].get<float>() * valueScale : 0;
            out.push_back(key);
            *lastTime = std::max(*lastTime, key.time);
        }
        // Sampling does a binary search and needs rising times. The stable sort keeps keys with
        // equal times in file order, so the last of them starts the next stretch.
        std::stable_sort(
            out.begin(), out.end(),
            [](const SkeletonData::Key& x, const SkeletonData::Key& y) { return x.time < y.time; });
        return out;
    }

    void readAnimations(const Json* animations) {
        if (!animations) return;
        for (const auto& [name, a] : animations->items()) {
            if (!a.is_object()) fail("animation \"" + name + "\" is not an object");
            SkeletonData::Animation anim;
            anim.name = name;
            float lastTime = 0;
            if (const Json* bones = member(a, "bones", Json::value_t::object)) {
                for (const auto& [boneName, timelines] : bones->items()) {
                    if (!timelines.is_object())
                        fail("a timeline of \"" + name + "\" is not an object");
                    SkeletonData::BoneTimeline t;
                    t.bone = boneIndex(boneName, "animation \"" + name + "\"");
                    t.rotate =
                        keys(member(timelines, "rotate", Json::value_t::array), 1, 1, &lastTime);
                    t.translate = keys(member(timelines, "translate", Json::value_t::array), 2,
                                       scale_, &lastTime);
                    t.scale =
                        keys(member(timelines, "scale", Json::value_t::array), 2, 1, &lastTime);
                    anim.bones.push_back(std::move(t));
                }
            }
            // Without a duration the animation ends at its latest key: timelines ending at 0.5 and
            // 1.2 give 1.2. A negative duration becomes 0.
            anim.duration = std::max(0.0f, number(a, "duration", lastTime));
            data_.infos_.push_back({anim.name, anim.duration});
            data_.animations_.push_back(std::move(anim));
        }
    }

    SkeletonData& data_;
    float scale_;
};

// Gives an empty, autoreleased set; SkeletonNode also uses one when it has no readable data.
SkeletonData* SkeletonData::create() {
    auto* data = new SkeletonData();
    data->autorelease();
    return data;
}

// The atlas is loaded first, and if that fails the JSON is not read at all.
SkeletonData* SkeletonData::createFromFiles(const std::string& json, const std::string& atlas,
                                            float scale) {
    SkeletonAtlas* loaded = SkeletonAtlas::createFromFile(atlas);
    if (!loaded) return nullptr;
    return createFromFile(json, loaded, scale);
}

SkeletonData* SkeletonData::createFromFile(const std::string& json, SkeletonAtlas* atlas,
                                           float scale) {
    SkeletonData* data = create();
    data->file_ = json;
    data->atlas_ = atlas;
    std::string text = FileUtils::instance().getStringFromFile(json);
    std::string problem = text.empty() ? "missing or empty" : "";
    if (problem.empty()) {
        try {
            SkeletonReader(*data, scale).read(text);
        } catch (const std::exception& e) {
            // The catch takes std::exception, so errors thrown by the JSON library end up in the
            // same log line as the reader's own.
            problem = e.what();
        }
    }
    if (!problem.empty()) {
        errorLog("Error reading skeleton data file.");
        errorLog("skeleton file %s: %s", json.c_str(), problem.c_str());
        return nullptr;
    }
    return data;
}

// The pointer leads into animations_, and SkeletonNode keeps it in its tracks, so the list must
// not change while a node plays from it.
const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

// -1 tells an unknown name apart from an animation that lasts 0 seconds.
float SkeletonData::findAnimationDuration(const std::string& name) const {
    const Animation* a = findAnimation(name);
    return a ? a->duration : -1.0f;
}

int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
