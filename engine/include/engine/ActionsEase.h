// Eases: reshape the time of an interval action (start slow, overshoot, bounce).
//
// Rules kept here:
// - An ease lasts as long as its inner action and forwards start, update and stop to it; the
//   inner action sees ease(t) and lands on exactly 1 at t = 1 (and 0 at t = 0), whatever
//   rounding the curve has.
// - Curves: EaseIn t^rate, EaseOut t^(1/rate), EaseInOut the two halves of t^rate; back eases
//   overshoot by 1.70158 (in(t) = t^2((s+1)t - s), out(t) = (t-1)^2((s+1)(t-1) + s) + 1);
//   elastic eases swing with a period of 0.3 unless told otherwise.
#pragma once

#include "engine/Action.h"
#include "engine/Ref.h"

namespace engine {

// Base of the eases: owns the inner action and maps t through `ease`.
class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    virtual double ease(double t) const = 0;

  protected:
    ActionEase() = default;
    ~ActionEase() override;
    // Takes `inner` (null makes a zero-length ease that does nothing).
    void initWithAction(ActionInterval* inner);
    ActionInterval* cloneInner() const;
    ActionInterval* reverseInner() const;

    RefPtr<ActionInterval> inner_;
};

// Eases with a rate: EaseIn, EaseOut, EaseInOut.
class EaseRateAction : public ActionEase {
  public:
    double getRate() const { return rate_; }

  protected:
    double rate_ = 1;
};

class EaseIn : public EaseRateAction {
  public:
    static EaseIn* create(ActionInterval* action, double rate);
    double ease(double t) const override;
    EaseIn* clone() const override;
    EaseIn* reverse() const override;

  private:
    EaseIn() = default;
};

class EaseOut : public EaseRateAction {
  public:
    static EaseOut* create(ActionInterval* action, double rate);
    double ease(double t) const override;
    EaseOut* clone() const override;
    EaseOut* reverse() const override;

  private:
    EaseOut() = default;
};

class EaseInOut : public EaseRateAction {
  public:
    static EaseInOut* create(ActionInterval* action, double rate);
    double ease(double t) const override;
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;

  private:
    EaseInOut() = default;
};

// Eases with a swing period: EaseElasticIn, EaseElasticOut.
class EaseElastic : public ActionEase {
  public:
    static constexpr double kDefaultPeriod = 0.3;
    double getPeriod() const { return period_; }

  protected:
    double period_ = kDefaultPeriod;
};

class EaseElasticIn : public EaseElastic {
  public:
    static EaseElasticIn* create(ActionInterval* action, double period = kDefaultPeriod);
    double ease(double t) const override;
    EaseElasticIn* clone() const override;
    ActionEase* reverse() const override;

  private:
    EaseElasticIn() = default;
};

class EaseElasticOut : public EaseElastic {
  public:
    static EaseElasticOut* create(ActionInterval* action, double period = kDefaultPeriod);
    double ease(double t) const override;
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;

  private:
    EaseElasticOut() = default;
};

// The eases without a parameter. `reverse` gives the mirrored curve on the reversed action.
#define ENGINE_DECLARE_PLAIN_EASE(Name)              \
    class Name : public ActionEase {                 \
      public:                                        \
        static Name* create(ActionInterval* action); \
        double ease(double t) const override;        \
        Name* clone() const override;                \
        ActionEase* reverse() const override;        \
                                                     \
      private:                                       \
        Name() = default;                            \
    };

ENGINE_DECLARE_PLAIN_EASE(EaseBackIn)
ENGINE_DECLARE_PLAIN_EASE(EaseBackOut)
ENGINE_DECLARE_PLAIN_EASE(EaseBackInOut)
ENGINE_DECLARE_PLAIN_EASE(EaseBounceIn)
ENGINE_DECLARE_PLAIN_EASE(EaseBounceOut)
ENGINE_DECLARE_PLAIN_EASE(EaseBounceInOut)
ENGINE_DECLARE_PLAIN_EASE(EaseSineIn)
ENGINE_DECLARE_PLAIN_EASE(EaseSineOut)
ENGINE_DECLARE_PLAIN_EASE(EaseSineInOut)
ENGINE_DECLARE_PLAIN_EASE(EaseExponentialIn)
ENGINE_DECLARE_PLAIN_EASE(EaseExponentialOut)

#undef ENGINE_DECLARE_PLAIN_EASE

// The curves themselves, t in 0..1.
namespace easing {
constexpr double kBackOvershoot = 1.70158;
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double bounceOut(double t);
double bounceIn(double t);
double bounceInOut(double t);
double elasticIn(double t, double period);
double elasticOut(double t, double period);
double sineIn(double t);
double sineOut(double t);
double sineInOut(double t);
double exponentialIn(double t);
double exponentialOut(double t);
}  // namespace easing

}  // namespace engine
