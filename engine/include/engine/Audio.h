// The audio engine: background music and sound effects known by id, with volumes. A backend
// makes the sound (SDL2_mixer on the desktop; the recording one of tests and the headless
// driver; silence until a front end chooses); the engine keeps the bookkeeping and the trace,
// so every backend behaves and traces the same.
//
// Rules:
// - Effect ids are unique for the process and never reused; 0 is never a valid id.
// - An effect lives for its sound's length: the backend's, if it can tell; else the length
//   lookup's; else 1 s. `update` (once a frame, from the director) ages the playing effects
//   and ends those whose time is up; paused effects do not age, looped ones never end alone.
//   An effect started during a frame begins ageing with the next one, so it lasts its length
//   of simulated time whichever phase of the frame started it.
//   Non-looped music ends the same way when its length is known, else it plays until stopped.
// - Stopping an unknown or finished id does nothing and traces nothing; pausing or resuming
//   music that is not in that state changes nothing but is traced, as every other call is.
// - Volumes are clamped to [0, 1].
// - Trace lines: "sound play FILE id N[ loop]", "sound stop N", "sound stopall",
//   "sound pauseall", "sound resumeall", "music play FILE[ loop]", "music stop",
//   "music pause", "music resume", "volume music V", "volume effects V" (V with %g).
// Called on the frame thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

// What makes the sound. Effects are addressed by the engine's id; a backend that plays on
// channels (Mix_PlayChannel) maps ids to channels itself. `stopEffect` may name an effect the
// backend has already finished; it ignores it then.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void playEffect(unsigned id, const std::string& file, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    // The effect's time is up; the backend may forget what it keeps for it.
    virtual void effectEnded(unsigned id) { (void)id; }
    virtual void setEffectsVolume(float volume) = 0;

    // Seconds, for backends that decode; a negative value when unknown.
    virtual double soundLength(const std::string& file) {
        (void)file;
        return -1;
    }
};

// The engine's own default: plays nothing and knows no lengths.
class SilentAudio : public AudioBackend {
  public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(unsigned, const std::string&, bool) override {}
    void stopEffect(unsigned) override {}
    void pauseEffect(unsigned) override {}
    void resumeEffect(unsigned) override {}
    void setEffectsVolume(float) override {}
};

class AudioEngine {
  public:
    static AudioEngine& instance();

    // Null goes back to the silent backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music plays and is not paused.
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    // True from play until the effect is stopped or its time is up, paused or not.
    bool isEffectPlaying(unsigned id) const;

    void update(double dt);
    // Sound lengths in seconds by file name (negative when unknown), e.g. from the manifest.
    void setSoundLengthLookup(std::function<double(const std::string&)> lookup);

    // Silence, default volumes, the silent backend and no lookup (tests). Ids keep counting.
    void reset();

  private:
    struct Playing {
        double length = 0;  // seconds; ignored when looped; negative: until stopped
        double elapsed = 0;
        bool loop = false;
        bool paused = false;
        uint64_t startFrame = 0;  // the director's frame it started in
        // Ages by dt unless paused or started in this frame; true once its time is up.
        bool age(double dt, uint64_t frame);
    };
    AudioEngine();
    ~AudioEngine();
    // Seconds, negative when neither the backend nor the lookup knows.
    double knownLength(const std::string& file);
    Playing start(double length, bool loop) const;
    void endMusicWhenDone(double dt, uint64_t frame);
    void endEffectsWhenDone(double dt, uint64_t frame);

    std::unique_ptr<AudioBackend> backend_;
    std::function<double(const std::string&)> lengthLookup_;
    std::map<unsigned, Playing> effects_;
    bool musicOn_ = false;
    Playing music_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
};

}  // namespace engine
