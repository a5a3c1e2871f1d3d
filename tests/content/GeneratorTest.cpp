// The content generator's own rules, on small entries and on the game's manifest: captions and
// states come from a picture's look, the pictures that replace one another on one node keep one
// size, the ambulance faces the way its name says, every large level picture says what it is and
// none wears its file name large in the middle, level 5's wire halves are drawn from their grab
// ends with a gap between them, and every glyph of the bitmap font sits in a box of its own with
// all of its ink.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "ManifestFile.h"
#include "Palette.h"
#include "Pictures.h"
#include "Shapes.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

const std::vector<Entry>& gameManifest() {
    static const std::vector<Entry> entries =
        readManifest(std::string(WARDLARK_SOURCE_DIR) + "/content/manifest");
    return entries;
}

// A folder of its own for one test, removed with it.
class Scratch {
  public:
    Scratch() {
        static int count = 0;
        path_ = fs::temp_directory_path() /
                ("wardlark-content-" + std::to_string(getpid()) + "-" + std::to_string(count++));
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }

  private:
    fs::path path_;
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // premultiplied, as cairo keeps them
    uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
};

Pixels loadPng(const std::string& path) {
    Pixels p;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < p.height; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            p.argb.insert(p.argb.end(), row, row + p.width);
        }
    }
    cairo_surface_destroy(s);
    return p;
}

Pixels drawn(const std::string& name, const std::string& size, const std::string& look) {
    Scratch dir;
    Entry e{name, "picture", size, look, 1};
    EXPECT_TRUE(writePicture(e, dir.path())) << look;
    return loadPng(dir.path() + "/" + name);
}

int channel(uint32_t v, int shift) {
    return int(v >> shift & 255);
}

// Pixels of a clear hue: neither grey nor the strike's red.
int colouredPixels(const Pixels& p) {
    int count = 0;
    for (uint32_t v : p.argb) {
        int r = channel(v, 16), g = channel(v, 8), b = channel(v, 0);
        bool strikeRed = r > 120 && g < 90 && b < 90;
        if (!strikeRed && std::max({r, g, b}) - std::min({r, g, b}) > 40) ++count;
    }
    return count;
}

int differingPixels(const Pixels& a, const Pixels& b) {
    int count = 0;
    for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i) count += a.argb[i] != b.argb[i];
    return count;
}

std::string captionOf(const Entry& e) {
    return lookValue(e.look, "text").value_or("");
}

}  // namespace

TEST(ContentLook, AQuotedCaptionIsOneWordAndHidesItsWords) {
    const std::string look = R"(button disc text="Music off" lang=ar used)";
    EXPECT_EQ(lookWords(look),
              (std::vector<std::string>{"button", "disc", "text=Music off", "lang=ar", "used"}));
    EXPECT_EQ(lookValue(look, "text"), "Music off");
    EXPECT_FALSE(hasWord(look, "off")) << "a word inside the caption is not a look word";
    EXPECT_TRUE(hasWord(look, "used"));
    EXPECT_EQ(lookValue(R"(button text="العربية")", "text"), "العربية");
    EXPECT_EQ(lookValue("button", "text"), std::nullopt);
}

TEST(ContentPictures, TheCaptionDrawnIsTheLooksAndTheSizeStays) {
    Pixels play = drawn("B.png", "160x160", R"(button disc text="Play")");
    Pixels again = drawn("B.png", "160x160", R"(button disc text="Play")");
    Pixels stop = drawn("B.png", "160x160", R"(button disc text="Stop")");
    Pixels bare = drawn("B.png", "160x160", "button disc");
    ASSERT_EQ(play.width, 160);
    ASSERT_EQ(play.height, 160);
    EXPECT_EQ(differingPixels(play, again), 0) << "the same look draws the same picture";
    EXPECT_GT(differingPixels(play, stop), 500) << "the caption is drawn large";
    EXPECT_GT(differingPixels(play, bare), 500);
}

