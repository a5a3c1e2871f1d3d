/*
 * Converts a touch's current and previous locations to view coordinates through the Director's
 * convertToUI().
 */
#include "engine/Touch.h"

#include "engine/Director.h"

namespace engine {

Vec2 Touch::getLocationInView() const {
    return Director::getInstance()->convertToUI(location_);
}
Vec2 Touch::getPreviousLocationInView() const {
    return Director::getInstance()->convertToUI(previous_);
}

}  // namespace engine
