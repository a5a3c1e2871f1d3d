// The audio engine's bookkeeping: effect ids, lifetimes from sound lengths, pause, stop,
// volumes, and the trace every backend shares.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Trace.h"
#include "recording/RecordingAudio.h"

using namespace engine;

namespace {

// One simulated step of a sixtieth of a second, so frame counts below read as time: 30 frames are
// half a second, 60 are one second.
constexpr double kFrame = 1.0 / 60;

// Returns the trace without the first word of each line, so tests compare only the event text.
// Cutting at the first space leaves later spaces alone, as in "music play MAIN SCREEN.mp3". A line
// with no space comes back whole, because npos + 1 wraps to 0.
std::vector<std::string> traced() {
    std::vector<std::string> out;
    for (const auto& line : Trace::instance().lines())
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::reset();
        fresh();
    }
    // A silent engine on a new recording backend.
    void fresh() {
        // The engine is one shared instance, so effects, volumes and lookups from earlier work
        // must go before the new backend is put in.
        AudioEngine::instance().reset();
        auto backend = std::make_unique<RecordingAudio>();
        // Take the raw pointer before the move: afterwards the unique_ptr is empty and the engine
        // owns the backend.
        recording = backend.get();
        audio().setBackend(std::move(backend));
        // Cleared last, so that nothing the steps above may have traced shows up in a test's
        // expected lines.
        Trace::instance().clear();
    }
    void TearDown() override {
        AudioEngine::instance().reset();
        Director::reset();
        Trace::instance().clear();
    }
    AudioEngine& audio() { return AudioEngine::instance(); }
    // Drives the audio engine directly, without the director, so exactly n steps of kFrame pass
    // and no real time is involved.
    void frames(int n) {
        for (int i = 0; i < n; ++i) audio().update(kFrame);
    }
    // Not owned. It points at the backend given to the engine by the latest fresh(), so don't keep
    // a copy across another fresh().
    RecordingAudio* recording = nullptr;
};

TEST_F(AudioTest, EffectIdsAreNeverZeroAndNeverReused) {
    // The set outlives all three rounds, so an id that starts over after reset() is caught as a
    // repeat.
    std::set<unsigned> seen;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) {
            unsigned id = audio().playEffect("tap button.mp3");
            EXPECT_NE(id, 0u);
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " came twice";
            // Odd turns are stopped by hand and even ones are left to stopAllEffects(), so neither
            // way of ending may free an id for reuse.
            if (i % 2) audio().stopEffect(id);
        }
        audio().stopAllEffects();
        audio().reset();
    }
}

TEST_F(AudioTest, AnEffectLivesForItsSoundLength) {
    struct Case {
        const char* what;
        double backendLength;  // negative: the backend cannot tell
        double lookupLength;   // negative: the lookup does not know
        int frames;            // the frame in which it ends
    };
    const Case kCases[] = {
        {"the backend's length wins", 0.5, 2.0, 30},
        {"else the lookup's", -1, 2.0, 120},
        {"else one second", -1, -1, 60},
        {"a zero length ends at the next update", -1, 0, 1},
    };
    for (const auto& c : kCases) {
        // A new backend for each row, so the length set for "cut.mp3" in the first row cannot
        // answer for the later ones.
        fresh();
        if (c.backendLength >= 0) recording->setSoundLength("cut.mp3", c.backendLength);
        // The lambda captures its own copy of the number, since the engine keeps the lookup after
        // this row is over.
        double lookup = c.lookupLength;
        audio().setSoundLengthLookup([lookup](const std::string&) { return lookup; });
        unsigned id = audio().playEffect("cut.mp3");
        // Stops one frame short of the end. For the zero length this runs no update at all, so the
        // effect must still count as playing right after playEffect().
        frames(c.frames - 1);
        EXPECT_TRUE(audio().isEffectPlaying(id)) << c.what;
        // The end must fall in exactly this frame, though 1/60 has no exact binary form: thirty
        // steps have to count as reaching 0.5.
        frames(1);
        EXPECT_FALSE(audio().isEffectPlaying(id)) << c.what;
        // An effect that runs out is reported to the backend as effectEnded, and that must be the
        // last call it received.
        EXPECT_EQ(recording->calls().back(), "effectEnded " + std::to_string(id)) << c.what;
    }
}

