// The engine's PNG decoder against cairo's own loader, byte for byte: over every picture of the
// game and over small files of every kind PNG allows (palette, transparency chunks, gray, 16
// bits, no alpha, interlaced, gamma), decoded whole and in bands of every size. Files cairo
// refuses (truncated, damaged image data, no PNG at all) it refuses too; one libpng only warns
// about it reads as cairo does.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngDecoder.h"
#include "TestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A picture's size and rows (w * 4 bytes each, without the stride's padding); empty when the
// file was refused.
struct Decoded {
    // Stays false for a refused file, with zero size and no bytes. The defaulted comparison treats
    // two refusals as equal, so a test that compares pictures also has to check that the reference
    // itself is ok.
    bool ok = false;
    int w = 0, h = 0;
    std::vector<unsigned char> bytes;
    bool operator==(const Decoded&) const = default;
};

// Takes ownership of the surface: it is destroyed here whether or not its pixels were usable, so
// callers must not touch it again. Null, an error status or a format other than ARGB32 all come
// back as a refused picture.
Decoded takeSurface(cairo_surface_t* s) {
    Decoded d;
    if (!s) return d;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
        // cairo may hold back drawing until a flush, so reading the pixel memory before it could
        // miss the paint done in byCairo.
        cairo_surface_flush(s);
        d.ok = true;
        d.w = cairo_image_surface_get_width(s);
        d.h = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < d.h; ++y) {
            // Rows start one stride apart, which may be more than w * 4, so they are copied one by
            // one. The cast makes the offset a size_t product, which a large picture cannot
            // overflow as it could an int.
            const unsigned char* row =
                data + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
            d.bytes.insert(d.bytes.end(), row, row + static_cast<size_t>(d.w) * 4);
        }
    }
    cairo_surface_destroy(s);
    return d;
}

// cairo's loader, its RGB24 pictures painted onto ARGB32 as the engine always stored them.
Decoded byCairo(const std::string& path) {
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    // cairo reports a failed load through the status of the surface it returns, not through a null
    // pointer, and that surface is released like any other.
    if (cairo_surface_status(loaded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(loaded);
        return {};
    }
    if (cairo_image_surface_get_format(loaded) == CAIRO_FORMAT_ARGB32) return takeSurface(loaded);
    // Any other format is painted over a new, fully clear ARGB32 surface. An opaque source leaves
    // alpha 255 everywhere, whereas the fourth byte of an RGB24 pixel is undefined and could not
    // be compared.
    cairo_surface_t* argb =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(loaded),
                                   cairo_image_surface_get_height(loaded));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, loaded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(loaded);
    return takeSurface(argb);
}

// Asks for the same number of rows until decodeRows returns true, then takes the surface from
// finish. decodeRows must also return true once a file is refused, or this loop would not end for
// the damaged files below.
Decoded inBandsOf(const std::string& path, long rows) {
    PngDecoder png(path);
    while (!png.decodeRows(rows)) {
    }
    return takeSurface(png.finish());
}

// One row a call, as a frame with no time left decodes.
Decoded rowByRow(const std::string& path) {
    PngDecoder png(path);
    long calls = 0;
    // Read before the first call, because the count falls to 0 by the time decoding ends.
    const long rows = png.rowsLeft();
    while (!png.decodeUntil(std::chrono::steady_clock::now())) ++calls;
    // Only calls that return false are counted; the one that finishes is the extra 1. With 29 rows
    // to decode, 28 calls return false and the 29th returns true. A decoder that failed may stop
    // sooner, so it is exempt.
    EXPECT_TRUE(png.failed() || calls + 1 == rows) << path;
    return takeSurface(png.finish());
}

// --- small files of every kind, written with libpng

struct Fixture {
    // Serves twice: as the file's name in the temporary folder and as the label on a failed
    // comparison.
    const char* name;
    int colourType;
    // Bits for each channel, or for each palette index; below 8, several pixels share a byte.
    int depth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk
    double gamma = 0;           // a gAMA chunk when not 0
};

