// Property lists: reading every value type, conversions, corrupt files, the writer, and
// loading through the content roots.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/PropertyList.h"
#include "engine/Trace.h"

using namespace engine;
using Type = PlistValue::Type;
namespace fs = std::filesystem;

namespace {

// The body is inserted as it stands, without escaping, so tests can pass broken markup as easily
// as valid lists.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

// Counts lines, not occurrences: a line holding the fragment twice still adds 1.
size_t traceLinesWith(const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : Trace::instance().lines())
        n += line.find(fragment) != std::string::npos;
    return n;
}

class PropertyListTest : public ::testing::Test {
  protected:
    // The trace is one object shared by the whole program, so it is emptied before each test for
    // the counts to start at 0, and after it so that nothing leaks into the next.
    void SetUp() override { Trace::instance().clear(); }
    void TearDown() override { Trace::instance().clear(); }
};

TEST_F(PropertyListTest, ReadsEveryValueType) {
    auto value = parsePropertyList(plist(R"(
        <dict>
            <key>maxParticles</key><integer>-12</integer>
            <key>duration</key><real>1.5</real>
            <key>name</key><string>Fire &amp; Smoke</string>
            <key>spaces</key><string>  </string>
            <key>empty</key><string/>
            <key>on</key><true/>
            <key>off</key><false/>
            <key>texts</key><array><string>a</string><dict/><array/></array>
            <key>blob</key><data>
                aGVs
                bG8=
            </data>
            <key>when</key><date>2015-01-01T00:00:00Z</date>
        </dict>)"),
                                   "particle.plist");
    ASSERT_TRUE(value);
    ASSERT_EQ(value->type(), Type::Dict);
    EXPECT_EQ(value->asDict().size(), 10u);
    EXPECT_EQ(value->find("maxParticles")->type(), Type::Integer);
    EXPECT_EQ(value->find("maxParticles")->asInt(), -12);
    EXPECT_EQ(value->find("duration")->type(), Type::Real);
    EXPECT_DOUBLE_EQ(value->find("duration")->asReal(), 1.5);
    EXPECT_EQ(value->find("name")->asString(), "Fire & Smoke");
    // Spaces inside a string are content and must survive, although the whitespace between
    // elements is dropped.
    EXPECT_EQ(value->find("spaces")->asString(), "  ");
    EXPECT_EQ(value->find("empty")->type(), Type::String);
    EXPECT_EQ(value->find("empty")->asString(), "");
    EXPECT_EQ(value->find("on")->type(), Type::Bool);
    EXPECT_TRUE(value->find("on")->asBool());
    // The default passed is true, so a false result shows that the stored value was read and not
    // the fallback.
    EXPECT_FALSE(value->find("off")->asBool(true));
    const auto& texts = value->find("texts")->asArray();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].asString(), "a");
    EXPECT_EQ(texts[1].type(), Type::Dict);
    EXPECT_EQ(texts[2].type(), Type::Array);
    // Data stays base64 text: its line breaks and indentation are removed, but it is not decoded.
    EXPECT_EQ(value->find("blob")->asString(), "aGVsbG8=");
    EXPECT_EQ(value->find("when")->asString(), "2015-01-01T00:00:00Z");
    EXPECT_EQ(value->find("absent"), nullptr);
    // A valid list, even one with every type, must log nothing.
    EXPECT_EQ(traceLinesWith("log "), 0u);
}

TEST_F(PropertyListTest, AccessorsConvertOrFallBackToTheDefault) {
    struct Case {
        PlistValue value;
        bool asBool;
        int64_t asInt;
        double asReal;
    };
    // The accessors are called with the defaults true, 77 and 77, so a 77 marks a value that could
    // not be converted. A real is cut towards zero (-2.75 gives -2) and one too large for 64 bits
    // stops at INT64_MAX. A string converts only if all of it is a number, apart from spaces
    // around it: " 0.25 " gives 0 and 0.25, while "12px" falls back.
    const Case kCases[] = {
        {PlistValue::integer(3), true, 3, 3.0},
        {PlistValue::integer(0), false, 0, 0.0},
        {PlistValue::real(-2.75), true, -2, -2.75},
        {PlistValue::real(1e300), true, INT64_MAX, 1e300},
        {PlistValue::real(NAN), true, 77, NAN},
        {PlistValue::boolean(true), true, 1, 1.0},
        {PlistValue::string("12"), true, 12, 12.0},
        {PlistValue::string(" 0.25 "), true, 0, 0.25},
        {PlistValue::string("false"), false, 77, 77.0},
        {PlistValue::string("12px"), true, 77, 77.0},
        {PlistValue::array(), true, 77, 77.0},
        {PlistValue(), true, 77, 77.0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.value.asBool(true), c.asBool);
        EXPECT_EQ(c.value.asInt(77), c.asInt);
        // NaN is not equal even to itself, so it needs its own check.
        if (std::isnan(c.asReal)) {
            EXPECT_TRUE(std::isnan(c.value.asReal(77)));
        } else {
            EXPECT_DOUBLE_EQ(c.value.asReal(77), c.asReal);
        }
    }
    // Text and containers are not converted: asking a value of another type gives an empty string,
    // an empty array or null.
    EXPECT_EQ(PlistValue::integer(1).asString(), "");
    EXPECT_TRUE(PlistValue::string("x").asArray().empty());
    EXPECT_EQ(PlistValue::array().find("x"), nullptr);
}

