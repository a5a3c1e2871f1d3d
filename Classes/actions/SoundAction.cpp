/*
 * Starts an effect when the action starts and keeps its id, which stop later uses to cut that same
 * sound.
 */
#include "actions/SoundAction.h"

#include "core/GameApplication.h"
#include "engine/Audio.h"

SoundAction* SoundAction::create(const std::string& fileName, float seconds) {
    auto* action = new SoundAction();
    if (!action->initWithFile(fileName, seconds)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool SoundAction::initWithFile(const std::string& file, float seconds) {
    fileName = file;
    setDuration(secondsOf(seconds));
    return true;
}

void SoundAction::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    soundId = engine::AudioEngine::instance().playEffect(fileName);
}

void SoundAction::stop() {
    ActionInterval::stop();
    // Id 0 means there is no sound to stop, as when stop comes before any start.
    if (soundId != 0) engine::AudioEngine::instance().stopEffect(soundId);
}

SoundAction* SoundAction::reverse() const {
    // The reverse is a plain copy: the effect plays forwards again for the same duration.
    return clone();
}

SoundAction* SoundAction::clone() const {
    return create(fileName, static_cast<float>(getDuration()));
}
