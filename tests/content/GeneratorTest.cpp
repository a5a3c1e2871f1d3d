// The content generator's own rules, on small entries and on the game's manifest: captions and
// states come from a picture's look, the pictures that replace one another on one node keep one
// size, the ambulance faces the way its name says, and every glyph of the bitmap font sits in a
// box of its own with all of its ink.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
