// Text: TTF labels in every script the game speaks, and bitmap-font labels from a .fnt file.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Draws the node with its lower-left corner at the target's.
Texture* drawAtOrigin(Node* node, int w, int h) {
    // The node's own anchor and position are overwritten, so a caller must not rely on them
    // afterwards.
    node->setAnchorPoint({0, 0});
    node->setPosition(0, 0);
    Texture* target = Texture::create(w, h);
    CairoRenderer r(target);
    node->visit(r, r.baseTransform());
    return target;
}

// Counts pixels with alpha above 128, so the faint edges of smoothed glyphs are left out.
int opaquePixels(const Texture* t) {
    int count = 0;
    for (int y = 0; y < t->getPixelsHigh(); ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x) count += t->getPixel(x, y).a > 128;
    return count;
}

// Glyphs the installed fonts cannot show come out as boxes; a label must have none.
int unknownGlyphs(const std::string& text, const char* family) {
    // The tiny surface just gives Pango a context to lay text out in; nothing is drawn on it.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    // An absolute size is in device units times PANGO_SCALE, so this is 50 pixels whatever the
    // screen resolution, the size used for the labels under test.
    pango_font_description_set_absolute_size(font, 50 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int unknown = pango_layout_get_unknown_glyphs_count(layout);
    // The layout took its own copy of the description, so freeing this one first is fine.
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return unknown;
}

using LabelTest = testing_support::EngineTest;

TEST_F(LabelTest, EveryLanguageLaysOutAndDraws) {
    struct Case {
        const char* language;
        const char* text;
    };
    // The scripts stress different parts of layout: Arabic runs right to left with joined letters,
    // Hindi combines signs into clusters, and the East Asian texts need fonts with large character
    // sets.
    const Case kCases[] = {
        {"English", "Let's help the doctor!"}, {"Arabic", "مرحبا بكم في المستشفى"},
        {"Hindi", "डॉक्टर की मदद करें"},          {"Japanese", "お医者さんを手伝おう"},
        {"Korean", "의사를 도와주세요"},       {"Chinese", "帮助医生吧"},
        {"Russian", "Помогите доктору"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.language);
        LabelTTF* label = LabelTTF::create(c.text, "Arial", 50);
        Size size = label->getContentSize();
        // The bounds are loose because the installed fonts decide the exact size. For one line at
        // size 50 they rule out an empty result and a height of several lines.
        EXPECT_GT(size.width, 50);
        EXPECT_GT(size.height, 30);
        EXPECT_LT(size.height, 150);
        EXPECT_EQ(unknownGlyphs(c.text, "Arial"), 0);
        // The label's size may be fractional, so it is cut to whole pixels for the target.
        Texture* drawn =
            drawAtOrigin(label, static_cast<int>(size.width), static_cast<int>(size.height));
        EXPECT_GT(opaquePixels(drawn), 100);
    }
}

TEST_F(LabelTest, NodeColourIsTheTextColour) {
    LabelTTF* label = LabelTTF::create("IIII", "Arial", 60);
    label->setColor({0, 65, 85});
    Size size = label->getContentSize();
    Texture* drawn =
        drawAtOrigin(label, static_cast<int>(size.width), static_cast<int>(size.height));
    int solid = 0;
    for (int y = 0; y < drawn->getPixelsHigh(); ++y)
        for (int x = 0; x < drawn->getPixelsWide(); ++x) {
            Color4B p = drawn->getPixel(x, y);
            // Glyph edges are partly covered and their colour is less exact, so the colour is
            // judged on nearly solid pixels.
            if (p.a < 250) continue;
            ++solid;
            EXPECT_NEAR(p.g, 65, 2);
            EXPECT_NEAR(p.b, 85, 2);
        }
    // Makes sure the colour checks in the loop really ran; a blank drawing would otherwise pass.
    EXPECT_GT(solid, 50);
}

TEST_F(LabelTest, OpacityFadesTheText) {
    LabelTTF* label = LabelTTF::create("IIII", "Arial", 60);
    // The label keeps its size at opacity 0, so a target of the usual size is drawn and then found
    // to have no opaque pixels.
    label->setOpacity(0);
    Size size = label->getContentSize();
    EXPECT_EQ(opaquePixels(
                  drawAtOrigin(label, static_cast<int>(size.width), static_cast<int>(size.height))),
              0);
}

TEST_F(LabelTest, SizeFollowsTheText) {
    LabelTTF* label = LabelTTF::create("ab", "Arial", 40);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getDescription(), "LabelTTF");
    float shortWidth = label->getContentSize().width;
    label->setString("abababab");
    EXPECT_EQ(label->getString(), "abababab");
    // Four times the letters should be about four times as wide; asking for more than three leaves
    // room for spacing at the ends.
    EXPECT_GT(label->getContentSize().width, 3 * shortWidth);
    float oneLine = label->getContentSize().height;
    label->setString("ab\nab");
    // A line break doubles the height, with 4 pixels of slack for rounding and line spacing.
    EXPECT_NEAR(label->getContentSize().height, 2 * oneLine, 4);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    label->setString("ab");
    // Going back to the first text must give exactly the first width, so nothing may linger from
    // the longer, two-line and empty texts set in between.
    EXPECT_EQ(label->getContentSize().width, shortWidth);
}