TEST(ContentPictures, OffIsGreyedAndStruckOut) {
    Pixels on = drawn("S.png", "80x80", R"(button disc text="Music")");
    Pixels off = drawn("S.png", "80x80", R"(button disc text="Music off" off)");
    EXPECT_GT(colouredPixels(on), 2000);
    EXPECT_LT(colouredPixels(off), colouredPixels(on) / 20) << "the off button is grey";
    // The strike crosses the centre.
    uint32_t centre = off.at(40, 40);
    EXPECT_GT(channel(centre, 16), 150);
    EXPECT_LT(channel(centre, 8), 80);
}

TEST(ContentPictures, AUsedToolLooksUnlikeItsUnusedSelf) {
    for (const char* shape :
         {"syringe", "cotton", "marker", "scissors", "tongs", "stapler", "screwdriver"}) {
        std::string look = std::string("tool red shape=") + shape + R"( text="Tool")";
        Pixels fresh = drawn("T.png", "120x230", look);
        Pixels used = drawn("T.png", "120x230", look + " used");
        EXPECT_GT(differingPixels(fresh, used), 400) << shape;
    }
}

TEST(ContentPictures, TheAmbulanceFacesTheWayItsNameSays) {
    const std::string look = "prop transparent shape=ambulance";
    Pixels left = drawn("avatarbackleft.png", "110x80", look);
    Pixels right = drawn("avatarbackright.png", "110x80", look);
    Pixels front = drawn("avatarfrontright.png", "110x80", look);
    ASSERT_EQ(left.width, 110);
    // Above the name line, the left one is the right one mirrored.
    int mismatches = 0, compared = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < left.width; ++x, ++compared) {
            uint32_t a = left.at(x, y), b = right.at(left.width - 1 - x, y);
            for (int shift : {0, 8, 16, 24}) {
                if (std::abs(channel(a, shift) - channel(b, shift)) > 24) {
                    ++mismatches;
                    break;
                }
            }
        }
    }
    EXPECT_LT(mismatches, compared / 100);
    EXPECT_GT(differingPixels(left, right), 500);
    EXPECT_GT(differingPixels(right, front), 100) << "front and back views differ";
}

TEST(ContentManifest, EveryShapeIsOneTheGeneratorDraws) {
    const auto& known = shapeNames();
    int shapes = 0;
    for (const auto& e : gameManifest()) {
        auto shape = lookValue(e.look, "shape");
        if (!shape) continue;
        ++shapes;
        EXPECT_NE(std::find(known.begin(), known.end(), *shape), known.end())
            << e.name << ": shape=" << *shape;
    }
    EXPECT_GT(shapes, 100);
}

