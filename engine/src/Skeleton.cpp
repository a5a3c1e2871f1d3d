/*
 * Loads a bone skeleton from a JSON file plus a text atlas, plays its animations on numbered
 * tracks and draws the result. The atlas parser and SkeletonReader run once at load and fill a
 * SkeletonData, whose animations the node's tracks then point into. Each update moves the track
 * times and marks the pose dirty; the pose is rebuilt only when a draw or a bone query needs it.
 * Load errors are logged and give null, except that a node made from files always exists and shows
 * a placeholder instead.
 */
#include "engine/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>

#include "CairoTexture.h"
#include "TextLimits.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;  // keeps the animations in file order

// Caps the picture, not the attachment: draw stretches the box to the attachment's size, so one
// 3000 units wide is drawn from 2048 pixels at about 1.46 times.
constexpr int kMaxBoxSide = 2048;
constexpr int kPlaceholderSide = 64;
// Frame steps add up in floating point; a queued animation must not lose a frame to that.
constexpr double kTakeOverSlack = 1e-4;

// "\n" is not in the set because parse has already split on it; "\r" is, so files with CRLF line
// ends read the same.
std::string trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Keeps the trailing slash so that a name can be appended directly: "a/b.json" gives "a/",
// "b.json" gives "".
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A picture named inside a content file: a content name as it is (the texture cache's key),
// else beside that file.
std::string pagePath(const std::string& file, const std::string& name) {
    FileUtils& files = FileUtils::instance();
    if (files.isFileExist(name)) return name;
    // When neither place has the picture the plain name is returned, so the failure surfaces under
    // the name the content file used.
    std::string beside = directoryOf(files.fullPathForFilename(file)) + name;
    return files.isFileExist(beside) ? beside : name;
}

// The final %c catches trailing text: "12, 34" converts two items and passes, "12, 34px" converts
// three and fails, "12" converts one and fails. On failure the outputs may be partly written.
bool parsePair(const std::string& value, float* a, float* b) {
    char tail = 0;
    return std::sscanf(value.c_str(), " %f , %f %c", a, b, &tail) == 2;
}

AffineTransform translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

// Positive degrees turn clockwise on screen, as Node rotations do.
AffineTransform rotationScale(float degrees, float sx, float sy) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    return {c * sx, -s * sx, s * sy, c * sy, 0, 0};
}

// Scale and rotation act first and the move last, so x and y are measured along the parent's axes
// and the bone's own rotation does not swing its offset.
AffineTransform boneLocal(float x, float y, float rotation, float sx, float sy) {
    return translation(x, y) * rotationScale(rotation, sx, sy);
}

// A rounded, outlined box of one colour: the look of an attachment without a picture region.
Texture* makeBox(float width, float height, Color4B color) {
    // At least one pixel a side, so a zero-sized attachment still gets a valid texture; draw skips
    // such attachments anyway.
    const int w = std::clamp(static_cast<int>(std::ceil(width)), 1, kMaxBoxSide);
    const int h = std::clamp(static_cast<int>(std::ceil(height)), 1, kMaxBoxSide);
    Texture* box = Texture::create(w, h);
    cairo_surface_t* surface = cairoSurface(*box);
    cairo_t* cr = cairo_create(surface);
    const double line = std::min({2.0, w / 4.0, h / 4.0});
    const double r = std::max(0.0, std::min(w, h) * 0.2 - line / 2);
    const double x0 = line / 2, y0 = line / 2, x1 = w - line / 2, y1 = h - line / 2;
    cairo_new_sub_path(cr);
    // Cairo joins each arc to the end of the one before with a straight line, so four corner arcs
    // and the close make the whole outline.
    cairo_arc(cr, x1 - r, y0 + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x0 + r, y0 + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    const double a = color.a / 255.0;
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, a);
    // The path has to survive the fill because the stroke below reuses it.
    cairo_fill_preserve(cr);
    // Dividing by 400 instead of 255 gives the outline about 64% of the fill's brightness, so it
    // shows against any fill but black.
    cairo_set_source_rgba(cr, color.r / 400.0, color.g / 400.0, color.b / 400.0, a);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back; it must reach the pixels before the texture is marked as
    // changed.
    cairo_surface_flush(surface);
    markTextureChanged(*box);
    return box;
}

