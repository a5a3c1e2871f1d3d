// The frames of a flip-book animation and their timing; the Animate action plays it on a
// sprite. Frames come through the texture cache, so a missing file is a placeholder frame.
// Duration = frames x delay per frame x loops (loops default to 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class Animation : public Ref {
  public:
    static Animation* create();
    static Animation* createWithFiles(const std::vector<std::string>& files, double delayPerUnit);

    void addSpriteFrameWithFileName(const std::string& file);
    void addSpriteFrameWithTexture(Texture* texture);
    const std::vector<RefPtr<Texture>>& getFrames() const { return frames_; }

    void setDelayPerUnit(double seconds) { delayPerUnit_ = seconds; }
    double getDelayPerUnit() const { return delayPerUnit_; }
    // The sprite shows its picture from before the animation again when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setLoops(uint32_t loops) { loops_ = loops; }
    uint32_t getLoops() const { return loops_; }
    double getDuration() const {
        return static_cast<double>(frames_.size()) * delayPerUnit_ * loops_;
    }

  private:
    Animation() = default;

    std::vector<RefPtr<Texture>> frames_;
    double delayPerUnit_ = 0;
    bool restoreOriginalFrame_ = false;
    uint32_t loops_ = 1;
};

}  // namespace engine