// The buttons a player must read carry captions, and two-state pictures say their state.
TEST(ContentManifest, ButtonsCarryCaptionsAndStates) {
    const std::map<std::string, std::string> kCaptions = {
        {"MS_play.png", "Play"},          {"MS_radio.png", "Music"},
        {"MS_micon.png", "Voice"},        {"MS_micoff.png", "Voice off"},
        {"MS_multi.png", "Language"},     {"home.png", "Home"},
        {"MultiButton.png", "Language"},  {"Setting_1_1.png", "Settings"},
        {"Setting_2_1.png", "Home"},      {"Setting_3_1.png", "Music"},
        {"Setting_3_2.png", "Music off"}, {"Setting_4_1.png", "Voice"},
        {"Setting_4_2.png", "Voice off"}, {"Setting_5_1.png", "Share"},
        {"PopUp_Close.png", "×"},         {"imgStoryClose.png", "×"},
        {"Setting_close.png", "×"},       {"Panel_right.png", "OK"},
        {"Panel_next.png", "▶"},          {"Panel_previous.png", "◀"},
        {"LS_Level1.png", "1"},           {"LS_Level10.png", "10"},
    };
    for (const auto& [name, caption] : kCaptions) {
        const Entry* e = findEntry(gameManifest(), name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(captionOf(*e), caption) << name;
    }
    for (const char* off : {"MS_micoff.png", "Setting_3_2.png", "Setting_4_2.png"})
        EXPECT_TRUE(hasWord(findEntry(gameManifest(), off)->look, "off")) << off;
    for (const char* on : {"MS_micon.png", "Setting_3_1.png", "Setting_4_1.png"})
        EXPECT_FALSE(hasWord(findEntry(gameManifest(), on)->look, "off")) << on;
    for (int level = 1; level <= 10; ++level) {
        const Entry* story =
            findEntry(gameManifest(), "imgStory_" + std::to_string(level) + ".png");
        ASSERT_NE(story, nullptr);
        EXPECT_FALSE(captionOf(*story).empty()) << story->name;
    }
}

// The pictures the game swaps on one node (a state, a chosen design, an animation's frames):
// a picture of another size would jump on screen and move the node's touch box.
TEST(ContentManifest, APictureFamilyKeepsOneSize) {
    const std::vector<std::vector<std::string>> kFamilies = {
        {R"(MS_mico(n|ff)\.png)"},
        {R"(Setting_3_[12]\.png)"},
        {R"(Setting_4_[12]\.png)"},
        {R"(avatar(back|front)(left|right)\.png)"},
        {R"(Panel_Injuction\.png)", R"(InjectionOnBody\d+(_1)?\.png)"},
        {R"(Panel_Cutter\.png)", R"(Use_Cutter_\d+\.png)"},
        {R"(Plucker_Use_\d+_[012]\.png)"},
        {R"(P1_connector_\d\.png)"},
        {R"(P1_connector_up_\d\.png)"},
        {R"(Stepler_(Open|Close)\.png)"},
        {R"(Scissor_(open|close)\.png)"},
        {R"(V3_Scissor_(open|close)\.png)"},
        {R"(Ph2_sander(-off|on|on2)\.png)"},
        {R"(Ph2_use_metter[12]\.png)"},
        {R"(Ph2_use_electricalBoneSaw_[12]\.png)"},
        {R"(Panel_Marker\.png)", R"(MarkerFlip\.png)"},
        {R"(P4_Skrewdriver1?\.png)"},
        {R"(Cotton_scissor(_withLiquid(_Blue)?)?\.png)"},
        {R"(Ph2_injury\d\.png)"},
        {R"(Ph2_Bone_Top_\d\.png)"},
        {R"(Ph2_Bone_Down_\d\.png)"},
        {R"(Ph2_Injury_Diff_2(_1)?\.png)"},
        {R"(Ph2_Injury_Diff_3(_1)?\.png)"},
        {R"(ProblemPart\d\.png)", R"(Finalbrain\.png)", R"(StichBaseBlood\.png)",
         R"(LastSkin\.png)"},
        {R"(StichBase\d\.png)"},
        {R"(P4_(start|end)_step_\d\.png)", R"(P4_back_skin\.png)"},
        {R"(P4_Drill_\d\.png)"},
        {R"(P6_outer[1-5]\.png)"},
        {R"(P7_start_\d\.png)"},
        {R"(Heart[12]\.png)"},
        {R"(P1_liquid_[12]\.png)"},
        {R"(P3_liquid_[12]\.png)"},
        {R"(P4_liquid(_2)?\.png)"},
        {R"(P1_Pipe1?\.png)"},
        {R"(Chest_UpperScreen\d\.png)"},
        {R"(P8chest_hole\d\.png)", R"(P8chest_holeBack\d\.png)"},
        {R"(P7_End_\d\.png)"},
        {R"(P4_Drill_\d\.png)"},
        {R"(P7_Drill_\d\.png)"},
        {R"(P5_Connecter\d\.png)"},
        {R"(P8_Connecter\d\.png)"},
        {R"(P10_Connecter\d\.png)"},
        {R"(HeartCut\d\.png)"},
        {R"(P8Lung_R[12]\.png)"},
        {R"(P8Lung_L[12]\.png)"},
        {R"(P8Air_Pump\d\.png)"},
    };
    for (const auto& family : kFamilies) {
        std::set<std::string> sizes;
        std::vector<std::string> members;
        for (const auto& e : gameManifest()) {
            if (e.kind != "picture") continue;
            for (const auto& pattern : family) {
                if (std::regex_match(e.name, std::regex(pattern))) {
                    sizes.insert(e.size);
                    members.push_back(e.name + " " + e.size);
                    break;
                }
            }
        }
        std::string listed;
        for (const auto& m : members) listed += "\n  " + m;
        EXPECT_GE(members.size(), 2u) << family.front() << " names no family";
        EXPECT_EQ(sizes.size(), 1u) << "one family, several sizes:" << listed;
    }
}

// ---- the level pictures

namespace {

std::string readText(const std::string& path);

// The manifest's entries that lie in the level sections: every "# ---- " section after the
// game shell's (the pictures shared by the surgery scenes, and those of each level).
std::vector<Entry> levelPictures() {
    const std::string path = std::string(WARDLARK_SOURCE_DIR) + "/content/manifest";
    std::istringstream text(readText(path));
    std::vector<bool> inLevelSection{false};  // by line number, from 1
    bool level = false;
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("# ---- ", 0) == 0) level = line.rfind("# ---- Game shell", 0) != 0;
        inLevelSection.push_back(level);
    }
    std::vector<Entry> pictures;
    for (const auto& e : gameManifest()) {
        if (e.kind == "picture" && size_t(e.line) < inLevelSection.size() && inLevelSection[e.line])
            pictures.push_back(e);
    }
    return pictures;
}

