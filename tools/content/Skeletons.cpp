/*
 * Turns a manifest entry into a skeleton's JSON text or a small text atlas and writes it under the
 * output directory. skeletonJson parses the box size and the animation list, then builds bones,
 * slots and animations in one ordered JSON document, which writeSkeleton saves. Bone and slot
 * measures are fractions of the box, so the figure scales with it, while the animations' shifts
 * are fixed units. Bones, slots and animation tracks refer to one another by name, so renaming a
 * bone means changing it in all three places. writeAtlas works separately from the same kind of
 * entry.
 */
#include "Skeletons.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace content {

namespace {

using Json = nlohmann::ordered_json;

// Lengths to a tenth of a unit and times to a millisecond keep the file readable.
double tenth(double v) {
    return std::round(v * 10) / 10;
}
double milli(double v) {
    return std::round(v * 1000) / 1000;
}

struct Animation {
    std::string name;
    double seconds;
};

// Splits "Idle:2,Wave:1.5" at the commas, then at the first colon of each item. An empty name,
// trailing text after the number, or a length that is zero, negative or NaN fails the whole list,
// as does an empty list. On failure `out` may already hold the earlier items.
bool parseAnimations(const std::string& list, std::vector<Animation>& out) {
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        auto colon = item.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        char* end = nullptr;
        double seconds = std::strtod(item.c_str() + colon + 1, &end);
        if (!end || *end != 0 || !(seconds > 0)) return false;
        out.push_back({item.substr(0, colon), seconds});
    }
    return !out.empty();
}

// Colours per skeleton: the menu's doctor in scrubs, the baby in pink, the finale's mother.
struct Outfit {
    const char* skin;
    const char* body;
    const char* legs;
};

// rfind with position 0 can match only at the start, so these are prefix tests; a name matching
// neither gets the last outfit.
Outfit outfitFor(const std::string& name) {
    if (name.rfind("Baby", 0) == 0) return {"#f2c2a0ff", "#f4b6c2ff", "#f4b6c2ff"};
    if (name.rfind("Phase_1", 0) == 0) return {"#e8b090ff", "#b39ddbff", "#7e57c2ff"};
    return {"#e8b090ff", "#3aa6a0ff", "#2d6f8fff"};
}

// x and y are offsets from the parent: the head's 0.42 * h puts it at the end of a body 0.42 * h
// long. A null parent leaves the key out, which marks the root.
Json bone(const char* name, const char* parent, double x, double y, double length) {
    Json b = {{"name", name}};
    if (parent) b["parent"] = parent;
    b["x"] = tenth(x);
    b["y"] = tenth(y);
    b["rotation"] = 0;
    b["length"] = tenth(length);
    return b;
}

// The one name serves as both slot and bone, so it must match a bone in the document.
Json slot(const char* name, double x, double y, double w, double h, const char* colour) {
    return {{"name", name},
            {"bone", name},
            {"attachment",
             {{"x", tenth(x)},
              {"y", tenth(y)},
              {"width", tenth(w)},
              {"height", tenth(h)},
              {"color", colour}}}};
}

// Keys that swing a bone out and back: t = 0, d/4, d/2, 3d/4, d.
Json swing(double d, double degrees) {
    // With d = 2 and 10 degrees the keys are 0:0, 0.5:10, 1:0, 1.5:-10 and 2:0. The caller passes
    // d already rounded, so the last key falls exactly on the duration.
    return Json::array(
        {{0, 0}, {milli(d / 4), degrees}, {milli(d / 2), 0}, {milli(3 * d / 4), -degrees}, {d, 0}});
}

// The motion depends on the position in the list, not on the name: the fourth animation moves like
// the first.
Json animationFor(size_t index, double seconds) {
    Json bones;
    // The fractions come from the rounded duration: 1.25 s gives 0.313, 0.625 and 0.938.
    double d = milli(seconds), half = milli(d / 2), quarter = milli(d / 4),
           threeQuarters = milli(3 * d / 4);
    switch (index % 3) {
        case 0:  // breathing and a slow nod
            bones["body"]["rotate"] = Json::array({{0, 0}, {half, 3}, {d, 0}});
            bones["head"]["rotate"] = Json::array({{0, 0}, {half, -6}, {d, 0}});
            bones["body"]["scale"] = Json::array({{0, 1, 1}, {half, 1.02, 0.98}, {d, 1, 1}});
            break;
        case 1:  // a wave of the right arm
            bones["arm_r"]["rotate"] =
                Json::array({{0, 0}, {quarter, 120}, {half, 90}, {threeQuarters, 120}, {d, 0}});
            bones["head"]["translate"] = Json::array({{0, 0, 0}, {half, 0, 6}, {d, 0, 0}});
            bones["arm_l"]["rotate"] = swing(d, 10);
            break;
        default:  // a bounce with both arms up
            // The body and legs hang from the hips, so moving this one bone lifts the whole
            // figure.
            bones["hips"]["translate"] = Json::array({{0, 0, 0}, {half, 0, 12}, {d, 0, 0}});
            bones["arm_l"]["rotate"] = Json::array({{0, 0}, {half, -140}, {d, 0}});
            bones["arm_r"]["rotate"] = Json::array({{0, 0}, {half, 140}, {d, 0}});
            bones["head"]["rotate"] = swing(d, 12);
            break;
    }
    return {{"duration", d}, {"bones", bones}};
}

}  // namespace