TEST_F(LabelTest, DimensionsFixTheSizeAndWrap) {
    LabelTTF* label =
        LabelTTF::create("one two three four five six seven eight", "Arial", 30, Size(200, 300),
                         TextHAlignment::Center, TextVAlignment::Center);
    // Given dimensions replace the measured size: the label reports the full box however much of
    // it the text fills.
    EXPECT_EQ(label->getContentSize(), Size(200, 300));
    Texture* drawn = drawAtOrigin(label, 200, 300);
    EXPECT_GT(opaquePixels(drawn), 100);
    // Centred vertically: nothing on the top and bottom rows.
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(drawn->getPixel(x, 0).a, 0);
        EXPECT_EQ(drawn->getPixel(x, 299).a, 0);
    }
}

TEST_F(LabelTest, UnknownFontNamesFallBackToAFontThatDraws) {
    LabelTTF* label = LabelTTF::create("Hello", "fonts/No Such Face.ttf", 30);
    // The width shows that glyphs were laid out with some other face, though the named file does
    // not exist.
    EXPECT_GT(label->getContentSize().width, 20);
}

// A two-glyph font: 'A' is a red block, 'B' a green one, with a kerning pair between them.
class BitmapFontTest : public testing_support::EngineTest {
  protected:
    // Builds a complete font in a temporary folder: a page image, its .fnt description, and a
    // corrupt file beside them.
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/wardlark-bmfont-XXXXXX";
        dir = mkdtemp(pattern);
        // The temporary folder becomes the one content root, so the bare file names used below are
        // looked up there.
        FileUtils::instance().setContentRoots({dir});
        Texture* page = Texture::create(32, 16);
        {
            CairoRenderer r(page);
            // Glyph boxes are counted from the page's top left: rows 0..9 are y 6..15 here.
            r.fillRect(Rect(0, 6, 8, 10), r.baseTransform(), {255, 0, 0, 255});
            r.fillRect(Rect(8, 6, 8, 10), r.baseTransform(), {0, 255, 0, 255});
        }
        page->saveToPNG(dir + "/fixture.png");
        // The expected sizes in the tests come from these numbers: advances of 9 for 'A', 10 for
        // 'B' and 5 for the space, kerning of -2 for 'A' then 'B', and a line height of 12. The
        // count of characters must match the char lines, as a file with fewer than promised is
        // refused.
        write("fixture.fnt",
              "info face=\"Fixture Face\" size=16 bold=0 italic=0 charset=\"\" unicode=1 "
              "padding=0,0,0,0\n"
              "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1 packed=0\n"
              "page id=0 file=\"fixture.png\"\n"
              "chars count=3\n"
              "char id=65   x=0  y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9  page=0 "
              "chnl=15\n"
              "char id=66   x=8  y=0 width=8 height=10 xoffset=1 yoffset=1 xadvance=10 page=0 "
              "chnl=15\n"
              "char id=32   x=0  y=0 width=0 height=0  xoffset=0 yoffset=0 xadvance=5  page=0 "
              "chnl=15\n"
              "kernings count=1\n"
              "kerning first=65 second=66 amount=-2\n");
        // Bad fonts are reported once per process: their names are this run's own.
        const std::string tag = fs::path(dir).filename().string();
        absentFont = "absent-" + tag + ".fnt";
        corruptFont = "corrupt-" + tag + ".fnt";
        // The corrupt file exists but holds no font, while the absent one is named and never
        // written, so the two fail in different ways.
        write(corruptFont, "this is not a font\n\x01\x02\x03");
    }
    void TearDown() override {
        // Every test writes its own page under the same file name, so cached textures go before
        // the folder does. The base class is torn down last, the reverse of SetUp.
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // Binary mode writes the bytes as given. The stream is a temporary, closed at the end of
        // the statement, so the file is complete before a label reads it.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string dir, absentFont, corruptFont;
};

TEST_F(BitmapFontTest, SizeComesFromAdvancesKerningAndLines) {
    struct Case {
        const char* text;
        Size expected;
    };
    // "A B" is 9 + 5 + 10 = 24, with no kerning because the space parts the pair. "A\nAB" takes
    // the wider line, 17, and two lines of 12. In the last case the literal is split because 'A'
    // is a hex digit and would otherwise be read as part of the escape before it.
    const Case kCases[] = {
        {"AB", {17, 12}},   // 9 - 2 (kerning) + 10
        {"AxB", {17, 12}},  // 'x' is not in the font: skipped, the pair still kerns
        {"A B", {24, 12}},
        {"A\nAB", {17, 24}},
        {"", {0, 0}},
        {"\xff\xfe"
         "A",
         {9, 12}},  // broken UTF-8 is dropped
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LabelBMFont::create(c.text, "fixture.fnt")->getContentSize(), c.expected);
    }
}

