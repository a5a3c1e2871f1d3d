// Languages and localised text: the 55-code table, narrowing to the eleven the game speaks,
// the title picture per language, and VeskMultiLanguageString with its faults (missing
// dictionary, key or entry) and the stored choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameTestSupport.h"
#include "engine/Application.h"
#include "language/GameLanguage.h"
#include "language/VeskMultiLanguageString.h"

using namespace game_testing;

namespace {

// Checks the language table by plain calls, then the localised texts through a fixture that can
// swap in its own dictionary. A text is found by taking the stored choice or, without one, the
// device language's id, and using it as index into the array under the key. Narrowing to the
// spoken languages decides the title picture but not the text. English, id 13, is the fallback for
// unknown codes, unspoken languages and stored ids outside the table.
TEST(GameLanguageTable, HasFiftyFiveCodesInOrder) {
    struct Case {
        const char* code;
        int id;
    };
    const Case kCases[] = {{"ad", 0},  {"af", 1},  {"ar", 2},  {"de", 10}, {"em", 12},
                           {"en", 13}, {"es", 15}, {"fr", 19}, {"hi", 21}, {"hr", 22},
                           {"it", 25}, {"ja", 26}, {"ko", 29}, {"lv", 31}, {"nl", 34},
                           {"px", 39}, {"ru", 41}, {"th", 49}, {"zh", 54}};
    for (const Case& c : kCases) {
        EXPECT_EQ(GameLanguage::indexOf(c.code), c.id) << c.code;
        EXPECT_EQ(GameLanguage::codeOf(c.id), c.code);
    }
    // The round trip also proves the codes distinct: two ids sharing a code could not both come
    // back.
    for (int id = 0; id < GameLanguage::kCount; ++id)
        EXPECT_EQ(GameLanguage::indexOf(GameLanguage::codeOf(id)), id);
    // One step past either end gives an empty code.
    EXPECT_EQ(GameLanguage::codeOf(55), "");
    EXPECT_EQ(GameLanguage::codeOf(-1), "");
}

TEST(GameLanguageTable, OnlyExactCodesMatch) {
    // Case, spaces, region suffixes and partial codes all miss, and a miss gives 13. A result of
    // 13 therefore doesn't tell whether the code was "en" or unknown.
    for (const char* code : {"EN", "En", "pt-BR", "en_US", " en", "", "eng", "e"})
        EXPECT_EQ(GameLanguage::indexOf(code), 13) << code;
}

TEST(GameLanguageTable, NarrowsToTheElevenSpokenLanguages) {
    const int kSpoken[] = {2, 10, 13, 15, 19, 21, 26, 29, 34, 41, 54};
    int spoken = 0;
    // Starts one below the table and ends one above it, so ids outside it are shown to narrow to
    // English too.
    for (int id = -1; id <= 55; ++id) {
        bool isSpoken = std::find(std::begin(kSpoken), std::end(kSpoken), id) != std::end(kSpoken);
        spoken += isSpoken;
        EXPECT_EQ(GameLanguage::isSupported(id), isSpoken) << id;
        EXPECT_EQ(GameLanguage::narrowToSupported(id), isSpoken ? id : 13) << id;
    }
    // Guards the list above: a duplicate or an id outside the loop's range would leave the count
    // short.
    EXPECT_EQ(spoken, 11);
}

TEST(GameLanguageTable, TitlePictureFallsBackToEnglish) {
    struct Case {
        int id;
        const char* picture;
    };
    // Id 25 is in the table but not spoken, so it shares English's picture with 0 and with -3,
    // which is outside the table.
    for (Case c :
         {Case{2, "MS_title2.png"}, Case{13, "MS_title13.png"}, Case{54, "MS_title54.png"},
          Case{25, "MS_title13.png"}, Case{0, "MS_title13.png"}, Case{-3, "MS_title13.png"}})
        EXPECT_EQ(GameLanguage::titlePicture(c.id), c.picture) << c.id;
}

class LocalisedTextTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        app = std::make_unique<GameApplication>();
    }
    void TearDown() override {
        app.reset();
        // The device language is static and would otherwise carry over into the next test.
        engine::Application::setDeviceLanguage("en");
        GameTest::TearDown();
    }
    void storeChoice(int id) {
        // The flag says that a choice exists and the second key says which. Both are needed, and
        // they are the keys the popup writes.
        settings().setBoolForKey("IsLocalAppLanguage", true);
        settings().setIntegerForKey("MyMultiLanguageID", id);
    }
    // A dictionary of our own in front of the game's content.
    void useDictionary(const std::string& body) {
        fixtureDir = dataDir + "/fixture";
        std::filesystem::create_directories(fixtureDir);
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the content roots point to it.
        std::ofstream(fixtureDir + "/MultiLanguage.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << body
            << "</plist>\n";
        engine::FileUtils::instance().setContentRoots({fixtureDir});
    }
    std::unique_ptr<GameApplication> app;
    std::string fixtureDir;
};