// Linear interpolation that returns the first value and writes the second to *b. The keys must be
// non-empty and sorted by time; outside their range the nearest end key holds. With keys a=10 at 0
// s and a=30 at 2 s, t=0.5 gives f=0.25 and a=15.
float sampleA(const std::vector<SkeletonData::Key>& keys, float t, float* b) {
    if (t <= keys.front().time) {
        *b = keys.front().b;
        return keys.front().a;
    }
    // Finds the first key strictly later than t. It cannot be the first key, as t is already past
    // that one, so stepping back is valid. Where two inner keys share a time, the second applies
    // from that moment on, which makes an instant jump.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float time, const SkeletonData::Key& k) { return time < k.time; });
    if (next == keys.end()) {
        *b = keys.back().b;
        return keys.back().a;
    }
    const SkeletonData::Key& prev = *(next - 1);
    const float span = next->time - prev.time;
    const float f = span > 0 ? (t - prev.time) / span : 1.0f;
    *b = prev.b + (next->b - prev.b) * f;
    return prev.a + (next->a - prev.a) * f;
}

}  // namespace

// --- atlas

SkeletonAtlas* SkeletonAtlas::createFromFile(const std::string& file) {
    auto* atlas = new SkeletonAtlas();
    atlas->autorelease();
    atlas->file_ = file;
    // An empty string means success throughout the loading code; the first problem found is the
    // one logged.
    std::string problem;
    std::string text = FileUtils::instance().getStringFromFile(file);
    if (text.empty()) problem = "missing or empty";
    if (problem.empty()) atlas->parse(text, &problem);
    if (!problem.empty()) {
        errorLog("Error reading atlas file.");
        errorLog("skeleton atlas %s: %s", file.c_str(), problem.c_str());
        return nullptr;
    }
    // The result is not checked here: draw copes with a null page by using the coloured boxes.
    atlas->page_ = TextureCache::instance().addImage(pagePath(file, atlas->pageFile_));
    return atlas;
}

// Works line by line with one page per atlas. The first non-blank line names the picture; after
// it, a line without a colon opens a region and a "key: value" line belongs either to that region
// or to the page.
bool SkeletonAtlas::parse(const std::string& text, std::string* problem) {
    Region* region = nullptr;
    size_t start = 0;
    // The "<=" lets a last line without a newline through; start then becomes size + 1 and ends
    // the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        const std::string line = trim(raw);
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (pageFile_.empty()) {
            if (colon != std::string::npos) {
                *problem = "its first line names no page picture";
                return false;
            }
            pageFile_ = line;
            continue;
        }
        if (colon == std::string::npos) {
            regions_.push_back({line, {}});
            // Taken anew after each push_back, because growing the list may move the regions.
            region = &regions_.back();
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        // Indentation is judged on the raw line since trim has removed it. "size: 512,512" at the
        // margin is a page value, while "  size: 32, 40" below a region name sets that region's
        // bounds.
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        if (!indented || !region) {
            values_[key] = value;
            continue;
        }
        float a = 0, b = 0;
        if (key != "xy" && key != "size") continue;  // rotate, orig, offset, index: not used
        // One malformed pair rejects the whole atlas rather than leaving a region with half-read
        // bounds.
        if (!parsePair(value, &a, &b)) {
            *problem = "bad \"" + key + "\" of region " + region->name;
            return false;
        }
        if (key == "xy")
            region->bounds.origin = {a, b};
        else
            region->bounds.size = {a, b};
    }
    // Reached with no page name only when every line was blank.
    if (pageFile_.empty()) *problem = "it names no page picture";
    return !pageFile_.empty();
}