std::string skeletonJson(const Entry& entry) {
    auto size = parsePixelSize(entry.size);
    std::vector<Animation> animations;
    auto words = lookWords(entry.look);
    // The order matters: front() needs a non-empty list, so emptiness is tested before parsing.
    if (!size || words.empty() || !parseAnimations(words.front(), animations)) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": want 'WxH' and 'Name:seconds,...', got '" + entry.size +
                                    "' '" + entry.look + "'");
        return {};
    }
    double w = size->width, h = size->height;
    Outfit outfit = outfitFor(entry.name);
    Json doc;
    doc["skeleton"] = {{"width", w}, {"height", h}};
    // Stacked up, hips at 0.30, body 0.42 and head 0.26 reach 0.98 of the height, just inside the
    // box.
    doc["bones"] = Json::array({
        bone("root", nullptr, 0, 0, 0),
        bone("hips", "root", 0, 0.30 * h, 0),
        bone("body", "hips", 0, 0, 0.42 * h),
        bone("head", "body", 0, 0.42 * h, 0.26 * h),
        bone("arm_l", "body", -0.33 * w, 0.38 * h, 0.32 * h),
        bone("arm_r", "body", 0.33 * w, 0.38 * h, 0.32 * h),
        bone("leg_l", "hips", -0.12 * w, 0, 0.30 * h),
        bone("leg_r", "hips", 0.12 * w, 0, 0.30 * h),
    });
    // Slots in drawing order: legs and arms behind the body, the head in front.
    doc["slots"] = Json::array({
        slot("leg_l", 0, -0.15 * h, 0.18 * w, 0.30 * h, outfit.legs),
        slot("leg_r", 0, -0.15 * h, 0.18 * w, 0.30 * h, outfit.legs),
        slot("arm_l", 0, -0.15 * h, 0.16 * w, 0.30 * h, outfit.skin),
        slot("arm_r", 0, -0.15 * h, 0.16 * w, 0.30 * h, outfit.skin),
        slot("body", 0, 0.21 * h, 0.50 * w, 0.42 * h, outfit.body),
        slot("head", 0, 0.13 * h, 0.46 * w, 0.26 * h, outfit.skin),
    });
    Json anims = Json::object();
    for (size_t i = 0; i < animations.size(); ++i) {
        // A repeated name overwrites the earlier animation, yet still counts towards the index
        // that picks the motion.
        anims[animations[i].name] = animationFor(i, animations[i].seconds);
    }
    doc["animations"] = anims;
    return doc.dump(1, '\t') + "\n";
}

bool writeSkeleton(const Entry& entry, const std::string& outDir) {
    std::string text = skeletonJson(entry);
    // Empty text means skeletonJson has already reported the error, so no file is opened or
    // truncated.
    if (text.empty()) return false;
    std::ofstream out(outDir + "/" + entry.name, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) reportError(entry.name, "cannot write the skeleton");
    return bool(out);
}

bool writeAtlas(const Entry& entry, const std::string& outDir) {
    auto size = parsePixelSize(entry.size);
    auto page = lookValue(entry.look, "page");
    if (!size || !page) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": want 'WxH' and 'page=NAME.png'");
        return false;
    }
    std::ofstream out(outDir + "/" + entry.name, std::ios::binary | std::ios::trunc);
    // Only the page header is written, with no regions after it.
    out << *page << "\n"
        << "size: " << size->width << "," << size->height << "\n"
        << "format: RGBA8888\n"
        << "filter: Linear,Linear\n"
        << "repeat: none\n";
    if (!out) reportError(entry.name, "cannot write the atlas");
    return bool(out);
}

}  // namespace content