TEST_F(PropertyListTest, CorruptListsAreLoggedOnceAndReadAsNothing) {
    // Covers failures at each level: text that is no XML or is cut short, a list with no value, a
    // key without a value or a value without a key, numbers that do not parse in full, and an
    // element that property lists do not have.
    const std::string kCorrupt[] = {
        "",
        "not xml at all",
        plist("<dict><key>a</key><integer>1</integer>"),  // unclosed
        plist(""),
        plist("<dict><key>a</key></dict>"),
        plist("<dict><string>a</string><string>b</string></dict>"),
        plist("<dict><key>a</key><integer>twelve</integer></dict>"),
        plist("<array><real>1.5.2</real></array>"),
        plist("<array><float>1</float></array>"),
    };
    for (const auto& xml : kCorrupt) {
        // Emptied for each input, so the counts below belong to this one alone.
        Trace::instance().clear();
        EXPECT_FALSE(parsePropertyList(xml, "broken.plist")) << xml;
        EXPECT_EQ(traceLinesWith("log corrupt property list broken.plist"), 1u) << xml;
        // Together with the check above, this allows no second line of any kind for the same
        // failure.
        EXPECT_EQ(Trace::instance().lines().size(), 1u) << xml;
    }
}

TEST_F(PropertyListTest, AnIntegerWithAFractionIsKeptAsAReal) {
    // The fraction outweighs the tag: cutting it to 2 would lose data, and refusing the list would
    // lose the rest of it.
    auto value = parsePropertyList(plist("<integer>2.5</integer>"), "x.plist");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type(), Type::Real);
    EXPECT_DOUBLE_EQ(value->asReal(), 2.5);
}

TEST_F(PropertyListTest, HostileNestingIsRefusedWithoutCrashing) {
    std::string deep;
    // The markup is well formed, so depth is the only reason to refuse it. A reader that calls
    // itself for each level could run out of stack at 10000.
    for (int i = 0; i < 10000; ++i) deep += "<array>";
    for (int i = 0; i < 10000; ++i) deep += "</array>";
    EXPECT_FALSE(parsePropertyList(plist(deep), "deep.plist"));
    EXPECT_EQ(traceLinesWith("deep.plist"), 1u);
}

TEST_F(PropertyListTest, WrittenListsReadBackTheSame) {
    PlistValue root = PlistValue::dict();
    // Does not fit in 32 bits, so a narrower integer anywhere on the way out or back would show.
    root.mutableDict()["count"] = PlistValue::integer(-9000000000);
    root.mutableDict()["ratio"] = PlistValue::real(0.1);
    // Like 0.1, this has no exact binary form; it reads back equal only if enough digits are
    // written, up to 17.
    root.mutableDict()["third"] = PlistValue::real(1.0 / 3);
    root.mutableDict()["flag"] = PlistValue::boolean(false);
    // Holds characters that XML must escape, text outside ASCII and trailing spaces that have to
    // survive.
    root.mutableDict()["text"] = PlistValue::string("<a & b> \"quoted\" ünïcode  ");
    root.mutableDict()["blank"] = PlistValue::string(" ");
    PlistValue list = PlistValue::array();
    list.mutableArray().push_back(PlistValue::string("MAIN SCREEN.mp3"));
    list.mutableArray().push_back(PlistValue::dict());
    list.mutableArray().push_back(PlistValue::array());
    root.mutableDict()["list"] = list;

    std::string xml = writePropertyList(root);
    EXPECT_NE(xml.find("<!DOCTYPE plist"), std::string::npos);
    auto back = parsePropertyList(xml, "written.plist");
    ASSERT_TRUE(back);
    // Compares the whole tree, so types, order within arrays and exact real values all have to
    // match.
    EXPECT_TRUE(*back == root) << xml;
}

TEST_F(PropertyListTest, LoadsThroughTheContentRoots) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/wardlark-plist-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir + "/MultiLanguage.plist")
        << plist("<dict><key>Play</key><array><string>Play</string></array></dict>");
    FileUtils::instance().setContentRoots({dir});

    auto dictionary = loadPropertyList("MultiLanguage.plist");
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->find("Play")->asArray().at(0).asString(), "Play");

    EXPECT_FALSE(loadPropertyList("PhaseCoomonParticle.plist"));
    EXPECT_EQ(traceLinesWith("PhaseCoomonParticle.plist"), 1u);

    // FileUtils is shared too, so its roots are restored before the folder they point to is
    // removed.
    FileUtils::instance().reset();
    fs::remove_all(dir);
}

}  // namespace
