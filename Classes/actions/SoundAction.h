// An action that plays a sound effect for its duration, for the scenes' action sequences:
// the effect starts when the action starts and is cut when the action system stops it.
//
// Rules kept here (the engine's stop rules decide when the sound is cut):
// - Cut when the action has run its duration, alone or inside a sequence, spawn or counted
//   repeat, and when such an enclosing action is stopped by the action system.
// - Not cut when the node's actions are removed, when the node leaves with its scene, or
//   between the rounds of a repeat-for-ever it is the direct inner action of.
// - A sound shorter than the action simply ends; cutting it later does nothing.
#pragma once

#include <string>

#include "engine/Action.h"

class SoundAction : public engine::ActionInterval {
  public:
    // Null when the initialiser fails.
    static SoundAction* create(const std::string& fileName, float seconds);
    bool initWithFile(const std::string& fileName, float seconds);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    SoundAction* reverse() const override;
    SoundAction* clone() const override;

    const std::string& getFileName() const { return fileName; }
    // The effect id of the sound started; 0 until the action starts.
    unsigned getID() const { return soundId; }

  protected:
    SoundAction() = default;

  private:
    std::string fileName;
    unsigned soundId = 0;
};
