/*
 * Plays one streamed music track and many decoded effects through SDL2_mixer. Playing an effect
 * and asking for its length both go through chunk(), which fills the sound cache and the length
 * table together. freeChannel() then picks a mixer channel, and effects_ ties the engine's id to
 * it until the effect is stopped or reported ended. Nothing reaches the mixer unless the
 * constructor got as far as setting open_.
 */
#include "sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferSamples = 1024;
// Effects the game forgets to stop must not grow the mixer for ever.
constexpr int kMaxMixerChannels = 256;

// Rounds to the nearest mixer step: MIX_MAX_VOLUME is 128, so 0.5 gives 64.
int toMixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}
}  // namespace

SdlAudio::SdlAudio() : effectsVolume_(MIX_MAX_VOLUME) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        errorLog("no audio device (%s); the game plays without sound", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // formats that are not built in fail at load time
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0) {
        errorLog("no audio device (%s); the game plays without sound", Mix_GetError());
        // Undone here because the destructor returns early while open_ is false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Sound lengths are worked out from the format the mixer reports, not from the constants asked
    // for.
    Uint16 format = 0;
    Mix_QuerySpec(&frequency_, &format, &channels_);
    bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
    // An argument of -1 only asks for the current channel count.
    mixerChannels_ = Mix_AllocateChannels(-1);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Playback stops and the sounds are freed while the device is still open; then the
    // constructor's steps are undone in reverse.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& entry : chunks_)
        if (entry.second) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::findFile(const std::string& file, const char* what) {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    // The set is shared by missing and undecodable files, for music and effects alike, so a name
    // is logged once whichever trouble comes first.
    if (path.empty() && reported_.insert(file).second)
        errorLog("%s file %s not found; it plays as silence", what, file.c_str());
    return path;
}

// --- music

void SdlAudio::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlAudio::playMusic(const std::string& file, bool loop) {
    if (!open_) return;
    freeMusic();
    // The engine asked for the length first; music streams, so its decoded copy can go.
    auto cached = chunks_.find(file);
    // A sound that a live effect still names stays cached. Its entry in lengths_ outlives the
    // chunk, so a later length query needs no second decode.
    if (cached != chunks_.end() && cached->second && !fileInUse(file)) {
        Mix_FreeChunk(cached->second);
        chunks_.erase(cached);
    }
    std::string path = findFile(file, "music");
    if (path.empty()) return;
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        if (reported_.insert(file).second)
            errorLog("cannot decode music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    // Mix_PlayMusic counts plays, so 1 means once; Mix_PlayChannel in playEffect counts extra
    // repeats, so there once is 0.
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::stopMusic() {
    if (open_) freeMusic();
}

void SdlAudio::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlAudio::setMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(toMixerVolume(volume));
}

// --- effects

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto found = chunks_.find(file);
    // A null entry is a remembered failure: the file is not opened again on later plays.
    if (found != chunks_.end()) return found->second;
    Mix_Chunk* decoded = nullptr;
    std::string path = findFile(file, "sound");
    if (!path.empty()) {
        // The file is closed here: Mix_LoadWAV leaks it when the decoder gives up.
        SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
        if (in) {
            decoded = Mix_LoadWAV_RW(in, 0);
            SDL_RWclose(in);
        }
        if (!decoded && reported_.insert(file).second)
            errorLog("cannot decode sound %s: %s", path.c_str(), Mix_GetError());
    }
    chunks_[file] = decoded;
    if (decoded) {
        // Decoding converts a chunk to the device's format, so bytes over the device's byte rate
        // give seconds: at 44100 Hz, 2 channels and 2 bytes a sample, 88200 bytes last 0.5 s.
        double bytesPerSecond = static_cast<double>(frequency_) * channels_ * bytesPerSample_;
        if (bytesPerSecond > 0) lengths_[file] = decoded->alen / bytesPerSecond;
    }
    return decoded;
}

bool SdlAudio::fileInUse(const std::string& file) const {
    for (const auto& entry : effects_)
        if (entry.second.file == file) return true;
    return false;
}

// Prefers an unheld channel that is silent, then a newly added one, and only at the limit an
// unheld one still sounding, whose tail is cut off.
int SdlAudio::freeChannel() {
    std::set<int> held;
    for (const auto& entry : effects_) held.insert(entry.second.channel);
    // A channel whose effect the engine has let go of may still play its last samples.
    int quiet = -1, released = -1;
    for (int c = 0; c < mixerChannels_ && quiet < 0; ++c) {
        if (held.count(c)) continue;
        if (!Mix_Playing(c))
            quiet = c;
        else if (released < 0)
            released = c;
    }
    if (quiet >= 0) return quiet;
    if (mixerChannels_ < kMaxMixerChannels) {
        int first = mixerChannels_;
        // Doubling from 8 to 16 makes channel 8 the first new one, which no effect can hold yet.
        mixerChannels_ = Mix_AllocateChannels(std::min(kMaxMixerChannels, mixerChannels_ * 2));
        if (mixerChannels_ > first) return first;
    }
    return released;
}

void SdlAudio::playEffect(unsigned id, const std::string& file, bool loop) {
    if (!open_) return;
    Mix_Chunk* sound = chunk(file);
    if (!sound) return;
    int channel = freeChannel();
    if (channel < 0) {
        if (!reportedFull_)
            errorLog("all %d sound channels are busy; %s is not played", mixerChannels_,
                     file.c_str());
        reportedFull_ = true;
        return;
    }
    // Volume belongs to the channel, and one added since the last setEffectsVolume has not
    // received it.
    Mix_Volume(channel, effectsVolume_);
    if (Mix_PlayChannel(channel, sound, loop ? -1 : 0) < 0) return;
    // Recorded only once playback has begun, so stop, pause and resume find nothing for an effect
    // that failed to start.
    effects_[id] = {channel, file};
}

void SdlAudio::stopEffect(unsigned id) {
    auto found = effects_.find(id);
    if (found == effects_.end()) return;
    Mix_HaltChannel(found->second.channel);
    effects_.erase(found);
}

void SdlAudio::pauseEffect(unsigned id) {
    auto found = effects_.find(id);
    if (found != effects_.end()) Mix_Pause(found->second.channel);
}

void SdlAudio::resumeEffect(unsigned id) {
    auto found = effects_.find(id);
    if (found != effects_.end()) Mix_Resume(found->second.channel);
}

void SdlAudio::effectEnded(unsigned id) {
    // Not halted: the engine's clock and the sound card's may differ by a few samples.
    effects_.erase(id);
}

void SdlAudio::setEffectsVolume(float volume) {
    if (!open_) return;
    effectsVolume_ = toMixerVolume(volume);
    Mix_Volume(-1, effectsVolume_);
}

double SdlAudio::soundLength(const std::string& file) {
    if (!open_) return -1;
    auto known = lengths_.find(file);
    if (known != lengths_.end()) return known->second;
    // Called for its side effect of filling lengths_; a file that cannot be decoded leaves no
    // entry there, which gives -1.
    chunk(file);
    known = lengths_.find(file);
    return known != lengths_.end() ? known->second : -1;
}

}  // namespace engine