PixelSize sizeOf(const Entry& e) {
    return parsePixelSize(e.size).value_or(PixelSize{});
}

// Pictures that lie over or under the whole scene and so stay plain.
bool isPlainPicture(const Entry& e) {
    auto words = lookWords(e.look);
    const std::string kind = words.empty() ? "" : words.front();
    return kind == "background" || kind == "mask" || kind == "overlay" ||
           hasWord(e.look, "clear") || hasWord(e.look, "solid");
}

// Another file name of the same length whose tint is the same (the tint follows the name), so
// two drawings of one look differ only where the name itself is written.
std::string sameTintName(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot < 2) return name;
    const std::string digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (char a : digits)
        for (char b : digits) {
            std::string other = name;
            other[dot - 2] = a;
            other[dot - 1] = b;
            if (other != name && nameHash(other) % 21 == nameHash(name) % 21) return other;
        }
    return name;
}

uint32_t alphaOf(uint32_t v) {
    return v >> 24;
}

}  // namespace

TEST(ContentManifest, EveryLargeLevelPictureSaysWhatItIs) {
    auto pictures = levelPictures();
    ASSERT_GT(pictures.size(), 300u);
    int large = 0;
    for (const auto& e : pictures) {
        PixelSize size = sizeOf(e);
        if (size.width * size.height < 120 * 120 || isPlainPicture(e)) continue;
        ++large;
        bool drawnAsWhatItIs = lookValue(e.look, "shape") || lookValue(e.look, "wire");
        EXPECT_TRUE(!captionOf(e).empty() || drawnAsWhatItIs)
            << e.name << " (" << e.size << ") shows neither a caption nor a shape";
    }
    EXPECT_GT(large, 200);
}

