/*
 * Produces the sound files of the manifest, as speech from espeak-ng or as tones and noise
 * computed here, and hands them to lame for MP3 encoding. writeSound drives the path: it gets mono
 * float samples at kSampleRate, from speak for a prompt or from synthesize otherwise, fits them to
 * the length and passes them to encodeMp3. A prompt that cannot be spoken falls back to a beep,
 * and a failed encoding falls back to WAV data, so a missing program still yields a file. The
 * recipes mix into a shared Synth buffer and leave the final loudness to synthesize. Temporary
 * files are named after the manifest line, which keeps entries apart in the work directory.
 */
#include "Sounds.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "Palette.h"

// POSIX leaves this declaration to the program; runProgram passes it on so that children inherit
// the environment.
extern char** environ;

namespace content {

namespace {

// MP3 decoders add up to a frame of delay; cutting the PCM a little short keeps the decoded
// length on the manifest's figure either way.
constexpr double kEncoderAllowance = 0.03;
constexpr int kDefaultWordsPerMinute = 175;  // espeak-ng's own pace
// Also ends the retries in speak: once at this pace, a sentence that is still too long gets cut.
constexpr int kFastestWordsPerMinute = 600;

// ---- small audio helpers

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Word 0 is the recipe's name, so parameters start at 1. Missing, non-positive or partly numeric
// words such as "440Hz" give the fallback, which lets recipes divide by the result or take its
// logarithm.
double argument(const std::vector<std::string>& words, size_t index, double fallback) {
    if (index >= words.size()) return fallback;
    char* end = nullptr;
    double v = std::strtod(words[index].c_str(), &end);
    return (end && *end == 0 && v > 0) ? v : fallback;
}

// A mixing buffer of fixed length with its own random source. Voices are summed without limiting,
// so values may pass 1 until normalize scales them. A given seed repeats the same noise as long as
// the random draws keep their order.
struct Synth {
    std::vector<float> out;
    std::mt19937 random;
    explicit Synth(size_t samples, uint32_t seed) : out(samples, 0.0f), random(seed) {}

    double noise() { return std::uniform_real_distribution<double>(-1, 1)(random); }
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    }
    double seconds() const { return double(out.size()) / kSampleRate; }

    // Adds, from `start` for `length` seconds, the samples of `voice(t)` (t from 0).
    void add(double start, double length, const std::function<double(double)>& voice) {
        // A negative start is moved to 0 and whatever runs past the end is dropped, so recipes may
        // start a voice near the end. The voice is called once per sample in time order; filters
        // and phases kept in captured variables rely on that.
        auto first = static_cast<size_t>(std::max(0.0, start) * kSampleRate);
        auto count = static_cast<size_t>(length * kSampleRate);
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            out[first + i] += float(voice(double(i) / kSampleRate));
        }
    }

    // A tone whose frequency follows `freq(t)`, phase-continuous.
    void addTone(double start, double length, const std::function<double(double)>& freq,
                 const std::function<double(double)>& amp, int harmonics = 1) {
        double phase = 0;
        add(start, length, [&](double t) {
            // Summing small phase steps keeps the wave unbroken while the frequency changes;
            // computing sin(2 * pi * f * t) from a moving f would bend the pitch. Harmonic h runs
            // at h times this phase with 1/h of the strength.
            phase += 2 * M_PI * freq(t) / kSampleRate;
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / h;
            return amp(t) * v;
        });
    }

    void addClick(double start, double freq, double level) {
        // Both parts last five of their decay constants (60 ms against 12, 20 ms against 4), so
        // they are down to about 0.7% when they stop and the cut is not heard.
        addTone(
            start, 0.06, [freq](double) { return freq; },
            [level](double t) { return level * std::exp(-t / 0.012); });
        add(start, 0.02,
            [this, level](double t) { return 0.5 * level * noise() * std::exp(-t / 0.004); });
    }

    void addThump(double start, double freq, double level) {
        // The pitch starts at twice `freq` and drops quickly: 110 Hz begins at 220 and is near 150
        // after 20 ms. The quiet click on top, at eight times the frequency, gives the attack.
        addTone(
            start, 0.35, [freq](double t) { return freq * (1 + std::exp(-t / 0.02)); },
            [level](double t) { return level * std::exp(-t / 0.08); });
        addClick(start, freq * 8, level * 0.3);
    }

