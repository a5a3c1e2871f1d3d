// An action that sets its target's z order among its siblings the moment it starts; it takes
// no time, so inside a sequence the next member follows in the same frame.
#pragma once

#include "engine/Action.h"

class ZorderChange : public engine::ActionInterval {
  public:
    // Null when the initialiser fails.
    static ZorderChange* create(const unsigned int& zOrder);
    bool initWithZorder(const unsigned int& zOrder);

    void startWithTarget(engine::Node* target) override;
    ZorderChange* clone() const override;

    // The stored z order.
    unsigned int getFileName() const { return zOrder; }

  protected:
    ZorderChange() = default;

  private:
    unsigned int zOrder = 0;
};
