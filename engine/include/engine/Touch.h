// One finger on the screen. Locations are in the design frame: `getLocation` with the origin
// bottom left (y up), `getLocationInView` with the origin top left (y down), both in design
// units. Touch sets are ordered by arrival, so "the first touch of the set" is well defined.
#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref {
  public:
    Touch(int id, Vec2 location)
        : id_(id), location_(location), previous_(location), start_(location) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

using TouchSet = std::vector<Touch*>;

}  // namespace engine
