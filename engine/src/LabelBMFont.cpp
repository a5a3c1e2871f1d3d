/*
 * Draws text with a bitmap font: a text-format .fnt description plus page pictures that hold the
 * glyphs. Creating a label reads the font, and layOut then turns the decoded text into quads, one
 * per visible glyph, which draw sends to the renderer. A font that cannot be used leaves font_
 * null, and layOut and draw then fall back to a placeholder texture. Page pictures come from the
 * shared texture cache, while the parsed font belongs to the label.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "PathNames.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

// One glyph: where it sits in its page (pixels from the page's top left, as the file says) and
// how it is placed against the pen.
struct Glyph {
    Rect box;
    float xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

struct LabelBMFont::Font {
    float lineHeight = 0;
    std::map<int, RefPtr<Texture>> pages;
    std::unordered_map<uint32_t, Glyph> glyphs;
    // Keyed by the left and then the right character; the amount moves the pen before the right
    // one is placed.
    std::map<std::pair<uint32_t, uint32_t>, float> kerning;
};

namespace {

// One line of the text format: a tag followed by key=value pairs, values maybe in quotes.
struct FntLine {
    std::string tag;
    std::map<std::string, std::string> values;
    // Lenient: a missing key, text that is no number, an overflowing value, infinity and NaN all
    // give 0.
    float number(const char* key) const {
        auto it = values.find(key);
        if (it == values.end()) return 0;
        try {
            float v = std::stof(it->second);
            return std::isfinite(v) ? v : 0;
        } catch (...) {
            return 0;
        }
    }
    // A whole number in [lo, hi]; anything else (1e30, -1, NaN, text) leaves `ok` false.
    long long integer(const char* key, long long lo, long long hi, bool& ok) const {
        auto it = values.find(key);
        // A missing key reads as 0 and leaves `ok` alone, so optional numbers need no special
        // case.
        if (it == values.end()) return 0;
        const std::string& t = it->second;
        long long v = 0;
        auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
        // from_chars stops at the first character it cannot use, so comparing `end` with the end
        // of the text rejects values such as "12px".
        if (error != std::errc() || end != t.data() + t.size() || v < lo || v > hi) {
            ok = false;
            return 0;
        }
        return v;
    }
    std::string text(const char* key) const {
        auto it = values.find(key);
        return it == values.end() ? "" : it->second;
    }
};

// The line page id=0 file="my font.png" gives the tag "page" and the values id -> 0 and file -> my
// font.png, without the quotes. A key with no '=' gets an empty value, and a repeated key keeps
// its last one.
FntLine splitLine(const std::string& line) {
    FntLine out;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpaces();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') out.tag += line[i++];
    for (skipSpaces(); i < line.size(); skipSpaces()) {
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') key += line[i++];
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                // Spaces inside quotes belong to the value. If the closing quote is missing, the
                // rest of the line is taken.
                size_t end = line.find('"', i + 1);
                value =
                    line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
                i = end == std::string::npos ? line.size() : end + 1;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    value += line[i++];
            }
        }
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

// Parses the .fnt at `path`; on failure returns null and says why in `problem`. Page pictures
// are named relative to the font's own name, so they are found (and cached) as content.
// A page must sit beside its font or below it: "../x.png" or "/x.png" would be read from
// anywhere.
bool leavesTheFolder(const std::string& page) {
    if (!page.empty() && page[0] == '/') return true;
    for (const auto& part : std::filesystem::path(page))
        if (part == "..") return true;
    return false;
}

// A page that leaves the folder stops the reading at once. Numbers out of range merely clear
// idsInRange, and the font is refused after the loop; from then on no page, glyph or kerning pair
// is stored.
std::unique_ptr<LabelBMFont::Font> readFont(const std::string& path, const std::string& name,
                                            std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return nullptr;
    }
    auto font = std::make_unique<LabelBMFont::Font>();
    bool sawCommon = false;
    bool idsInRange = true;
    // -1 means that no "chars" line was seen, in which case the count check below is skipped.
    long long promisedChars = -1;
    constexpr long long kMaxCode = 0x10FFFF, kMaxPage = 255;
    std::string raw;
    while (std::getline(in, raw)) {
        FntLine line = splitLine(raw);
        if (line.tag == "common") {
            sawCommon = true;
            font->lineHeight = line.number("lineHeight");
        } else if (line.tag == "page") {
            std::string file = line.text("file");
            // Has to come before addImage, which would otherwise already have read the picture.
            if (leavesTheFolder(file)) {
                problem = "names page \"" + file + "\", which leaves the content folder";
                return nullptr;
            }
            const int id = static_cast<int>(line.integer("id", 0, kMaxPage, idsInRange));
            if (!file.empty() && idsInRange)
                font->pages[id] = TextureCache::instance().addImage(directoryOf(name) + file);
        } else if (line.tag == "chars") {
            promisedChars = line.integer("count", 0, kMaxCode, idsInRange);
        } else if (line.tag == "char") {
            Glyph g;
            g.box = Rect(line.number("x"), line.number("y"), line.number("width"),
                         line.number("height"));
            g.xoffset = line.number("xoffset");
            g.yoffset = line.number("yoffset");
            g.xadvance = line.number("xadvance");
            g.page = static_cast<int>(line.integer("page", 0, kMaxPage, idsInRange));
            const auto id = static_cast<uint32_t>(line.integer("id", 0, kMaxCode, idsInRange));
            if (idsInRange) font->glyphs[id] = g;
        } else if (line.tag == "kerning") {
            const auto first =
                static_cast<uint32_t>(line.integer("first", 0, kMaxCode, idsInRange));
            const auto second =
                static_cast<uint32_t>(line.integer("second", 0, kMaxCode, idsInRange));
            if (idsInRange) font->kerning[{first, second}] = line.number("amount");
        }
    }
    if (!idsInRange) {
        problem = "holds a page, character or kerning number out of range";
        return nullptr;
    }
    // Glyphs are counted after storing, so two lines with the same id count once: 95 promised with
    // 94 different ids is refused. More glyphs than promised are accepted.
    if (promisedChars >= 0 && static_cast<long long>(font->glyphs.size()) < promisedChars) {
        problem = "is cut short: " + std::to_string(promisedChars) + " characters promised, " +
                  std::to_string(font->glyphs.size()) + " found";
        return nullptr;
    }
    // Line height places the lines and sets the label's height, so zero or less is no use to
    // layOut.
    if (!sawCommon || font->lineHeight <= 0)
        problem = "has no usable common line";
    else if (font->pages.empty())
        problem = "names no page picture";
    else if (font->glyphs.empty())
        problem = "has no characters";
    else
        return font;
    return nullptr;
}

// Code points of UTF-8 text; a broken byte is dropped, not guessed at.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow. A stray continuation byte, or one
        // from 0xF8 up, gives -1 and is dropped.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        // A sequence cut off by the end of the text loses its lead byte here; the bytes after it
        // are then looked at one by one.
        if (extra < 0 || i + extra >= text.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 joined with 0x29 gives 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // After a broken sequence it moves one byte rather than the full length, so a valid
        // character among the bytes just checked is still found.
        i += ok ? extra + 1 : 1;
        if (ok) out.push_back(cp);
    }
    return out;
}

// Names of fonts already complained about, kept for the whole run so that many labels with the
// same bad font log one error.
std::set<std::string>& reportedFonts() {
    static std::set<std::string> reported;
    return reported;
}

}  // namespace

LabelBMFont::LabelBMFont() {
    anchor_ = {0.5f, 0.5f};
}
LabelBMFont::~LabelBMFont() = default;

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    auto* label = new LabelBMFont();
    label->autorelease();
    label->init();
    label->text_ = text;
    label->fntFile_ = fntFile;
    std::string path = FileUtils::instance().fullPathForFilename(fntFile);
    // Stands if the lookup finds no file; otherwise readFont replaces it when it fails.
    std::string problem = "not found";
    if (!path.empty()) label->font_ = readFont(path, fntFile, problem);
    if (!label->font_) {
        if (reportedFonts().insert(fntFile).second)
            errorLog("LabelBMFont: font \"%s\" %s; showing a placeholder", fntFile.c_str(),
                     problem.c_str());
        label->placeholder_ = Texture::createPlaceholder(TextureCache::kPlaceholderSide,
                                                         TextureCache::kPlaceholderSide, fntFile);
    }
    label->layOut();
    return label;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layOut();
}

// Walks the characters with a pen, adding kerning before a glyph and its advance after. The width
// is that of the longest line, and the height is the number of lines times the line height,
// whatever the glyphs themselves reach.
void LabelBMFont::layOut() {
    quads_.clear();
    if (!font_) {
        setContentSize(placeholder_->getContentSize());
        return;
    }
    if (text_.empty()) {
        setContentSize({0, 0});
        return;
    }
    // Pen positions first (y down from the top line, as the file counts), then flipped into
    // node space once the height is known.
    struct Placed {
        Quad quad;
        float top;
    };
    std::vector<Placed> placed;
    float penX = 0, width = 0;
    int line = 0;
    uint32_t previous = 0;
    for (uint32_t cp : decodeUtf8(text_)) {
        if (cp == '\n') {
            width = std::max(width, penX);
            penX = 0;
            ++line;
            // Forgetting the last character keeps kerning from reaching across the line break.
            previous = 0;
            continue;
        }
        auto found = font_->glyphs.find(cp);
        // A character the font lacks takes no space and leaves `previous` as it was, so its two
        // neighbours are kerned as a pair.
        if (found == font_->glyphs.end()) continue;
        const Glyph& g = found->second;
        auto kern = font_->kerning.find({previous, cp});
        if (kern != font_->kerning.end()) penX += kern->second;
        auto page = font_->pages.find(g.page);
        // A glyph with an empty box, typically the space, gets no quad but still moves the pen.
        if (page != font_->pages.end() && g.box.size.width > 0 && g.box.size.height > 0) {
            Texture* tex = page->second.get();
            // The file counts y down from the page's top, while the source rectangle counts up
            // from the bottom. On a page 256 high, a box at y 10 with height 20 starts at 226.
            Rect source(g.box.origin.x, tex->getPixelsHigh() - g.box.origin.y - g.box.size.height,
                        g.box.size.width, g.box.size.height);
            placed.push_back({{tex, source, {penX + g.xoffset, 0}},
                              line * font_->lineHeight + g.yoffset + g.box.size.height});
        }
        penX += g.xadvance;
        previous = cp;
    }
    // The last line has no line break after it, so its width is taken into account here.
    width = std::max(width, penX);
    const float height = (line + 1) * font_->lineHeight;
    for (Placed& p : placed) {
        p.quad.at.y = height - p.top;
        quads_.push_back(p.quad);
    }
    setContentSize({width, height});
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& toTarget) {
    const Color4B color{color_.r, color_.g, color_.b, opacity_};
    if (!font_) {
        Size s = placeholder_->getContentSize();
        renderer.drawTexture(placeholder_.get(), Rect(0, 0, s.width, s.height), toTarget, color,
                             blend_);
        return;
    }
    // The offset is applied first, in the label's own space, and toTarget after it, so the glyphs
    // scale and turn together with the label.
    for (const Quad& q : quads_) {
        AffineTransform at{1, 0, 0, 1, q.at.x, q.at.y};
        renderer.drawTexture(q.page, q.source, toTarget * at, color, blend_);
    }
}

}  // namespace engine
