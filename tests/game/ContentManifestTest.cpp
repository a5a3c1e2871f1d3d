// The generated content against its manifest, and the manifest against the game's code: every
// listed file exists with its listed size or length, and every content file name written in
// Classes/ is listed (printf-style names must match at least one entry).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ContentManifest.h"
#include "language/GameLanguage.h"
#include "shell/LanguageSelection.h"

namespace fs = std::filesystem;
using engine::ContentManifest;

namespace {

const std::string kContentDir = WARDLARK_CONTENT_DIR;

// Opened in binary so that byte offsets in PNG and MP3 headers stay exact. A file that cannot be
// opened reads as an empty string, which the callers then see as no PNG, no sound frame or invalid
// JSON.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loaded on the first call and shared by the tests. A failed load becomes an empty manifest
// instead of an exception, so the tests that need entries check for them by count.
const ContentManifest& manifest() {
    static const ContentManifest m =
        ContentManifest::load(kContentDir + "/manifest").value_or(ContentManifest{});
    return m;
}

// ---- file headers

// Width and height from a PNG's IHDR chunk; false when it is not a PNG.
bool pngSize(const fs::path& path, int& width, int& height) {
    // The 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), the width (4) and the
    // height (4). The length check has to come first, as the compares and be32 index into head
    // without checks of their own.
    std::string head = readText(path).substr(0, 24);
    if (head.size() < 24 || head.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        head.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    // PNG numbers are big-endian. The cast to uint8_t keeps a byte of 0x80 or more from being
    // sign-extended over the bytes already gathered. Bytes 00 00 03 00 give 3 * 256 = 768.
    auto be32 = [&head](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(head[at + i]);
        return int(v);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// Seconds of an MPEG audio layer III stream, from its frame headers; the encoder's leading
// Xing/Info frame holds no sound and is not counted. -1 when no frame is found.
double mp3Seconds(const std::string& data) {
    // In kbit/s, indexed by [mpeg1][bitIndex]. Column 0 is only a placeholder and there is no
    // column 15: the header check in the loop turns both away before the lookup.
    static const int kBitrates[2][15] = {
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // MPEG-2 and 2.5
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};  // MPEG-1
    // Indexed by the header's two version bits: 0 is MPEG-2.5, 1 is reserved, 2 is MPEG-2 and 3 is
    // MPEG-1. The row of zeros would divide by zero below, so version 1 must be refused first.
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    size_t at = 0;
    // An ID3v2 tag is a 10-byte header and a body whose size is stored as four groups of 7 bits.
    // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the search starts at 267. Tag data, such as
    // a cover picture, could otherwise pass for a frame header.
    if (data.compare(0, 3, "ID3") == 0 && data.size() > 10) {
        at = 10 + (size_t(data[6] & 0x7f) << 21 | size_t(data[7] & 0x7f) << 14 |
                   size_t(data[8] & 0x7f) << 7 | size_t(data[9] & 0x7f));
    }
    long samples = 0;
    // Stays 0 until a frame is accepted, which is how the return below knows that none was found.
    int rate = 0;
    bool first = true;
    while (at + 4 <= data.size()) {
        auto b = [&](size_t i) { return uint8_t(data[at + i]); };
        int version = (b(1) >> 3) & 3, layer = (b(1) >> 1) & 3, bitIndex = b(2) >> 4,
            rateIndex = (b(2) >> 2) & 3, padding = (b(2) >> 1) & 1;
        // A frame starts with eleven set bits, and layer value 1 stands for layer III. The
        // remaining tests drop the reserved and free-format values that the tables cannot answer.
        // On a mismatch the scan moves one byte, so it finds its way back to the next frame after
        // stray data.
        if (b(0) != 0xff || (b(1) & 0xe0) != 0xe0 || layer != 1 || version == 1 || bitIndex == 0 ||
            bitIndex == 15 || rateIndex == 3) {
            ++at;
            continue;
        }
        bool mpeg1 = version == 3;
        rate = kRates[version][rateIndex];
        int bitrate = kBitrates[mpeg1][bitIndex] * 1000;
        // Bytes in a frame: samples / 8 * bitrate / rate, hence 144 for 1152 samples and 72 for
        // 576. At 128 kbit/s and 44100 Hz that is 18432000 / 44100 = 417, or 418 with padding. The
        // division must round down, or the next header is missed.
        size_t length = size_t((mpeg1 ? 144 : 72) * bitrate / rate + padding);
        std::string frame = data.substr(at, length);
        // Only the first accepted frame can be the encoder's info frame. Later frames are counted
        // even if their sound data happens to contain these letters.
        bool info = first && (frame.find("Xing") != std::string::npos ||
                              frame.find("Info") != std::string::npos);
        if (!info) samples += mpeg1 ? 1152 : 576;
        first = false;
        at += length;
    }
    // The last frame's rate is applied to all samples, so the result holds for streams that keep
    // one rate throughout.
    return rate ? double(samples) / rate : -1;
}

// ---- names in source code

// The string literals of C++ source text, in order; adjacent literals are joined as the
// compiler joins them; comments and character literals are skipped, raw strings read whole.
std::vector<std::string> stringLiterals(const std::string& src) {
    std::vector<std::string> out;
    // True from the end of a literal until something other than white space or a comment follows.
    // So "Use_" "Cutter_1.png" becomes one name, while a comma between two arguments keeps them
    // apart.
    bool joinNext = false;
    auto add = [&](std::string text) {
        if (joinNext && !out.empty()) {
            out.back() += text;
        } else {
            out.push_back(std::move(text));
        }
        joinNext = true;
    };
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        // Tells the quote in 1'000 from one that opens a character literal. Taken as an opening
        // quote, it would swallow the source up to the next single quote.
        bool afterWordChar =
            i > 0 && (std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_');
        if (src.compare(i, 2, "//") == 0) {
            // Comment text must not yield names, so the index jumps to the line's end and the
            // loop's own step passes it. An unclosed comment makes find return npos, which min
            // turns into the end of the text.
            i = std::min(src.find('\n', i), src.size());
        } else if (src.compare(i, 2, "/*") == 0) {
            // The search starts after the opening two characters so that their star cannot also
            // close the comment. The added 1 lands on the closing slash.
            i = std::min(src.find("*/", i + 2), src.size()) + 1;
        } else if (c == '"' && i > 0 && src[i - 1] == 'R') {
            // The text between the quote and the parenthesis is the delimiter, and only the same
            // one closes the literal. For R"re(abc)re" the closing mark is )re" and the text is
            // abc. Quotes and backslashes inside are kept as they stand.
            size_t open = src.find('(', i);
            if (open == std::string::npos) break;
            // Built piecewise: GCC 12 warns falsely (-Wrestrict) on the chained operator+.
            std::string close = ")";
            close += src.substr(i + 1, open - i - 1);
            close += '"';
            size_t end = std::min(src.find(close, open), src.size());
            add(src.substr(open + 1, end - open - 1));
            i = end + close.size() - 1;
        } else if (c == '"') {
            std::string text;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                // An escape loses its backslash and keeps the next character, so an escaped quote
                // does not end the literal and LET\'S is compared as LET'S. Escapes are not
                // decoded: \n gives the letter n.
                if (src[i] == '\\' && i + 1 < src.size()) ++i;
                text += src[i];
            }
            add(text);
        } else if (c == '\'' && !afterWordChar) {  // a digit separator follows a digit
            // Skipped whole, since the quote in '"' would otherwise open a string and shift every
            // literal after it. The character after a backslash is stepped over so that '\'' ends
            // at its last quote.
            for (++i; i < src.size() && src[i] != '\''; ++i) {
                if (src[i] == '\\') ++i;
            }
            joinNext = false;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            joinNext = false;
        }
    }
    return out;
}

bool isContentName(const std::string& s) {
    for (const char* ext : {".png", ".mp3", ".plist", ".json", ".atlas", ".fnt"}) {
        std::string e = ext;
        // The name must be longer than the extension, so a bare ".png" in the source is not taken
        // for a file.
        if (s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

// A printf-style name ("Use_Cutter_%d.png") as a pattern; nullopt for a plain name.
std::optional<std::regex> formatPattern(const std::string& name) {
    // Flags, width, precision and length modifier are matched but have no effect on the pattern;
    // group 3 is the conversion type. Types outside the list, such as %f, stay in the name as
    // ordinary text.
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z)?([diuxXs%]))");
    std::string pattern;
    bool hasConversion = false;
    // Escapes what a regex would read as an operator. "Use_Cutter_%d.png" turns into
    // Use_Cutter_-?[0-9]+\.png, where the dot matches only a dot.
    auto literal = [&pattern](const std::string& text) {
        for (char c : text) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
            pattern += c;
        }
    };
    auto begin = std::sregex_iterator(name.begin(), name.end(), conversion);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        literal(name.substr(last, size_t(it->position()) - last));
        char type = it->str(3)[0];
        // A doubled percent sign prints one and takes no argument, so it alone does not make the
        // name a format.
        if (type == '%') {
            pattern += '%';
        } else {
            hasConversion = true;
            pattern += type == 's'                    ? ".+"
                       : (type == 'x' || type == 'X') ? "[0-9a-fA-F]+"
                                                      : "-?[0-9]+";
        }
        last = size_t(it->position() + it->length());
    }
    literal(name.substr(last));
    if (!hasConversion) return std::nullopt;
    return std::regex(pattern);
}

// Files the game writes rather than reads: the picture it saves for sharing.
const std::set<std::string> kWrittenByTheGame = {"Image_Save.png"};

// The content names in `source` that no manifest name answers.
std::vector<std::string> namesMissingFromManifest(const std::string& source,
                                                  const std::vector<std::string>& listed) {
    std::vector<std::string> missing;
    for (const auto& literal : stringLiterals(source)) {
        // Other strings, such as log texts, are dropped here before any pattern is built from
        // them.
        if (!isContentName(literal) || kWrittenByTheGame.count(literal)) continue;
        bool found = false;
        if (auto pattern = formatPattern(literal)) {
            found = std::any_of(listed.begin(), listed.end(), [&](const std::string& n) {
                // regex_match has to cover the whole listed name, so an entry that merely contains
                // the pattern is no answer.
                return std::regex_match(n, *pattern);
            });
        } else {
            found = std::find(listed.begin(), listed.end(), literal) != listed.end();
        }
        if (!found) missing.push_back(literal);
    }
    return missing;
}

std::vector<std::string> manifestNames() {
    std::vector<std::string> names;
    for (const auto& e : manifest().entries()) names.push_back(e.name);
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    // The quotes make a space before the extension visible in the failure message, as in "idle to
    // face .mp3".
    for (const auto& n : names) out += "\n  \"" + n + "\"";
    return out;
}

}  // namespace

TEST(GameContent, ManifestReadsWithoutDroppingALine) {
    std::istringstream text(readText(kContentDir + "/manifest"));
    int lines = 0;
    for (std::string line; std::getline(text, line);) {
        // Counted without the engine's reader, by its rule that blank lines and lines starting
        // with # carry no entry. A line the reader rejects then shows up as a difference between
        // the two counts.
        if (!line.empty() && line[0] != '#') ++lines;
    }
    // Checked first because without a manifest both counts would be 0 and agree.
    ASSERT_GT(lines, 0) << "no manifest in " << kContentDir << " (build the `content` target)";
    EXPECT_EQ(int(manifest().entries().size()), lines)
        << "the engine's reader skipped lines of the manifest (see its log)";
}

TEST(GameContent, EveryListedFileExists) {
    std::vector<std::string> missing;
    for (const auto& e : manifest().entries()) {
        if (!fs::is_regular_file(kContentDir + "/" + e.name)) missing.push_back(e.name);
    }
    EXPECT_TRUE(missing.empty()) << "not generated into " << kContentDir << ":" << joined(missing);
}

TEST(GameContent, PicturesHaveTheirListedSize) {
    int checked = 0;
    for (const auto& e : manifest().entries()) {
        if (e.kind != ContentManifest::Kind::Picture) continue;
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(kContentDir + "/" + e.name, w, h)) << e.name << " is not a PNG";
        EXPECT_EQ(w, e.width) << e.name;
        EXPECT_EQ(h, e.height) << e.name;
        ++checked;
    }
    // The floor keeps the test from passing when the manifest is empty or few entries are read as
    // pictures.
    EXPECT_GT(checked, 600);
}

