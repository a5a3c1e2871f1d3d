// An action that swaps its sprite's picture once its duration has passed, for the scenes'
// action sequences. The swap runs as the sprite's own action (a delay, then a one-frame
// animation that keeps the new picture), so the action itself holds a sequence only for its
// duration and does nothing more.
//
// Rules kept here:
// - The picture shows d seconds after the action started and stays; with d = 0 it shows
//   with the next frame.
// - The swap still happens when the sequence that held the action is stopped early; it is
//   lost when the sprite's own actions are stopped before the d seconds are over.
#pragma once

#include <string>

#include "engine/Action.h"

class ImageChange : public engine::ActionInterval {
  public:
    // Null when the initialiser fails.
    static ImageChange* create(const std::string& fileName, float seconds);
    // A swap with the next frame (duration 0).
    static ImageChange* create(const std::string& fileName);
    bool initWithFile(const std::string& fileName, float seconds);
    bool initWithFile(const std::string& fileName);

    void startWithTarget(engine::Node* target) override;
    void stop() override;
    ImageChange* clone() const override;

    const std::string& getFileName() const { return fileName; }

  protected:
    ImageChange() = default;

  private:
    std::string fileName;
};