TEST_F(LocalisedTextTest, TakesTheEntryOfTheDeviceLanguageNotNarrowed) {
    std::string entries;
    // Entry i reads "text i", so the result shows which index was used.
    for (int i = 0; i < 55; ++i) entries += "<string>text " + std::to_string(i) + "</string>";
    useDictionary("<dict><key>Story_1_1</key><array>" + entries + "</array></dict>");
    struct Case {
        const char* device;
        int stored;  // -1: none
        int id;
    };
    // Italian gives 25 although the game doesn't speak it, so nothing is narrowed here. A stored
    // 54 wins over the device's German, and a stored 0 counts as a choice, not as none.
    for (Case c : {Case{"it", -1, 25}, Case{"fr", -1, 19}, Case{"EN", -1, 13}, Case{"de", 54, 54},
                   Case{"de", 0, 0}}) {
        SCOPED_TRACE(c.device);
        // Forgets the choice of the row before, or it would override this row's device language.
        engine::Settings::instance().reset();
        if (c.stored >= 0) storeChoice(c.stored);
        engine::Application::setDeviceLanguage(c.device);
        // Set to a known value because the call is expected to change it to the id it used.
        LanguageID = 13;
        EXPECT_EQ(VeskMultiLanguageString("Story_1_1"), "text " + std::to_string(c.id));
        EXPECT_EQ(LanguageID, c.id);
    }
}

TEST_F(LocalisedTextTest, TheGameDictionaryHoldsFiftyFiveTextsPerKey) {
    // The last index of the table, read from the game's own dictionary: a text here means the
    // array reaches all 55 entries.
    storeChoice(54);
    std::string last = VeskMultiLanguageString("Story_1_1");
    EXPECT_FALSE(last.empty());
    storeChoice(13);
    std::string english = VeskMultiLanguageString("Story_1_1");
    EXPECT_FALSE(english.empty());
    EXPECT_NE(last, english);
}

TEST_F(LocalisedTextTest, FaultsGiveAnEmptyTextAndOneLine) {
    struct Case {
        const char* name;
        const char* body;  // null: no dictionary at all
        const char* key;
        const char* logged;
    };
    // With no choice stored the language is 13, so an array of one entry, index 0, is too short.
    const Case kCases[] = {
        {"no dictionary", nullptr, "Story_1_1", "MultiLanguage.plist"},
        {"missing key", "<dict><key>Story_1_1</key><array><string>a</string></array></dict>",
         "Story_9_9", "no texts under Story_9_9"},
        {"not an array", "<dict><key>Story_1_1</key><string>a</string></dict>", "Story_1_1",
         "no texts under Story_1_1"},
        {"short array", "<dict><key>Story_1_1</key><array><string>a</string></array></dict>",
         "Story_1_1", "none for language 13"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that the single log line counted below is this row's.
        engine::Trace::instance().clear();
        if (c.body) {
            useDictionary(c.body);
        } else {
            engine::FileUtils::instance().setContentRoots({dataDir + "/nowhere"});
        }
        EXPECT_EQ(VeskMultiLanguageString(c.key), "");
        auto logs = traceStarting("log ");
        // Stops before logs[0] is read from an empty list.
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(c.logged), std::string::npos) << logs[0];
    }
}

TEST_F(LocalisedTextTest, AStoredChoiceOutsideTheTableReadsAsEnglish) {
    for (int stored : {55, -1, 1000}) {
        storeChoice(stored);
        // A bad id still counts as a choice, so it reads as English and doesn't fall back to the
        // device language.
        EXPECT_TRUE(GameLanguage::hasStoredChoice());
        EXPECT_EQ(GameLanguage::storedChoice(), 13) << stored;
    }
}

}  // namespace