TEST_F(BitmapFontTest, GlyphsDrawInTheFontsOwnColours) {
    LabelBMFont* label = LabelBMFont::create("AB", "fixture.fnt");
    // The target is 20 wide and the text 17, so x 18 lies past the last glyph and must stay clear.
    Texture* drawn = drawAtOrigin(label, 20, 12);
    // 'A' spans x 0..8 and, one row below the line's top, y 1..11; 'B' starts at 7 + 1.
    EXPECT_EQ(drawn->getPixel(3, 5), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(drawn->getPixel(12, 5), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(drawn->getPixel(3, 0).a, 0);
    EXPECT_EQ(drawn->getPixel(18, 5).a, 0);
    // Kerning depends on order, so "BA" gets none. 'B' spans x 1 to 9 after its offset of 1, the
    // pen moves on by 10, and 'A' spans x 10 to 18, which puts x 4 in green and x 13 in red.
    label->setString("BA");
    drawn = drawAtOrigin(label, 20, 12);
    EXPECT_EQ(drawn->getPixel(4, 5), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(drawn->getPixel(13, 5), (Color4B{255, 0, 0, 255}));
}

TEST_F(BitmapFontTest, BadFontFilesShowAPlaceholderAndAreLoggedOnce) {
    for (const std::string& file : {absentFont, corruptFont}) {
        SCOPED_TRACE(file);
        LabelBMFont* label = LabelBMFont::create("Hello", file);
        // A font that fails to load still gives a usable label, with a fixed 64 by 64 size
        // whatever its text.
        EXPECT_EQ(label->getContentSize(), Size(64, 64));
        // A second label and a change of text use the bad font again; the check below still
        // expects a single trace line.
        LabelBMFont::create("again", file)->setString("and again");
        EXPECT_GT(opaquePixels(drawAtOrigin(label, 64, 64)), 100);
        EXPECT_EQ(testing_support::traceLinesWith("\"" + file + "\"").size(), 1u);
    }
}

// Numbers a hostile file may hold where the font wants small whole ones, and a file cut in
// half: each is refused as a whole, logged, and shown as a placeholder.
TEST_F(BitmapFontTest, OutOfRangeNumbersAndCutFilesAreRefused) {
    // The header and the glyph fields are valid in themselves, so a case built from them fails for
    // the one value it spoils.
    const std::string kHead =
        "common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1 packed=0\n"
        "page id=0 file=\"fixture.png\"\n";
    const std::string kGlyph = "x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9";
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    };
    // The number 1e30 fits no integer type, so it has to be refused before any conversion. A nan
    // compares false with every bound, so a check that merely looks for values too low or too high
    // would let it through. The cut file promises 3 characters and holds 1.
    const Case kCases[] = {
        {"char id 1e30", kHead + "char id=1e30 " + kGlyph + " page=0\n", "out of range"},
        {"char id -1e30", kHead + "char id=-1e30 " + kGlyph + " page=0\n", "out of range"},
        {"char id nan", kHead + "char id=nan " + kGlyph + " page=0\n", "out of range"},
        {"page 1e30", kHead + "char id=65 " + kGlyph + " page=1e30\n", "out of range"},
        {"page id -1", "common lineHeight=12\npage id=-1 file=\"fixture.png\"\n", "out of range"},
        {"kerning 1e30",
         kHead + "char id=65 " + kGlyph + " page=0\nkerning first=1e30 second=66 amount=1\n",
         "out of range"},
        {"cut in half", kHead + "chars count=3\nchar id=65 " + kGlyph + " page=0\n",
         "3 characters promised, 1 found"},
        // A page outside the content folder: the line names the font as well as the page.
        {"page above",
         "common lineHeight=12\npage id=0 file=\"../fixture.png\"\nchar id=65 " + kGlyph +
             " page=0\n",
         "names page \"../fixture.png\", which leaves the content folder"},
        {"page elsewhere",
         "common lineHeight=12\npage id=0 file=\"/tmp/fixture.png\"\nchar id=65 " + kGlyph +
             " page=0\n",
         "names page \"/tmp/fixture.png\", which leaves the content folder"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The counter and the folder's random name make each file name new. Bad fonts are logged
        // once per process, so a reused name would produce no line when the tests are repeated in
        // one run.
        const std::string name =
            "hostile" + std::to_string(n++) + "-" + fs::path(dir).filename().string() + ".fnt";
        write(name, c.text);
        LabelBMFont* label = LabelBMFont::create("AB", name);
        EXPECT_EQ(label->getContentSize(), Size(64, 64)) << "the placeholder";
        const auto lines = testing_support::traceLinesWith("\"" + name + "\"");
        // Stops here if there is no line, because the next check reads the first one.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
}

}  // namespace