    void fadeEnds(double seconds) {
        // Capping at half the buffer keeps the two fades from overlapping in a short sound. An
        // empty buffer gives n = 0, so the division is never reached.
        auto n = std::min(out.size() / 2, static_cast<size_t>(seconds * kSampleRate));
        for (size_t i = 0; i < n; ++i) {
            float g = float(i) / float(n);
            out[i] *= g;
            out[out.size() - 1 - i] *= g;
        }
    }

    void normalize(double peak) {
        float top = 0;
        for (float v : out) top = std::max(top, std::fabs(v));
        // Silence is left alone, as there is no peak to divide by. Otherwise quiet mixes are
        // raised as well as loud ones lowered: a top of 2.8 with peak 0.7 scales by 0.25.
        if (top > 0) {
            for (float& v : out) v = float(v * peak / top);
        }
    }
};

// Has period 1, with 0 at whole numbers and 1 halfway between; triangle(0.25) is 0.5.
double triangle(double x) {
    return 1 - std::fabs(2 * (x - std::floor(x)) - 1);
}

// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220. Fractions are fine, which the
// arpeggio needs for roots between notes.
double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// ---- recipes

void synthClick(Synth& s, const std::vector<std::string>& w) {
    s.addClick(0, argument(w, 1, 1800), 1);
}

void synthBeep(Synth& s, const std::vector<std::string>& w) {
    double f = argument(w, 1, 880), len = s.seconds();
    // The 5 ms rise avoids a click at the start; the decay is tied to the length, so any beep ends
    // at e^-3, about 5%.
    s.addTone(
        0, len, [f](double) { return f; },
        [len](double t) { return std::min(1.0, t / 0.005) * std::exp(-3 * t / len); }, 2);
}

void synthChirp(Synth& s, const std::vector<std::string>& w) {
    double f1 = argument(w, 1, 400), f2 = argument(w, 2, 900), len = s.seconds();
    // The glide is even in pitch rather than in hertz: from 400 to 900 it passes 600 at half time.
    // The envelope is zero at both ends, so no fade is needed.
    s.addTone(
        0, len, [=](double t) { return f1 * std::pow(f2 / f1, t / len); },
        [len](double t) { return std::sqrt(std::sin(M_PI * t / len)); }, 2);
}

void synthSiren(Synth& s, const std::vector<std::string>& w) {
    double f1 = argument(w, 1, 650), f2 = argument(w, 2, 900);
    // One sweep up and down takes a second whatever the length; by default 650 Hz rises to 900 at
    // 0.5 s and falls back.
    s.addTone(
        0, s.seconds(), [=](double t) { return f1 + (f2 - f1) * triangle(t); },
        [](double) { return 0.6; }, 3);
    s.fadeEnds(0.02);
}

void synthNoise(Synth& s, const std::vector<std::string>&) {
    double len = s.seconds(), low = 0;
    s.add(0, len, [&](double t) {
        // A one-pole low-pass filter: `low` moves 35% of the way to each new random value, which
        // dulls the noise. The envelope rises over the first 30% and then decays to about 6%.
        low += 0.35 * (s.noise() - low);
        double e = t < 0.3 * len ? t / (0.3 * len) : std::exp(-4 * (t - 0.3 * len) / len);
        return e * low;
    });
}

void synthHiss(Synth& s, const std::vector<std::string>&) {
    double low = 0;
    s.add(0, s.seconds(), [&](double) {
        low += 0.3 * (s.noise() - low);
        return low;
    });
    s.fadeEnds(0.03);
}

void synthBuzz(Synth& s, const std::vector<std::string>& w) {
    double f = argument(w, 1, 150), phase = 0;
    s.add(0, s.seconds(), [&](double t) {
        // The phase here counts cycles, not radians, so its fraction gives the sawtooth directly.
        // The pitch wobbles by 3% five times a second.
        phase += f * (1 + 0.03 * std::sin(2 * M_PI * 5 * t)) / kSampleRate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        return 0.8 * saw + 0.1 * s.noise();
    });
    s.fadeEnds(0.02);
}