// The organs and bones at the centre of a level are drawn as what they are.
TEST(ContentManifest, TheCentralOrgansAndBonesHaveTheirShapes) {
    const std::map<std::string, std::string> kShapes = {
        {"Heart1.png", "heart"},         {"Heart2.png", "heart"},
        {"P8Lung_L1.png", "lung"},       {"P8Lung_R1.png", "lung"},
        {"P8Lungs.png", "lungs"},        {"Finalbrain.png", "brain"},
        {"ProblemPart1.png", "brain"},   {"Ph2_Bone_Top_1.png", "bone"},
        {"Ph2_Bone_Down_1.png", "bone"}, {"Cut_part1.png", "skull"},
        {"P4_bone_2.png", "joint"},      {"P7_CrackBone.png", "bone"},
    };
    for (const auto& [name, shape] : kShapes) {
        const Entry* e = findEntry(gameManifest(), name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(lookValue(e->look, "shape").value_or(""), shape) << name;
    }
    // The shapes are drawn, not silently skipped, and one organ is not another.
    Pixels heart = drawn("H.png", "200x220", "organ shape=heart");
    Pixels brain = drawn("H.png", "200x220", "organ shape=brain");
    EXPECT_GT(differingPixels(heart, brain), 5000);
}

// The stages of a wound, a bone, a chest or a brain on one node each say which stage they are.
TEST(ContentManifest, StagePicturesSayTheirStage) {
    const std::vector<std::string> kStages = {
        R"(Ph2_injury\d\.png)",
        R"(Ph2_Bone_(Top|Down)_\d\.png)",
        R"(P4_(start|end)_step_\d\.png)",
        R"(P6_outer[1-5]\.png)",
        R"(P7_(start_\d|Full_Open|End_\d)\.png)",
        R"(Chest_UpperScreen\d\.png)",
        R"(P8chest_hole(Back)?\d\.png)",
        R"(HeartCut\d\.png)",
        R"(ProblemPart\d\.png|Finalbrain\.png)",
        R"((P5|P8|P10)_Connecter\d\.png)",
    };
    for (const auto& pattern : kStages) {
        const std::regex stage(pattern);
        std::set<std::string> captions;
        int members = 0;
        for (const auto& e : gameManifest()) {
            if (e.kind != "picture" || !std::regex_match(e.name, stage)) continue;
            ++members;
            std::string caption = captionOf(e);
            EXPECT_NE(caption.find(" — "), std::string::npos)
                << e.name << ": '" << caption << "' names no stage";
            captions.insert(caption);
        }
        EXPECT_GE(members, 2) << pattern;
        EXPECT_GE(captions.size(), 2u) << pattern << ": every stage reads the same";
    }
}

// Drawn twice under two file names that tint alike, a picture differs only where its name is
// written: that must be a line along its top or bottom edge, never text across its middle.
TEST(ContentPictures, NoLevelPictureWearsItsFileNameInTheMiddle) {
    Scratch dir;
    int checked = 0;
    for (const auto& e : levelPictures()) {
        std::string other = sameTintName(e.name);
        ASSERT_NE(other, e.name);
        Entry renamed = e;
        renamed.name = other;
        ASSERT_TRUE(writePicture(e, dir.path()));
        ASSERT_TRUE(writePicture(renamed, dir.path()));
        Pixels a = loadPng(dir.path() + "/" + e.name);
        Pixels b = loadPng(dir.path() + "/" + other);
        ASSERT_EQ(a.argb.size(), b.argb.size()) << e.name;
        int band = std::min(60, a.height * 3 / 10);
        int inTheMiddle = 0;
        for (int y = band; y < a.height - band; ++y)
            for (int x = 0; x < a.width; ++x) inTheMiddle += a.at(x, y) != b.at(x, y);
        EXPECT_EQ(inTheMiddle, 0) << e.name << " (" << e.size << ", " << e.look.substr(0, 40)
                                  << ") writes its file name away from its edges";
        fs::remove(dir.path() + "/" + e.name);
        fs::remove(dir.path() + "/" + other);
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

namespace {

struct Point2 {
    double x = 0, y = 0;
};

// Where the tube-joining popup puts each wire's halves, whole wire and end boxes, read from the
// popup's own table, so the pictures are checked against the popup as built.
struct WirePlaces {
    Point2 left, right, whole, leftEnd, rightEnd;
};

std::vector<WirePlaces> wirePlacesOfThePopup() {
    std::string source =
        readText(std::string(WARDLARK_SOURCE_DIR) + "/Classes/levels/Phase5_SubView.cpp");
    auto table = source.find("kWireRows[");
    std::vector<WirePlaces> rows;
    if (table == std::string::npos) return rows;
    static const std::regex kRow(
        R"(\{\{([\d.]+), ([\d.]+)\}, \{([\d.]+), ([\d.]+)\}, \{([\d.]+), ([\d.]+)\}, \{([\d.]+), ([\d.]+)\}, \{([\d.]+), ([\d.]+)\})");
    std::string rest = source.substr(table, source.find("};", table) - table);
    for (std::sregex_iterator it(rest.begin(), rest.end(), kRow), end; it != end; ++it) {
        auto v = [&](int i) { return std::stod((*it)[i]); };
        rows.push_back({{v(1), v(2)}, {v(3), v(4)}, {v(5), v(6)}, {v(7), v(8)}, {v(9), v(10)}});
    }
    return rows;
}

// A wire picture as the popup shows it: centred at `at`, design units (scale 1), y up.
struct PlacedPicture {
    Pixels pixels;
    Point2 at;
    uint32_t alphaOnScreen(double x, double y) const {
        int px = int(std::floor(x - at.x + pixels.width / 2.0));
        int py = int(std::floor(pixels.height / 2.0 - (y - at.y)));
        if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height) return 0;
        return alphaOf(pixels.at(px, py));
    }
};

PlacedPicture placedWire(const std::string& name, Point2 at) {
    const Entry* e = findEntry(gameManifest(), name);
    EXPECT_NE(e, nullptr) << name;
    if (!e) return {};
    Scratch dir;
    EXPECT_TRUE(writePicture(*e, dir.path()));
    return {loadPng(dir.path() + "/" + name), at};
}

}  // namespace

TEST(ContentPictures, EachWireHalfIsDrawnFromItsGrabEndWithAGapUntilJoined) {
    auto rows = wirePlacesOfThePopup();
    ASSERT_EQ(rows.size(), 3u) << "the popup's wire table was not found";
    for (size_t i = 0; i < rows.size(); ++i) {
        const WirePlaces& row = rows[i];
        std::string n = std::to_string(i + 1);
        PlacedPicture left = placedWire("HalfWire_" + n + "_1.png", row.left);
        PlacedPicture right = placedWire("HalfWire_" + n + "_2.png", row.right);
        PlacedPicture whole = placedWire("FullWire" + n + ".png", row.whole);
        ASSERT_GT(left.pixels.width, 0);
        // Each end box's centre is on its own half's ink, and on the whole wire's.
        EXPECT_GT(left.alphaOnScreen(row.leftEnd.x, row.leftEnd.y), 200u) << "wire " << n;
        EXPECT_GT(right.alphaOnScreen(row.rightEnd.x, row.rightEnd.y), 200u) << "wire " << n;
        EXPECT_EQ(left.alphaOnScreen(row.rightEnd.x, row.rightEnd.y), 0u) << "wire " << n;
        EXPECT_EQ(right.alphaOnScreen(row.leftEnd.x, row.leftEnd.y), 0u) << "wire " << n;
        EXPECT_GT(whole.alphaOnScreen(row.leftEnd.x, row.leftEnd.y), 200u) << "wire " << n;
        EXPECT_GT(whole.alphaOnScreen(row.rightEnd.x, row.rightEnd.y), 200u) << "wire " << n;
        // The halves do not meet, and the whole wire fills the gap between them.
        int overlap = 0, gap = 0;
        const Pixels& w = whole.pixels;
        for (int py = 0; py < w.height; ++py)
            for (int px = 0; px < w.width; ++px) {
                if (alphaOf(w.at(px, py)) < 128) continue;
                double x = px + 0.5 - w.width / 2.0 + row.whole.x;
                double y = w.height / 2.0 - (py + 0.5) + row.whole.y;
                bool onLeft = left.alphaOnScreen(x, y) > 40,
                     onRight = right.alphaOnScreen(x, y) > 40;
                overlap += onLeft && onRight;
                gap += !onLeft && !onRight;
            }
        EXPECT_EQ(overlap, 0) << "the halves of wire " << n << " overlap";
        EXPECT_GT(gap, 300) << "no visible gap between the halves of wire " << n;
    }
}

// Level 4 holds its screw machine mirrored, anchored at (0.5, 0.2) of its picture, and acts
// 144 right of and 160 above that point: in the picture as drawn that is its top-left corner.
TEST(ContentPictures, TheScrewMachinesBitIsAtTheEndThatMeetsTheBolt) {
    const Entry* machine = findEntry(gameManifest(), "P4_Drill_1.png");
    ASSERT_NE(machine, nullptr);
    Scratch dir;
    ASSERT_TRUE(writePicture(*machine, dir.path()));
    Pixels p = loadPng(dir.path() + "/" + machine->name);
    ASSERT_EQ(p.width, 200);
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += alphaOf(p.at(x, y)) > 200;
        return count;
    };
    int corner = p.width / 7;
    EXPECT_GT(inkIn(0, 0, corner, corner), 40) << "no bit at the top-left corner";
    EXPECT_EQ(inkIn(p.width - corner, 0, p.width, corner), 0) << "something at the far corner";
}

// ---- the bitmap font

namespace {

struct GlyphBox {
    int id, x, y, width, height;
};

std::vector<GlyphBox> glyphBoxes(const std::string& fnt) {
    std::vector<GlyphBox> boxes;
    std::istringstream in(fnt);
    static const std::regex kChar(
        R"(char id=(\d+) x=(\d+) y=(\d+) width=(\d+) height=(\d+) xoffset=(-?\d+) yoffset=(-?\d+).*)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, kChar)) continue;
        boxes.push_back(
            {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
    }
    return boxes;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ContentFont, NoGlyphBoxOverlapsAnotherAndEachHoldsAllItsInk) {
    const Entry* font = findEntry(gameManifest(), "font.fnt");
    ASSERT_NE(font, nullptr);
    const Entry* page = findEntry(gameManifest(), lookValue(font->look, "page").value_or(""));
    ASSERT_NE(page, nullptr);
    Scratch dir;
    ASSERT_TRUE(writeBitmapFont(*font, *page, dir.path()));
    std::vector<GlyphBox> boxes = glyphBoxes(readText(dir.path() + "/" + font->name));
    Pixels pixels = loadPng(dir.path() + "/" + page->name);
    ASSERT_EQ(boxes.size(), 95u) << "printable ASCII";
    ASSERT_GT(pixels.width, 0);

    std::vector<bool> boxed(pixels.argb.size(), false);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const GlyphBox& a = boxes[i];
        if (a.width == 0) continue;  // the space draws nothing
        ASSERT_LE(a.x + a.width, pixels.width) << a.id;
        ASSERT_LE(a.y + a.height, pixels.height) << a.id;
        // At least a pixel between boxes, so smooth sampling at an edge reads no neighbour.
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const GlyphBox& b = boxes[j];
            if (b.width == 0) continue;
            bool apart = a.x + a.width + 1 <= b.x || b.x + b.width + 1 <= a.x ||
                         a.y + a.height + 1 <= b.y || b.y + b.height + 1 <= a.y;
            EXPECT_TRUE(apart) << "glyph " << a.id << " touches glyph " << b.id;
        }
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) boxed[size_t(y) * pixels.width + x] = true;
    }
    int stray = 0;
    for (size_t i = 0; i < pixels.argb.size(); ++i) {
        if ((pixels.argb[i] >> 24) != 0 && !boxed[i]) ++stray;
    }
    EXPECT_EQ(stray, 0) << "ink outside every glyph box";
}