TEST_F(AudioTest, ALoopedEffectNeverEndsByItself) {
    unsigned id = audio().playEffect("rub.mp3", true);
    // Ten seconds, well past the one second that an unlooped sound of unknown length would get.
    frames(600);
    EXPECT_TRUE(audio().isEffectPlaying(id));
}

TEST_F(AudioTest, StoppingAFinishedOrUnknownIdDoesNothing) {
    unsigned ended = audio().playEffect("a.mp3");
    // No length is known for "a.mp3", so the one-second default ends it after 60 frames.
    frames(60);
    unsigned stopped = audio().playEffect("b.mp3");
    audio().stopEffect(stopped);
    Trace::instance().clear();
    size_t backendCalls = recording->calls().size();

    // Four ids with nothing to stop: one that ran out, one stopped by hand, the 0 that is never
    // handed out, and one far above those in use.
    for (unsigned id : {ended, stopped, 0u, 999999u}) audio().stopEffect(id);
    EXPECT_TRUE(traced().empty());
    EXPECT_EQ(recording->calls().size(), backendCalls);
}

TEST_F(AudioTest, PausedEffectsDoNotAge) {
    unsigned id = audio().playEffect("a.mp3");
    frames(30);
    audio().pauseAllEffects();
    // These 600 frames must not count. The effect still reports as playing while paused, and only
    // 30 + 29 + 1 = 60 unpaused frames use up its second.
    frames(600);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    audio().resumeAllEffects();
    frames(29);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    frames(1);
    EXPECT_FALSE(audio().isEffectPlaying(id));
}

TEST_F(AudioTest, PauseAndResumeAllReachOnlyTheEffectsInThatState) {
    unsigned first = audio().playEffect("a.mp3");
    audio().pauseAllEffects();
    unsigned second = audio().playEffect("b.mp3");
    // The first effect is already paused, so this call may reach only the second. The resume that
    // follows reaches both, in the order they were started.
    audio().pauseAllEffects();
    audio().resumeAllEffects();
    std::vector<std::string> expected = {
        "playEffect " + std::to_string(first) + " a.mp3",  "pauseEffect " + std::to_string(first),
        "playEffect " + std::to_string(second) + " b.mp3", "pauseEffect " + std::to_string(second),
        "resumeEffect " + std::to_string(first),           "resumeEffect " + std::to_string(second),
    };
    EXPECT_EQ(recording->calls(), expected);
}

TEST_F(AudioTest, StopAllEndsEveryEffect) {
    unsigned a = audio().playEffect("a.mp3");
    unsigned b = audio().playEffect("b.mp3", true);
    audio().pauseAllEffects();
    // Started after the pause, so stopAllEffects() meets a paused effect, a paused loop and a
    // running one together.
    unsigned c = audio().playEffect("c.mp3");
    audio().stopAllEffects();
    for (unsigned id : {a, b, c}) EXPECT_FALSE(audio().isEffectPlaying(id));
    EXPECT_EQ(traced().back(), "sound stopall");
    Trace::instance().clear();
    // A stop of the former loop must leave no trace, which shows that the engine has let go of it
    // and not merely silenced it.
    audio().stopEffect(b);
    EXPECT_TRUE(traced().empty());
}

TEST_F(AudioTest, VolumesAreClampedAndTraced) {
    struct Case {
        float set;
        float stored;
        const char* text;
    };
    // Values outside 0 to 1 move to the nearer end: -2 is stored as 0 and 3 as 1. The trace must
    // show the stored value, not the requested one, and without trailing zeros.
    const Case kCases[] = {
        {0, 0, "0"}, {1, 1, "1"}, {0.5f, 0.5f, "0.5"}, {-2, 0, "0"}, {3, 1, "1"}};
    for (const auto& c : kCases) {
        Trace::instance().clear();
        audio().setBackgroundMusicVolume(c.set);
        audio().setEffectsVolume(c.set);
        EXPECT_EQ(audio().getBackgroundMusicVolume(), c.stored);
        EXPECT_EQ(audio().getEffectsVolume(), c.stored);
        EXPECT_EQ(traced(), (std::vector<std::string>{std::string("volume music ") + c.text,
                                                      std::string("volume effects ") + c.text}));
    }
}