void synthThump(Synth& s, const std::vector<std::string>& w) {
    s.addThump(0, argument(w, 1, 110), 1);
}

void synthPop(Synth& s, const std::vector<std::string>& w) {
    double f = argument(w, 1, 400);
    s.addTone(
        0, std::min(0.25, s.seconds()),
        [f](double t) { return f * (1 + 0.6 * std::exp(-t / 0.01)); },
        [](double t) { return std::exp(-t / 0.03); });
}

void synthSparkle(Synth& s, const std::vector<std::string>&) {
    double len = s.seconds();
    // The gaps widen from one to nearly three times the random step while the level falls from 1
    // towards 0.3, so the sparkle thins out. No note starts in the last 50 ms.
    for (double t = 0; t < len - 0.05; t += s.uniform(0.03, 0.09) * (1 + 2 * t / len)) {
        double f = s.uniform(1500, 4000), level = 1 - 0.7 * t / len;
        s.addTone(
            t, 0.12, [f](double) { return f; },
            [level](double u) { return level * std::exp(-u / 0.03); });
    }
}

void synthHeartbeat(Synth& s, const std::vector<std::string>&) {
    for (double t = 0; t < s.seconds(); t += 1.0) {
        s.addThump(t, 70, 1);
        s.addThump(t + 0.28, 60, 0.7);
    }
}

void synthCry(Synth& s, const std::vector<std::string>&) {
    // A cry starts only if its full 0.8 s fits, with 1e-9 absorbing rounding: 1.8 s holds two.
    // Anything shorter than 0.8 s stays silent.
    for (double t = 0; t + 0.8 <= s.seconds() + 1e-9; t += 1.0) {
        s.addTone(
            t + 0.05, 0.75,
            [](double u) {
                // The two pieces must meet at u = 0.25: 500 + 480 * 0.25 is 620, where the fall
                // towards 530 begins.
                double contour = u < 0.25 ? 500 + 480 * u : 620 - 180 * (u - 0.25);
                return contour * (1 + 0.02 * std::sin(2 * M_PI * 7 * u));
            },
            [](double u) { return std::min(1.0, u / 0.05) * std::min(1.0, (0.75 - u) / 0.15); }, 3);
    }
}

void synthZap(Synth& s, const std::vector<std::string>& w) {
    double f1 = argument(w, 1, 2000), f2 = argument(w, 2, 150);
    for (double t = 0; t < s.seconds(); t += 0.25) {
        double len = std::min(0.25, s.seconds() - t);
        // Dividing by 0.25 rather than `len` keeps the glide's speed in a shortened last zap,
        // which simply stops early.
        s.addTone(
            t, len, [=](double u) { return f1 * std::pow(f2 / f1, u / 0.25); },
            [](double u) { return std::exp(-u / 0.12); }, 4);
        s.add(t, len, [&](double u) { return 0.2 * s.noise() * std::exp(-u / 0.08); });
    }
}

void synthSnip(Synth& s, const std::vector<std::string>& w) {
    double f = argument(w, 1, 2200);
    s.addClick(0, f, 1);
    s.addClick(0.09, f * 1.2, 0.8);
}

void synthScratch(Synth& s, const std::vector<std::string>&) {
    double previous = 0, len = s.seconds();
    s.add(0, len, [&](double t) {
        // Subtracting the previous sample removes the low part of the noise and leaves a scrape.
        // The absolute sine at 9 Hz peaks 18 times a second, one peak per stroke.
        double n = s.noise(), high = n - previous;
        previous = n;
        return high * std::fabs(std::sin(2 * M_PI * 9 * t)) * (1 - 0.5 * t / len);
    });
    s.fadeEnds(0.01);
}

void synthBubble(Synth& s, const std::vector<std::string>& w) {
    double f = argument(w, 1, 500);
    for (double t = 0; t < s.seconds() - 0.06; t += s.uniform(0.07, 0.14)) {
        double base = f * s.uniform(0.7, 1.3);
        s.addTone(
            t, 0.06, [base](double u) { return base * (0.6 + 16 * u); },
            [](double u) { return std::exp(-u / 0.02); });
    }
}

