/*
 * Stores a picture name and a duration, and on start puts a separate delay-and-animate sequence on
 * the target, which does the swap. The action's own timing and that sequence's delay use the same
 * duration but run independently.
 */
#include "actions/ImageChange.h"

#include "core/GameApplication.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Node.h"

namespace {
constexpr double kFrameSeconds = 0.1;
}

ImageChange* ImageChange::create(const std::string& fileName, float seconds) {
    auto* action = new ImageChange();
    if (!action->initWithFile(fileName, seconds)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

ImageChange* ImageChange::create(const std::string& fileName) {
    return create(fileName, 0);
}

bool ImageChange::initWithFile(const std::string& file, float seconds) {
    fileName = file;
    setDuration(secondsOf(seconds));
    return true;
}

bool ImageChange::initWithFile(const std::string& file) {
    return initWithFile(file, 0);
}

void ImageChange::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    // The base start has already run, so without a target the action still takes its time and only
    // the swap is skipped.
    if (!target) return;
    engine::Animation* picture = engine::Animation::create();
    picture->addSpriteFrameWithFileName(fileName);
    picture->setDelayPerUnit(kFrameSeconds);
    picture->setRestoreOriginalFrame(false);
    target->runAction(engine::Sequence::create(
        {engine::DelayTime::create(getDuration()), engine::Animate::create(picture)}));
}

void ImageChange::stop() {
    ActionInterval::stop();
}

ImageChange* ImageChange::clone() const {
    // Narrowing to float loses nothing for a duration that came from one: 0.1 becomes 0.1f, and
    // secondsOf turns it back into 0.1.
    return create(fileName, static_cast<float>(getDuration()));
}