// Fields left out of an entry keep their defaults, so {"rgb-8", PNG_COLOR_TYPE_RGB, 8} is neither
// interlaced nor given a tRNS or gAMA chunk. A new entry must pair a colour type with a depth PNG
// allows, or libpng refuses to write it.
const Fixture kFixtures[] = {
    {"palette-8", PNG_COLOR_TYPE_PALETTE, 8},
    {"palette-4-trns", PNG_COLOR_TYPE_PALETTE, 4, false, true},
    {"palette-1", PNG_COLOR_TYPE_PALETTE, 1},
    {"palette-2-trns-interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, true},
    {"gray-8", PNG_COLOR_TYPE_GRAY, 8},
    {"gray-1", PNG_COLOR_TYPE_GRAY, 1},
    {"gray-4-trns", PNG_COLOR_TYPE_GRAY, 4, false, true},
    {"gray-16-trns", PNG_COLOR_TYPE_GRAY, 16, false, true},
    {"gray-alpha-8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"gray-alpha-16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    {"rgb-8", PNG_COLOR_TYPE_RGB, 8},
    {"rgb-8-trns", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgb-16", PNG_COLOR_TYPE_RGB, 16},
    {"rgb-8-interlaced", PNG_COLOR_TYPE_RGB, 8, true},
    {"rgba-8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"rgba-16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
    {"rgba-8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
    {"rgba-16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
    {"rgba-8-gamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0.8},
    {"rgb-8-gamma", PNG_COLOR_TYPE_RGB, 8, false, false, 1 / 2.2},
};

constexpr int kWide = 37, kHigh = 29;  // odd, so packed rows end inside a byte

// Gray and palette pictures fall to the default: a palette pixel stores one index, not three
// colours.
int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// Deterministic bytes that visit every alpha, fully clear and fully opaque included.
struct Noise {
    // Every fixture starts its own Noise from this value, so a file has the same bytes on each
    // run.
    uint32_t state = 12345;
    unsigned char next() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The byte comes
        // from bits 16 to 23 because the lowest bits of such a generator repeat after a few steps.
        // From 12345 the state becomes 3554416254 and the first byte is 220.
        state = state * 1103515245u + 12345u;
        return static_cast<unsigned char>(state >> 16);
    }
};

// Kept apart from writeFixture because libpng reports errors by jumping back to the setjmp here.
// The vectors, the file and the png structs belong to the caller, so the jump skips no destructor,
// and false leaves the caller to clean up.
bool writeRows(png_structp png, png_infop info, FILE* file, const Fixture& f,
               std::vector<png_bytep>& rows, png_colorp palette, int paletteSize, png_bytep alphas,
               png_color_16p trnsColour) {
    // Has to come before the libpng calls below, and in the same function, since a jump into a
    // function that has returned is undefined. Without it a libpng error would abort the whole
    // test program.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // The header goes first: libpng checks the palette against the colour type and depth set here.
    png_set_IHDR(png, info, kWide, kHigh, f.depth, f.colourType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (f.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, paletteSize);
    // A palette picture takes one alpha per entry; the others pass a count of 0 and rely on the
    // single clear colour.
    if (f.transparency)
        png_set_tRNS(png, info, alphas, f.colourType == PNG_COLOR_TYPE_PALETTE ? paletteSize : 0,
                     trnsColour);
    if (f.gamma != 0) png_set_gAMA(png, info, f.gamma);
    // Writes the chunks set so far, so the palette, tRNS and gAMA must be set by now.
    // png_write_image then takes complete rows and runs the interlace passes itself.
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, so
// the calling test carries on and fails on its own check of the file.
void writeFixture(const std::string& path, const Fixture& f) {
    Noise noise;
    const int bits = f.depth * channelsOf(f.colourType);
    // Rounds up to whole bytes: 37 pixels of 1 bit need (37 + 7) / 8 = 5 bytes, 37 of 4 bits need
    // 155 / 8 = 19.
    const size_t rowBytes = (static_cast<size_t>(kWide) * bits + 7) / 8;
    std::vector<std::vector<unsigned char>> data(kHigh, std::vector<unsigned char>(rowBytes));
    for (auto& row : data)
        for (auto& byte : row) byte = noise.next();
    // A row and a column of the extremes: clear and opaque pixels come for sure.
    std::fill(data[0].begin(), data[0].end(), 0x00);
    std::fill(data[1].begin(), data[1].end(), 0xFF);
    std::vector<png_bytep> rows;
    // These pointers lead into data, which must not be resized until the file is written.
    for (auto& row : data) rows.push_back(row.data());

    // A 2-bit picture has 4 entries, so whatever the noise packs into a byte is a valid index. The
    // limit of 8 keeps 16-bit fixtures, which use no palette, at 256 entries.
    const int paletteSize = 1 << std::min(f.depth, 8);
    std::vector<png_color> palette(paletteSize);
    std::vector<png_byte> alphas(paletteSize);
    for (int i = 0; i < paletteSize; ++i) {
        // Braces evaluate left to right, so red, green and blue take their noise in a fixed order.
        palette[i] = {noise.next(), noise.next(), noise.next()};
        // Entries 0 and 1 are the two extremes, so even the smallest palette has a clear and an
        // opaque colour.
        alphas[i] = i == 0 ? 0 : i == 1 ? 255 : noise.next();
    }
    // The colour a tRNS chunk makes clear: the first pixel of row 2's.
    png_color_16 clear{};
    // The leftmost pixel sits in the highest bits: at depth 4 a byte 0xA7 is shifted by 4 and
    // gives 10. From depth 8 up the shift is 0. Taking the colour from a real pixel ensures that
    // something matches it.
    clear.red = clear.green = clear.blue = clear.gray =
        static_cast<png_uint_16>(data[2][0] >> (8 - std::min(f.depth, 8)));
    // PNG stores 16-bit samples high byte first, so 0x12 then 0x34 means 0x1234.
    if (f.depth == 16)
        clear.red = clear.green = clear.blue = clear.gray = data[2][0] << 8 | data[2][1];
    if (f.colourType == PNG_COLOR_TYPE_RGB) {
        clear.red = data[2][0], clear.green = data[2][1], clear.blue = data[2][2];
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The result is held until the structs and the file are released, since the ASSERT below would
    // return before that.
    const bool written =
        writeRows(png, info, file, f, rows, palette.data(), paletteSize, alphas.data(), &clear);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    ASSERT_TRUE(written) << path;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, which matters for binary data. A file that
    // cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // anyone reads the file. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

class PngDecoderTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir{"png-decoder"};
    std::string pathOf(const std::string& name) const { return (dir.path() / name).string(); }
};

TEST_F(PngDecoderTest, EveryKindOfPngDecodesAsCairoDecodesItWholeAndInBands) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = pathOf(std::string(f.name) + ".png");
        writeFixture(path, f);
        const Decoded reference = byCairo(path);
        // Stops here if cairo refused the file, because two refusals would compare equal and the
        // checks below would prove nothing.
        ASSERT_TRUE(reference.ok) << "cairo reads the fixture";
        ASSERT_EQ(reference.w, kWide);
        EXPECT_TRUE(takeSurface(PngDecoder::decode(path)) == reference);
        // Sizes around the 29 rows of a fixture: 28 leaves a last band of one row, 29 fits
        // exactly, 30 and 1000 ask for more than there is, and 5 ends on a band of 4.
        for (long rows : {1L, 2L, 5L, 28L, 29L, 30L, 1000L})
            EXPECT_TRUE(inBandsOf(path, rows) == reference) << rows << " rows a band";
        EXPECT_TRUE(rowByRow(path) == reference);
    }
}

TEST_F(PngDecoderTest, FilesCairoRefusesAreRefused) {
    const std::string good = pathOf("good.png");
    writeFixture(good, {"rgba-8", PNG_COLOR_TYPE_RGB_ALPHA, 8});
    const std::string bytes = readAll(good);
    // find lands on a chunk's type, which follows its 4-byte length, so the chunk itself begins at
    // idat - 4 or iend - 4.
    const size_t idat = bytes.find("IDAT"), iend = bytes.find("IEND");
    ASSERT_NE(idat, std::string::npos);
    // A text chunk whose checksum is wrong: libpng only warns, and cairo reads the picture.
    std::string damagedText = bytes.substr(0, idat - 4);
    // The explicit length is needed because the literal contains zero bytes: 4 of length, 4 of
    // type, 5 of data and 4 of checksum make 17.
    const std::string text = std::string("\0\0\0\x05tEXtk\0abc\0\0\0\0", 17);
    damagedText += text + bytes.substr(idat - 4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 33 bytes are the 8-byte signature and the 25-byte header chunk. The damaged case swaps 8
    // bytes for 8 others, so every chunk keeps its place and length and only the contents are
    // wrong.
    const Case kCases[] = {
        {"header only", bytes.substr(0, 33)},
        {"cut inside the image data", bytes.substr(0, idat + 40)},
        {"cut before the end chunk", bytes.substr(0, iend - 4)},
        {"damaged image data", bytes.substr(0, idat + 30) + "garbage!" + bytes.substr(idat + 38)},
        {"no PNG", "not a png at all"},
        {"empty", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathOf("bad.png");
        writeAll(path, c.bytes);
        // Guards the case itself: a file that cairo accepts would not belong in this list.
        EXPECT_FALSE(byCairo(path).ok) << "cairo refuses it";
        EXPECT_FALSE(takeSurface(PngDecoder::decode(path)).ok);
        EXPECT_FALSE(inBandsOf(path, 3).ok);
        PngDecoder png(path);
        // The result is ignored on purpose; what counts is that no rows remain afterwards, so a
        // caller waiting for rowsLeft to reach 0 is not left waiting.
        png.decodeRows(1000);
        EXPECT_EQ(png.rowsLeft(), 0) << "nothing left to decode once it failed";
    }
    EXPECT_FALSE(takeSurface(PngDecoder::decode(pathOf("absent.png"))).ok);

    const std::string warned = pathOf("damaged-text.png");
    writeAll(warned, damagedText);
    const Decoded reference = byCairo(warned);
    EXPECT_TRUE(reference.ok) << "cairo reads a picture libpng only warns about";
    EXPECT_TRUE(takeSurface(PngDecoder::decode(warned)) == reference);
    EXPECT_TRUE(inBandsOf(warned, 3) == reference);
}

TEST(PngDecoderContentTest, EveryPictureOfTheGameDecodesAsCairoDecodesIt) {
    std::vector<std::string> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(WARDLARK_CONTENT_DIR))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path().string());
    // Without a minimum, a folder with no pictures would pass with nothing compared.
    ASSERT_GT(pictures.size(), 100u) << "the content is built";
    // Directory order is unspecified; sorting makes the first failure the same on each run.
    std::sort(pictures.begin(), pictures.end());
    size_t compared = 0;
    for (const std::string& path : pictures) {
        SCOPED_TRACE(path);
        const Decoded reference = byCairo(path);
        ASSERT_TRUE(reference.ok);
        // Bands of a prime number of rows, so they rarely line up with anything.
        ASSERT_TRUE(inBandsOf(path, 37) == reference);
        ++compared;
    }
    EXPECT_EQ(compared, pictures.size());
}

}  // namespace