// An absent key and a key with an empty value look the same to the caller.
std::string SkeletonAtlas::getValue(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

// A linear search in which the first of two equal names wins. The pointer refers into regions_, so
// it is good only while the atlas lives and its list is unchanged.
const SkeletonAtlas::Region* SkeletonAtlas::findRegion(const std::string& name) const {
    for (const Region& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

// --- skeleton file

// Reads the JSON into a data set; throws std::runtime_error naming what is wrong.
class SkeletonReader {
  public:
    // Fills the data set in place, so after a throw it is half filled and must be dropped, as
    // createFromFile does.
    SkeletonReader(SkeletonData& data, float scale) : data_(data), scale_(scale) {}

    void read(const std::string& text) {
        // The reader walks the tree recursively: a file nested absurdly deep is refused first.
        if (jsonNestingDepth(text) > kMaxJsonDepth) fail("nested too deep");
        // With exceptions turned off, bad JSON comes back as a discarded value, which is tested
        // next.
        Json root = Json::parse(text, nullptr, false);
        if (root.is_discarded()) fail("not valid JSON");
        if (!root.is_object()) fail("the top level is not an object");
        readBox(member(root, "skeleton", Json::value_t::object));
        // Bones must come before slots and animations, since both turn bone names into indexes
        // into the list read here. Every section is optional.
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
        // number_float stands for any number here: the parser gives 5 an integer type and 5.0 a
        // float type, and both must be accepted. An explicit null counts as absent.
        const bool ok = type == Json::value_t::number_float ? it->is_number() : it->type() == type;
        if (!ok) fail(std::string("\"") + key + "\" has the wrong type");
        return &*it;
    }

    static float number(const Json& object, const char* key, float def) {
        const Json* v = member(object, key, Json::value_t::number_float);
        return v ? v->get<float>() : def;
    }

    // Absent gives "", so callers that need a value test for empty.
    static std::string text(const Json& object, const char* key) {
        const Json* v = member(object, key, Json::value_t::string);
        return v ? v->get<std::string>() : std::string();
    }

    static Color4B color(const std::string& hex) {
        // Accepts "#rrggbb", with alpha left at 255, or "#rrggbbaa". The length test is needed as
        // well as the scan: "#ff800" would otherwise pass as ff, 80 and 0.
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

    // An empty name fails too, because no bone can have one; this is what makes a slot's "bone"
    // mandatory.
    int boneIndex(const std::string& name, const std::string& user) const {
        int index = data_.findBone(name);
        if (index < 0) fail(user + " names an unknown bone \"" + name + "\"");
        return index;
    }

    void readBox(const Json* box) {
        if (!box) return;
        const float w = number(*box, "width", 0), h = number(*box, "height", 0);
        data_.size_ = {std::max(0.0f, w) * scale_, std::max(0.0f, h) * scale_};
        // Without "x" the box is centred on the skeleton's origin, and without "y" it stands on
        // it. Width 200 and height 300 at scale 0.5 give a size of 100 by 150 and an origin of
        // (-50, 0).
        data_.boxOrigin_ = {number(*box, "x", -w / 2) * scale_, number(*box, "y", 0) * scale_};
    }

    void readBones(const Json* bones) {
        if (!bones) return;
        for (const Json& b : *bones) {
            if (!b.is_object()) fail("a bone is not an object");
            SkeletonData::Bone bone;
            bone.name = text(b, "name");
            if (bone.name.empty()) fail("a bone has no name");
            if (data_.findBone(bone.name) >= 0) fail("bone \"" + bone.name + "\" is defined twice");
            const std::string parent = text(b, "parent");
            // The parent is looked up among the bones read so far, so it must be listed earlier
            // and a bone cannot be its own ancestor. computePose depends on parents having lower
            // indexes.
            if (!parent.empty()) bone.parent = boneIndex(parent, "bone \"" + bone.name + "\"");
            // The load scale applies to distances only; rotations and scale factors have no length
            // in them and stay as written.
            bone.x = number(b, "x", 0) * scale_;
            bone.y = number(b, "y", 0) * scale_;
            bone.rotation = number(b, "rotation", 0);
            bone.scaleX = number(b, "scaleX", 1);
            bone.scaleY = number(b, "scaleY", 1);
            bone.length = number(b, "length", 0) * scale_;
            data_.bones_.push_back(bone);
        }
    }

    // The list order is kept and is also the drawing order, later slots over earlier ones.
    void readSlots(const Json* slots) {
        if (!slots) return;
        for (const Json& s : *slots) {
            if (!s.is_object()) fail("a slot is not an object");
            SkeletonData::Slot slot;
            slot.name = text(s, "name");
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
                // Built even when a region is named, as draw falls back to it if the page or the
                // region cannot be used. The attachment's colour shows only in this box.
                att.box = makeBox(att.width, att.height, att.color);
            }
            data_.slots_.push_back(std::move(slot));
        }
    }

    // Reads [time, a] or [time, a, b] keys, as told by `values`. A translate key [0.5, 10, 20] at
    // scale 2 becomes time 0.5, a 20, b 40. An absent list gives no keys, which computePose takes
    // as "leave this property alone". lastTime is shared by all timelines of one animation.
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
        // sampleA searches by time, so the keys must be in order; the stable sort keeps keys of
        // equal time in file order.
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
            // Read after the timelines because the default is the time of the latest key among
            // them. A negative duration becomes 0.
            anim.duration = std::max(0.0f, number(a, "duration", lastTime));
            // The name is copied here first, since the move on the next line empties anim.
            data_.infos_.push_back({anim.name, anim.duration});
            data_.animations_.push_back(std::move(anim));
        }
    }

    SkeletonData& data_;
    float scale_;
};

SkeletonData* SkeletonData::create() {
    auto* data = new SkeletonData();
    data->autorelease();
    return data;
}

// The scale is applied to the skeleton's distances while reading; atlas regions stay in page
// pixels.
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
        // Catches the reader's own failures and those of the JSON library alike; the partly filled
        // data set is then abandoned by returning null.
        try {
            SkeletonReader(*data, scale).read(text);
        } catch (const std::exception& e) {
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

// Tracks keep the returned pointer, so the animation list must not change while a node plays from
// it.
const SkeletonData::Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

// -1 marks an unknown name, as 0 is a valid duration for a still pose.
float SkeletonData::findAnimationDuration(const std::string& name) const {
    const Animation* a = findAnimation(name);
    return a ? a->duration : -1.0f;
}

int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

// --- node

SkeletonNode* SkeletonNode::createWithFile(const std::string& json, const std::string& atlas,
                                           float scale) {
    SkeletonData* data = SkeletonData::createFromFiles(json, atlas, scale);
    const bool unreadable = !data;
    if (unreadable) {
        // An empty data set keeps the node usable: its animation calls find nothing and do
        // nothing. The file name is kept so that the message in lookUp can tell which skeleton it
        // was.
        data = SkeletonData::create();
        data->file_ = json;
    }
    SkeletonNode* node = createWithData(data, true);
    if (unreadable) {
        node->placeholder_ =
            Texture::createPlaceholder(kPlaceholderSide, kPlaceholderSide, baseName(json));
        // Has to follow createWithData, where useData sets the content size from the empty data
        // set.
        node->setContentSize({kPlaceholderSide, kPlaceholderSide});
    }
    return node;
}

SkeletonNode* SkeletonNode::createWithData(SkeletonData* data, bool ownsData) {
    auto* node = new SkeletonNode();
    node->init();
    node->autorelease();
    // Null is replaced by an empty data set, so the other methods use data_ without checking it.
    node->useData(data ? data : SkeletonData::create(), ownsData);
    return node;
}

SkeletonNode::~SkeletonNode() = default;

// Must run before an animation is set, because tracks point into the data set's animations.
void SkeletonNode::useData(SkeletonData* data, bool ownsData) {
    data_ = data;
    ownsData_ = ownsData;
    const Size size = data->getSize();
    const Vec2 origin = data->getBoxOrigin();
    setContentSize(size);
    // Puts the anchor on the skeleton's origin, so the node's position is where that origin lands.
    // A 100 by 150 box with origin (-50, 0) gives the anchor (0.5, 0), which is also the fallback
    // that avoids dividing by a zero size.
    setAnchorPoint({size.width > 0 ? -origin.x / size.width : 0.5f,
                    size.height > 0 ? -origin.y / size.height : 0.0f});
    poseDirty_ = true;
}

const SkeletonData::Animation* SkeletonNode::lookUp(const std::string& name) const {
    const SkeletonData::Animation* a = data_->findAnimation(name);
    if (!a && data_->firstMissingReport(name))
        errorLog("skeleton %s has no animation \"%s\"",
                 data_->getFileName().empty() ? "(empty data set)" : data_->getFileName().c_str(),
                 name.c_str());
    return a;
}

// Starts from time 0 even if the same animation is already playing, and drops whatever was queued.
// An unknown name leaves the track untouched.
void SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonData::Animation* a = lookUp(name);
    if (!a) return;
    Track& t = tracks_[track];
    t.current = {a, loop, 0};
    t.time = 0;
    t.queue.clear();
    poseDirty_ = true;
}

// The delay counts from the end of one pass of the animation before it; a negative one becomes 0.
// On an idle track the wait is the delay alone, and advanceTrack makes the switch in either case.
void SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonData::Animation* a = lookUp(name);
    if (!a) return;
    tracks_[track].queue.push_back({a, loop, std::max(0.0f, delay)});
}