void synthWhoosh(Synth& s, const std::vector<std::string>&) {
    double low = 0, len = s.seconds();
    s.add(0, len, [&](double t) {
        double shape = std::sin(M_PI * t / len);
        // The same curve opens the filter and raises the volume, so the middle is brighter as well
        // as louder.
        low += (0.03 + 0.35 * shape) * (s.noise() - low);
        return shape * low;
    });
}

// Triad arpeggios over four chords, one bar each, with a soft bass: a loop that ends where
// it starts so it repeats without a seam.
void synthArpeggio(Synth& s, const std::vector<std::string>& w) {
    double root = argument(w, 1, 262);
    bool minor = w.size() > 2 && w[2] == "minor";
    // Word 2 is the mode, so the tempo is word 3. At 120 bpm a step is 0.25 s, a bar of eight
    // steps 2 s and the four chords 8 s; the length should be a multiple of that for a clean loop.
    double bpm = argument(w, 3, 120), beat = 60 / bpm, step = beat / 2;
    double rootNote = 69 + 12 * std::log2(root / 440);
    // Semitones above the root, one row per bar. Pattern value 3 is not a column: it means the
    // row's first note an octave up.
    const int majorChords[4][3] = {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}};
    const int minorChords[4][3] = {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 0, 1};
    // Counts whole steps only; the small addition stops rounding from losing the last one when the
    // length divides evenly.
    int steps = static_cast<int>(std::floor(s.seconds() / step + 1e-6));
    for (int i = 0; i < steps; ++i) {
        int bar = (i / 8) % 4;
        const int* chord = minor ? minorChords[bar] : majorChords[bar];
        int k = pattern[i % 8];
        double note = rootNote + (k == 3 ? chord[0] + 12 : chord[k]);
        double f = midiToHz(note), t = i * step;
        // Notes ring for 1.8 steps and so overlap the next, except at the end, where they are cut
        // to the buffer.
        s.addTone(
            t, std::min(step * 1.8, s.seconds() - t), [f](double) { return f; },
            [](double u) { return 0.5 * std::min(1.0, u / 0.01) * std::exp(-u / 0.25); }, 3);
        if (i % 2 == 0) {
            double bass = midiToHz(rootNote + chord[0] - 12);
            s.addTone(
                t, std::min(beat, s.seconds() - t), [bass](double) { return bass; },
                [beat](double u) { return 0.35 * std::sin(M_PI * u / beat); });
        }
    }
}

struct Recipe {
    const char* name;
    void (*make)(Synth&, const std::vector<std::string>&);
};

// synthesize matches the first word of a recipe against these names, so a new recipe function
// needs a row here to be reachable.
const Recipe kRecipes[] = {
    {"click", synthClick},     {"beep", synthBeep},           {"chirp", synthChirp},
    {"siren", synthSiren},     {"noise", synthNoise},         {"hiss", synthHiss},
    {"buzz", synthBuzz},       {"thump", synthThump},         {"pop", synthPop},
    {"sparkle", synthSparkle}, {"heartbeat", synthHeartbeat}, {"cry", synthCry},
    {"zap", synthZap},         {"snip", synthSnip},           {"scratch", synthScratch},
    {"bubble", synthBubble},   {"whoosh", synthWhoosh},       {"arpeggio", synthArpeggio},
};

// ---- files and programs

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Linear interpolation between neighbours: from half the target rate, output 3 reads position 1.5,
// the mean of inputs 1 and 2. The index clamps hold the last sample at the end. `fromRate` must be
// positive, which decodeWav ensures for the samples it returns.
std::vector<float> resample(const std::vector<float>& in, int fromRate) {
    if (fromRate == kSampleRate || in.empty()) return in;
    size_t n = static_cast<size_t>(double(in.size()) * kSampleRate / fromRate);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        double x = double(i) * fromRate / kSampleRate;
        size_t a = std::min(in.size() - 1, static_cast<size_t>(x));
        size_t b = std::min(in.size() - 1, a + 1);
        out[i] = float(in[a] + (in[b] - in[a]) * (x - double(a)));
    }
    return out;
}