TEST_F(AudioTest, EveryCallIsTracedTheSameWay) {
    audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
    audio().pauseBackgroundMusic();
    audio().resumeBackgroundMusic();
    audio().stopBackgroundMusic();
    audio().playBackgroundMusic("LEVEL SCREEN.mp3");
    unsigned a = audio().playEffect("Other button.mp3");
    unsigned b = audio().playEffect("rub.mp3", true);
    audio().stopEffect(a);
    audio().pauseAllEffects();
    audio().resumeAllEffects();
    audio().stopAllEffects();
    std::string ida = std::to_string(a), idb = std::to_string(b);
    // The order and wording are exact. " loop" is added only for looped sounds and follows the id
    // for effects, and each "all" call writes a single line however many effects it reaches.
    EXPECT_EQ(traced(), (std::vector<std::string>{
                            "music play MAIN SCREEN.mp3 loop",
                            "music pause",
                            "music resume",
                            "music stop",
                            "music play LEVEL SCREEN.mp3",
                            "sound play Other button.mp3 id " + ida,
                            "sound play rub.mp3 id " + idb + " loop",
                            "sound stop " + ida,
                            "sound pauseall",
                            "sound resumeall",
                            "sound stopall",
                        }));
}

TEST_F(AudioTest, MusicPlaysUntilStoppedOrUntilItsKnownLengthHasPassed) {
    // A negative answer means the length is unknown. Only the jingle has one, half a second.
    audio().setSoundLengthLookup(
        [](const std::string& file) { return file == "jingle.mp3" ? 0.5 : -1.0; });
    struct Case {
        const char* file;
        bool loop;
        bool playingAfterAMinute;
    };
    const Case kCases[] = {
        {"jingle.mp3", false, false},
        {"jingle.mp3", true, true},
        {"unknown length.mp3", false, true},
    };
    for (const auto& c : kCases) {
        // The second row's looped jingle is still playing when the third row starts, so this also
        // replaces running music.
        audio().playBackgroundMusic(c.file, c.loop);
        EXPECT_TRUE(audio().isBackgroundMusicPlaying());
        frames(3600);
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.playingAfterAMinute) << c.file;
    }
    // The last row's music is still playing here. Paused music reports as not playing, unlike a
    // paused effect, which still does.
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

// With the director running, an effect started inside a frame lasts its full length of
// simulated time, whichever phase of the frame started it.
class AudioInFramesTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the audio state is then put in place on top of it;
        // TearDown() undoes the two in reverse.
        EngineTest::SetUp();
        AudioEngine::instance().reset();
        AudioEngine::instance().setSoundLengthLookup([](const std::string&) { return 0.5; });
    }
    void TearDown() override {
        AudioEngine::instance().reset();
        EngineTest::TearDown();
    }
};

TEST_F(AudioInFramesTest, AnEffectStartedDuringAFrameLastsItsWholeLength) {
    unsigned id = 0;
    // The call waits for the next frame, so id stays 0 until stepFrames(1) has run it.
    Director::getInstance()->runOnFrameThread(
        [&id] { id = AudioEngine::instance().playEffect("put in plate.mp3"); });
    testing_support::stepFrames(1);
    // Read after the frame that started the effect. The half second is counted from here, so 29
    // more frames leave it playing and the 30th ends it.
    double started = Director::getInstance()->getTime();
    testing_support::stepFrames(29);
    EXPECT_TRUE(AudioEngine::instance().isEffectPlaying(id));
    testing_support::stepFrames(1);
    EXPECT_FALSE(AudioEngine::instance().isEffectPlaying(id));
    // The tolerance allows for rounding in the summed frame times.
    EXPECT_NEAR(Director::getInstance()->getTime() - started, 0.5, 1e-9);
}

}  // namespace
