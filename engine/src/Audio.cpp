/*
 * Keeps its own record of the music and effects that are playing and passes the changes on to a
 * replaceable backend. Each start looks up the sound's length, and `update` ages the records by
 * frame time, so a sound counts as playing by the game's clock and not by what the backend
 * reports. Requests are also written to the trace.
 */
#include "engine/Audio.h"

#include <cstdio>
#include <vector>

#include "engine/Director.h"
#include "engine/Trace.h"

namespace engine {

namespace {

constexpr double kDefaultEffectLength = 1.0;
// Frame times are sums of 1/60; this slack lets 60 frames make exactly one second.
constexpr double kTimeSlack = 1e-9;

// Ids are never reused, even across `reset`, so a stale id can never stop a newer effect.
unsigned gNextEffectId = 1;

float clampVolume(float v) {
    // Volumes are held to 0 to 1, so a request for 1.5 is stored, traced and sent on as 1.
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

std::string formatVolume(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

void trace(const std::string& line) {
    Trace::instance().emit(line);
}

// The director's frame now; engine-only tests run without one, and then every update ages.
constexpr uint64_t kNoFrame = UINT64_MAX;
uint64_t currentFrame() {
    // `getInstance` would create a director here; peeking leaves an engine-only run without one.
    Director* director = Director::peekInstance();
    return director ? director->getFrameCount() : kNoFrame;
}

}  // namespace

bool AudioEngine::Playing::age(double dt, uint64_t frame) {
    // Paused, looping and unknown-length (negative) sounds gather no time and never end by
    // themselves.
    if (paused || loop || length < 0) return false;
    // A sound does not age in the frame that started it: a one-second effect begun in frame 10
    // first ages in frame 11 and ends in frame 70, after 60 steps of 1/60.
    if (frame != kNoFrame && frame == startFrame) return false;
    elapsed += dt;
    return elapsed >= length - kTimeSlack;
}

AudioEngine& AudioEngine::instance() {
    static AudioEngine audio;
    return audio;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudio>()) {}

AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Null selects the silent backend, so `backend_` can be called without a check.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudio>();
}

void AudioEngine::reset() {
    effects_.clear();
    musicOn_ = false;
    music_ = Playing{};
    musicVolume_ = 1;
    effectsVolume_ = 1;
    lengthLookup_ = nullptr;
    backend_ = std::make_unique<SilentAudio>();
}

void AudioEngine::setSoundLengthLookup(std::function<double(const std::string&)> lookup) {
    lengthLookup_ = std::move(lookup);
}

double AudioEngine::knownLength(const std::string& file) {
    double length = backend_->soundLength(file);
    // The backend's own answer wins; the lookup is asked only when that is negative, meaning
    // unknown.
    if (length < 0 && lengthLookup_) length = lengthLookup_(file);
    return length;
}

AudioEngine::Playing AudioEngine::start(double length, bool loop) const {
    Playing p;
    p.length = length;
    p.loop = loop;
    p.startFrame = currentFrame();
    return p;
}

// --- music

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    trace("music play " + file + (loop ? " loop" : ""));
    musicOn_ = true;
    // Music of unknown length keeps its negative length and so plays on until it is stopped.
    music_ = start(knownLength(file), loop);
    backend_->playMusic(file, loop);
}

void AudioEngine::stopBackgroundMusic() {
    trace("music stop");
    // The request is traced even when nothing plays, but the backend hears only of real changes.
    if (!musicOn_) return;
    musicOn_ = false;
    backend_->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    trace("music pause");
    if (!musicOn_ || music_.paused) return;
    music_.paused = true;
    backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    trace("music resume");
    if (!musicOn_ || !music_.paused) return;
    music_.paused = false;
    backend_->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return musicOn_ && !music_.paused;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    trace("volume music " + formatVolume(musicVolume_));
    backend_->setMusicVolume(musicVolume_);
}

float AudioEngine::getBackgroundMusicVolume() const {
    return musicVolume_;
}

// --- effects

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned id = gNextEffectId++;
    if (gNextEffectId == 0) gNextEffectId = 1;  // 0 is never an id
    double length = knownLength(file);
    effects_[id] = start(length < 0 ? kDefaultEffectLength : length, loop);
    trace("sound play " + file + " id " + std::to_string(id) + (loop ? " loop" : ""));
    backend_->playEffect(id, file, loop);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    // An id that has ended or was already stopped is ignored, with no trace line.
    if (effects_.erase(id) == 0) return;
    trace("sound stop " + std::to_string(id));
    backend_->stopEffect(id);
}

void AudioEngine::pauseAllEffects() {
    trace("sound pauseall");
    // Only effects already in the map are paused; one started afterwards runs at once.
    for (auto& [id, effect] : effects_) {
        if (effect.paused) continue;
        effect.paused = true;
        backend_->pauseEffect(id);
    }
}

void AudioEngine::resumeAllEffects() {
    trace("sound resumeall");
    for (auto& [id, effect] : effects_) {
        if (!effect.paused) continue;
        effect.paused = false;
        backend_->resumeEffect(id);
    }
}

void AudioEngine::stopAllEffects() {
    trace("sound stopall");
    std::map<unsigned, Playing> stopped;
    // The map is emptied before the backend is called, so no effect counts as playing during those
    // calls.
    stopped.swap(effects_);
    for (const auto& entry : stopped) backend_->stopEffect(entry.first);
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    trace("volume effects " + formatVolume(effectsVolume_));
    backend_->setEffectsVolume(effectsVolume_);
}

float AudioEngine::getEffectsVolume() const {
    return effectsVolume_;
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    return effects_.count(id) != 0;
}

// --- time

void AudioEngine::update(double dt) {
    uint64_t frame = currentFrame();
    endMusicWhenDone(dt, frame);
    endEffectsWhenDone(dt, frame);
}

void AudioEngine::endMusicWhenDone(double dt, uint64_t frame) {
    // Only the flag drops when music runs out; unlike an ended effect, this is not reported to the
    // backend.
    if (musicOn_ && music_.age(dt, frame)) musicOn_ = false;
}

void AudioEngine::endEffectsWhenDone(double dt, uint64_t frame) {
    // Ids are gathered first because erasing inside the loop would invalidate the iterator it
    // stands on.
    std::vector<unsigned> ended;
    for (auto& [id, effect] : effects_)
        if (effect.age(dt, frame)) ended.push_back(id);
    for (unsigned id : ended) {
        effects_.erase(id);
        backend_->effectEnded(id);
    }
}

}  // namespace engine