// Longer input is cut and its last 20 ms faded to zero to avoid a click; shorter input is padded
// with silence.
void fitLength(std::vector<float>& samples, double seconds) {
    auto n = static_cast<size_t>(std::llround(seconds * kSampleRate));
    if (samples.size() > n) {
        samples.resize(n);
        size_t fade = std::min<size_t>(n, kSampleRate / 50);
        for (size_t i = 0; i < fade; ++i) samples[n - 1 - i] *= float(i) / float(fade);
    }
    samples.resize(n, 0.0f);
}

// The look is tried first as a story's key, whose lines are joined with spaces; otherwise it is
// itself the sentence.
std::string sentenceOf(const Entry& entry, const StoryLines& stories) {
    auto story = stories.find(entry.look);
    if (story == stories.end()) return entry.look;
    std::string text;
    for (const auto& line : story->second) text += (text.empty() ? "" : " ") + line;
    return text;
}

// Speaks `sentence` within `seconds`: at the default pace when it fits, else faster.
std::vector<float> speak(const Entry& entry, const std::string& sentence, double seconds,
                         const std::string& wavPath) {
    int wordsPerMinute = kDefaultWordsPerMinute;
    // espeak reads a leading '-' as an option; the sentence is data, never an option.
    std::string text = (!sentence.empty() && sentence[0] == '-') ? " " + sentence : sentence;
    std::vector<float> samples;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The sentence is a single argument and no shell is involved, so quotes and punctuation
        // need no escaping.
        if (!runProgram({"espeak-ng", "-v", "en-us", "-s", std::to_string(wordsPerMinute), "-w",
                         wavPath, text})) {
            reportError(entry.name, "espeak-ng failed; a tone stands in for the speech");
            return {};
        }
        std::vector<uint8_t> bytes;
        int rate = 0;
        if (!readFile(wavPath, bytes) || (samples = decodeWav(bytes, rate)).empty()) {
            reportError(entry.name, "espeak-ng wrote no readable WAV; a tone stands in");
            return {};
        }
        samples = resample(samples, rate);
        double spoken = double(samples.size()) / kSampleRate;
        if (spoken <= seconds || wordsPerMinute >= kFastestWordsPerMinute) break;
        // Aims 3% under the limit, since pace and duration do not scale exactly: 6 s of speech for
        // a 4 s slot at 175 gives 271. The cap bounds the result.
        wordsPerMinute = std::min(kFastestWordsPerMinute,
                                  int(std::ceil(wordsPerMinute * spoken / (seconds * 0.97))));
    }
    // Reported but not fatal: the samples go back in full and writeSound's fitLength does the
    // cutting.
    if (double(samples.size()) / kSampleRate > seconds + 0.01) {
        reportError(entry.name, "the sentence does not fit in " + entry.size + "; cut short");
    }
    return samples;
}

bool encodeMp3(const Entry& entry, const std::vector<float>& samples, const std::string& outDir,
               const std::string& workDir) {
    std::string job = workDir + "/job" + std::to_string(entry.line);
    std::string wav = job + ".wav", mp3 = job + ".mp3", target = outDir + "/" + entry.name;
    std::vector<uint8_t> bytes = encodeWav(samples, kSampleRate);
    if (!writeFile(wav, bytes)) {
        reportError(entry.name, "cannot write the temporary file " + wav);
        return false;
    }
    bool encoded =
        runProgram({"lame", "--quiet", "-m", "m", "-b", "48", "--resample", "22.05", wav, mp3});
    std::remove(wav.c_str());
    // rename cannot cross file systems, so the work and output directories must share one for the
    // MP3 to reach its place.
    if (encoded && std::rename(mp3.c_str(), target.c_str()) == 0) return true;
    std::remove(mp3.c_str());
    // Without an encoder the WAV data still plays: audio libraries read the format, not the
    // file name.
    reportError(entry.name, "lame failed; the file holds WAV data instead of MP3");
    return writeFile(target, bytes);
}

}  // namespace