// The headless audio ages effects by the manifest's lengths and the desktop by the files'
// own, so the two must agree for both to play the same game.
TEST(GameContent, SoundsLastTheirListedLength) {
    int checked = 0;
    for (const auto& e : manifest().entries()) {
        // A negative length marks an entry that lists none.
        if (e.seconds < 0) continue;
        double seconds = mp3Seconds(readText(kContentDir + "/" + e.name));
        // The tolerance leaves room for a length rounded to whole frames, about 0.026 s each at
        // 44100 Hz. A file without frames gives -1, which is at least 1 away from any listed
        // length and fails.
        EXPECT_NEAR(seconds, e.seconds, 0.1) << e.name;
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

TEST(GameContent, DictionaryHasEveryStoryLineInAllLanguages) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kContentDir + "/MultiLanguage.plist").c_str()));
    std::set<std::string> keys;
    for (auto key = doc.child("plist").child("dict").child("key"); key;
         key = key.next_sibling("key")) {
        keys.insert(key.text().get());
        // In a plist dict the value directly follows its key, so the plain next sibling is taken.
        // A key with no value, or with one of another type, fails the name check.
        auto array = key.next_sibling();
        ASSERT_STREQ(array.name(), "array") << key.text().get();
        int strings = 0;
        for (auto s = array.child("string"); s; s = s.next_sibling("string")) {
            EXPECT_STRNE(s.text().get(), "") << key.text().get() << " entry " << strings;
            ++strings;
        }
        EXPECT_EQ(strings, 55) << key.text().get();
    }
    // Ten levels of three lines plus a fourth line for levels 1 and 8 make 32 keys. Comparing
    // whole sets also catches a key that nobody expects.
    std::set<std::string> wanted = {"Story_1_4", "Story_8_4"};
    for (int level = 1; level <= 10; ++level) {
        for (int line = 1; line <= 3; ++line) {
            wanted.insert("Story_" + std::to_string(level) + "_" + std::to_string(line));
        }
    }
    EXPECT_EQ(keys, wanted);
}