std::string SkeletonNode::getCurrentAnimation(int track) const {
    auto it = tracks_.find(track);
    if (it == tracks_.end() || !it->second.current.animation) return {};
    return it->second.current.animation->name;
}

// Time since the current animation took over. It is not wrapped, so a looping animation can report
// more than its duration.
float SkeletonNode::getTrackTime(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? 0.0f : static_cast<float>(it->second.time);
}

// The bones this track moved return to their setup pose, since computePose starts from it each
// time.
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

// Only marks the pose: several updates without a draw or a bone query cost no matrix work.
void SkeletonNode::update(float dt) {
    for (auto& [number, track] : tracks_) advanceTrack(track, dt * timeScale_);
    poseDirty_ = true;
}

// Takeover is measured from the start of the current animation, looping or not. With a duration of
// 1.0, a delay of 0.5 and the time at 1.6, the next one begins at 0.1. The loop lets one long step
// pass through several queued entries.
void SkeletonNode::advanceTrack(Track& track, float dt) {
    track.time += dt;
    while (!track.queue.empty()) {
        const double playedOnce = track.current.animation ? track.current.animation->duration : 0;
        const double takeOver = playedOnce + track.queue.front().delay;
        if (track.time + kTakeOverSlack < takeOver) break;
        // The excess carries over so no time is lost; the max is for a switch made within the
        // slack, where the difference is slightly negative.
        track.time = std::max(0.0, track.time - takeOver);
        track.current = track.queue.front();
        track.queue.erase(track.queue.begin());
    }
}