bool runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // posix_spawnp wants mutable pointers, hence the cast. They point into `argv`, which outlives
    // the call; it must not be empty, as args[0] names the program.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Silences the child's standard output; its error output still reaches the user.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Searches PATH for the program. Failure comes back as the return value, not through errno.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    // A signal can interrupt the wait; without the retry the child would be left unreaped and its
    // result lost.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<float> synthesize(const std::string& recipe, double seconds, uint32_t seed,
                              bool& known) {
    auto words = splitWords(recipe);
    Synth s(static_cast<size_t>(std::llround(std::max(0.0, seconds) * kSampleRate)), seed);
    known = false;
    for (const auto& r : kRecipes) {
        if (!words.empty() && words[0] == r.name) {
            r.make(s, words);
            known = true;
        }
    }
    // An unknown or empty recipe still yields sound, while `known` stays false so that the caller
    // can report it.
    if (!known) synthBeep(s, {"beep", "660"});
    s.normalize(0.7);
    return s.out;
}

std::vector<uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate) {
    std::vector<uint8_t> b;
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&b](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header: 1000 samples give 2000
    // data bytes, 2036 here and a file of 2044.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(uint32_t(sampleRate));
    put32(uint32_t(sampleRate * 2));
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (float v : samples) {
        // Clamping comes first because a value beyond 16 bits would wrap to the opposite sign; 1
        // becomes 32767 and -1 becomes -32767.
        put16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    }
    return b;
}

// Accepts 16-bit PCM with one or two channels; anything else returns an empty vector, which speak
// treats as failure. `sampleRate` is set when the format chunk is read.
std::vector<float> decodeWav(const std::vector<uint8_t>& bytes, int& sampleRate) {
    auto get32 = [&bytes](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    auto get16 = [&bytes](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return {};
    }
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = get32(at + 4);
        size_t body = at + 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            if (get16(body) != 1) return {};
            channels = get16(body + 2);
            sampleRate = int(get32(body + 4));
            bits = get16(body + 14);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // Zero channels also means that no format chunk came before the data, so the samples
            // could not be interpreted.
            if (channels < 1 || channels > 2 || bits != 16 || sampleRate <= 0) return {};
            // Writers that stream to a pipe leave the size unset: read to the end then.
            size_t end = std::min(bytes.size(), body + size_t(size));
            if (size == 0 || size == 0xffffffffu) end = bytes.size();
            std::vector<float> samples;
            size_t frame = size_t(2 * channels);
            // An incomplete frame at the end is dropped. Stereo is averaged to mono, and the
            // int16_t cast restores the sign that get16 loses.
            for (size_t p = body; p + frame <= end; p += frame) {
                double v = 0;
                for (int c = 0; c < channels; ++c) v += int16_t(get16(p + 2 * size_t(c)));
                samples.push_back(float(v / channels / 32768.0));
            }
            return samples;
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return {};
}

bool writeSound(const Entry& entry, const std::string& outDir, const std::string& workDir,
                const StoryLines& stories) {
    auto seconds = parseSeconds(entry.size);
    if (!seconds) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": length must be like 1.5s, got '" + entry.size + "'");
        return false;
    }
    // 1.5s becomes 1.47 s of samples; the floor keeps very short entries from reaching zero or
    // less.
    double pcmSeconds = std::max(0.05, *seconds - kEncoderAllowance);
    std::vector<float> samples;
    if (entry.kind == "prompt") {
        samples = speak(entry, sentenceOf(entry, stories), pcmSeconds,
                        workDir + "/job" + std::to_string(entry.line) + "-speech.wav");
        std::remove((workDir + "/job" + std::to_string(entry.line) + "-speech.wav").c_str());
    }
    // Empty means either that this is no prompt or that the speech failed, which speak has already
    // reported.
    if (samples.empty()) {
        bool known = true;
        std::string recipe = entry.kind == "prompt" ? "beep 660" : entry.look;
        // Seeding from the name keeps a sound's noise the same when manifest lines move.
        samples = synthesize(recipe, pcmSeconds, nameHash(entry.name), known);
        if (!known) {
            reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                        ": unknown sound recipe '" + entry.look + "'; a beep");
        }
    }
    fitLength(samples, pcmSeconds);
    return encodeMp3(entry, samples, outDir, workDir);
}

}  // namespace content