TEST(GameContent, SkeletonsHaveTheAnimationsTheGamePlays) {
    struct Case {
        const char* file;
        std::vector<std::string> animations;
    };
    const Case kCases[] = {
        {"MAIN.json", {"Idle", "Idle_EB", "Idle_to_Face_Cut"}},
        {"Baby.json", {"Cry", "Normal"}},
        {"Phase_1.json", {"Animation"}},
    };
    for (const auto& c : kCases) {
        // With exceptions turned off, a missing or broken file gives a discarded value, and the
        // next line can name the file.
        auto json = nlohmann::json::parse(readText(kContentDir + "/" + c.file), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << c.file;
        for (const auto& name : c.animations) {
            // An animation without a duration field reads as 0 and fails just as one with no
            // length does.
            EXPECT_GT(json["animations"][name].value("duration", 0.0), 0) << c.file << " " << name;
        }
    }
}

TEST(GameContent, EveryNameTheGameAsksForIsListed) {
#ifndef WARDLARK_SOURCE_DIR
    GTEST_SKIP() << "WARDLARK_SOURCE_DIR is not defined for game_tests";
#else
    ASSERT_FALSE(manifest().entries().empty());
    std::vector<std::string> missing;
    fs::path classes = fs::path(WARDLARK_SOURCE_DIR) / "Classes";
    // The game's sources live in folders by role, so the walk goes down every one of them.
    std::error_code ec;
    int sourcesRead = 0;
    // The error_code forms do not throw: a failed open or step ends the loop and leaves the reason
    // in ec. It must be checked afterwards, or a walk cut short would look like a complete one.
    for (fs::recursive_directory_iterator it(classes, ec), end; !ec && it != end;
         it.increment(ec)) {
        auto ext = it->path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++sourcesRead;
        for (const auto& name : namesMissingFromManifest(readText(it->path()), manifestNames())) {
            missing.push_back(fs::relative(it->path(), classes).string() + ": " + name);
        }
    }
    ASSERT_FALSE(ec) << "walking " << classes << ": " << ec.message();
    // Every level has a .cpp and a .h; fewer files read means the walk missed folders.
    EXPECT_GE(sourcesRead, 20) << "read only " << sourcesRead << " sources under " << classes;
    EXPECT_TRUE(missing.empty()) << "named in Classes/ but not in content/manifest:"
                                 << joined(missing);
#endif
}

// The popup's buttons are pictures: each must read as the language its tag chooses, in that
// language's own name and script.
TEST(GameContent, LanguageButtonsNameTheLanguageTheirTagChooses) {
    const std::map<std::string, std::string> kOwnName = {
        {"zh", "中文"},    {"fr", "Français"}, {"de", "Deutsch"}, {"es", "Español"},
        {"ru", "Русский"}, {"ko", "한국어"},   {"ja", "日本語"},  {"nl", "Nederlands"},
        {"ar", "العربية"}, {"hi", "हिन्दी"},    {"en", "English"},
    };
    // The first pattern captures the caption between the quotes. The second accepts lang= only at
    // the start or after a space, so a longer field name with that ending is not taken; its code
    // is group 2.
    static const std::regex caption(R"re(text="([^"]*)")re"), language(R"((^| )lang=(\S+))");
    for (int tag = 0; tag < LanguageSelection::kLanguageCount; ++tag) {
        std::string name = "Language_" + std::to_string(tag) + ".png";
        const auto* entry = manifest().find(name);
        ASSERT_NE(entry, nullptr) << name;
        // The code comes from the game's own tag mapping, so reordering the tags without the
        // pictures makes the test fail.
        std::string code = GameLanguage::codeOf(LanguageSelection::languageOfTag(tag));
        std::smatch text, lang;
        ASSERT_TRUE(std::regex_search(entry->look, text, caption)) << name << " has no caption";
        ASSERT_TRUE(std::regex_search(entry->look, lang, language)) << name;
        EXPECT_EQ(text[1].str(), kOwnName.at(code)) << name;
        EXPECT_EQ(lang[2].str(), code) << name;
    }
}

TEST(GameContent, CheckerReportsNamesMissingFromTheManifest) {
    const std::vector<std::string> listed = {"Hand.png", "Use_Cutter_1.png", "sndStory_3.mp3",
                                             "idle to face .mp3", "LET'S MAKE A MARK .mp3"};
    struct Case {
        const char* source;
        std::vector<std::string> missing;
    };
    // Each row guards one rule of the checker: a misspelt name, a format with and without a
    // matching entry, a space before the extension, an escaped apostrophe, names in comments, a
    // quote inside a character literal, a string that is no file name, the file the game writes
    // itself, and joined literals.
    const Case kCases[] = {
        {R"(sprite("Hand.png");)", {}},
        {R"(sprite("Hnad.png");)", {"Hnad.png"}},
        {R"(format("Use_Cutter_%d.png", n);)", {}},
        {R"(format("Use_Knife_%d.png", n);)", {"Use_Knife_%d.png"}},
        {R"(format("sndStory_%s.mp3", s);)", {}},
        {R"(play("idle to face.mp3");)", {"idle to face.mp3"}},
        {R"(play("LET\'S MAKE A MARK .mp3");)", {}},
        {"// sprite(\"Old.png\");\n/* sprite(\"Older.png\"); */ x = 1;", {}},
        {R"(c = '"' ? "Gone.png" : "";)", {"Gone.png"}},
        {R"(log("TAG NO : %d", tag);)", {}},
        {R"(save("Image_Save.png");)", {}},
        {R"(sprite("Use_" "Cutter_1.png");)", {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(namesMissingFromManifest(c.source, listed), c.missing) << c.source;
    }
}