// Rebuilds the cached pose if it is stale; anything that changes tracks_ or the data must set
// poseDirty_. Each bone starts from its setup values, tracks replace some of them, and the
// matrices are combined last.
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

    // Values are built from the setup pose, not from what an earlier track left, so tracks sharing
    // a bone property replace one another instead of adding up.
    for (const auto& [number, track] : tracks_) {
        const SkeletonData::Animation* anim = track.current.animation;
        if (!anim) continue;
        // A zero duration stays at t = 0, which also keeps fmod from dividing by zero. At 2.5 s
        // into a 1 s animation a loop samples 0.5, while a single play holds at 1.0.
        float t = 0;
        if (anim->duration > 0)
            t = static_cast<float>(track.current.loop
                                       ? std::fmod(track.time, anim->duration)
                                       : std::min<double>(track.time, anim->duration));
        for (const SkeletonData::BoneTimeline& timeline : anim->bones) {
            const SkeletonData::Bone& setup = bones[timeline.bone];
            Local& l = local[timeline.bone];
            float b = 0;
            if (!timeline.rotate.empty())
                l.rotation = setup.rotation + sampleA(timeline.rotate, t, &b);
            if (!timeline.translate.empty()) {
                // Rotation and translation keys are added to the setup values and scale keys
                // multiply them. sampleA fills b, so it has to run before the line that uses b.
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
    // One forward pass is enough: a parent's index is lower than its child's, so its matrix is
    // already complete.
    for (size_t i = 0; i < bones.size(); ++i) {
        const Local& l = local[i];
        const AffineTransform own = boneLocal(l.x, l.y, l.rotation, l.sx, l.sy);
        pose_[i] = bones[i].parent >= 0 ? pose_[bones[i].parent] * own : own;
    }
}

AffineTransform SkeletonNode::boneToNodeTransform(const std::string& bone) const {
    const int index = data_->findBone(bone);
    // An unknown bone gives the identity, which a caller cannot tell from a real transform.
    if (index < 0) return AffineTransform::identity();
    computePose();
    const Vec2 origin = data_->getBoxOrigin();
    // Node coordinates start at the box's corner, not at the skeleton's origin. With a box origin
    // of (-50, 0), a bone at the skeleton's origin lands at (50, 0).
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
        // Nothing would be visible, and the scale below would collapse to zero.
        if (att.width <= 0 || att.height <= 0) continue;
        Texture* texture = att.box.get();
        Rect source(0, 0, static_cast<float>(texture->getPixelsWide()),
                    static_cast<float>(texture->getPixelsHigh()));
        const SkeletonAtlas::Region* region =
            page && !att.region.empty() ? atlas->findRegion(att.region) : nullptr;
        if (region) {
            const Rect& r = region->bounds;
            const float pageH = static_cast<float>(page->getPixelsHigh());
            // A region with no size or one reaching past the page keeps the box as its picture;
            // this also keeps the divisions below away from zero.
            const bool fits = r.size.width > 0 && r.size.height > 0 &&
                              r.getMaxX() <= page->getPixelsWide() && r.getMaxY() <= pageH;
            if (fits) {
                texture = page;
                // The atlas counts y from the top of the page and the source rectangle from the
                // bottom. On a page 256 high, a region at y 10 with height 40 starts at 256 - 50 =
                // 206.
                source = Rect(r.origin.x, pageH - r.getMaxY(), r.size.width, r.size.height);
            }
        }
        // Read from right to left: stretch the picture to the attachment's size, centre it, rotate
        // it about that centre, then move it to its offset on the bone. A region 64 pixels wide on
        // an attachment 32 wide is scaled by 0.5.
        const AffineTransform place =
            translation(att.x, att.y) * rotationScale(att.rotation, 1, 1) *
            translation(-att.width / 2, -att.height / 2) *
            rotationScale(0, att.width / source.size.width, att.height / source.size.height);
        renderer.drawTexture(texture, source, skeletonToTarget * pose_[slot.bone] * place, tint,
                             kBlendNormal);
    }
}

}  // namespace engine
