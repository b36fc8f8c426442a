#include "app/panels/clothesline/ClotheslineSlotState.h"

#include <utility>

#include "app/panels/clothesline/ClotheslineSlotActions.h"
#include "app/panels/design/DesignTheme.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/model/HistoryLayout.h"
#include "core/theme/ThemeMotion.h"

namespace tavrilune {

namespace {

bool reduceMotion() { return PanelThemeController::shared().reduceMotion(); }

// The swing into the rest, its quicker takeover when the intro is cut, and the
// straightening under the pointer or the selection.
constexpr MotionCurve introSpring{MotionCurve::Kind::spring, 0.5, 0.5};
constexpr MotionCurve introCutSpring{MotionCurve::Kind::spring, 0.2, 1.0};
constexpr MotionCurve steadySpring{MotionCurve::Kind::spring, 0.26, 0.72};

// Sets `duration` (milliseconds, 0 at once) and `easing` (a QEasingCurve type) to how
// `curve` moves, not at all without one or under reduced motion; true when they changed.
bool takeMotion(const std::optional<MotionCurve>& curve, int& duration, int& easing) {
    const int newDuration = curve && !reduceMotion() ? DesignTheme::durationMs(*curve) : 0;
    const int newEasing = curve ? DesignTheme::easingType(*curve) : 0;
    if (newDuration == duration && newEasing == easing) {
        return false;
    }
    duration = newDuration;
    easing = newEasing;
    return true;
}

} // namespace

ClotheslineSlotState::ClotheslineSlotState(QObject* parent) : QObject(parent) {}

void ClotheslineSlotState::componentComplete() {
    isComplete_ = true;
    // A card of a rail that plays its intro starts off its rest.
    hasSettled_ = !playsIntro_;
    Q_EMIT angleChanged();
}

void ClotheslineSlotState::setActions(ClotheslineSlotActions* actions) {
    if (actions_ == actions) {
        return;
    }
    actions_ = actions;
    Q_EMIT inputsChanged();
    Q_EMIT angleChanged();
}

void ClotheslineSlotState::setKey(const QString& key) {
    if (key_ == key) {
        return;
    }
    if (!isComplete_) {
        key_ = key;
        Q_EMIT inputsChanged();
        Q_EMIT angleChanged();
        return;
    }
    // The rail reuses the slot for another item: it starts over as that item's new
    // card, at its own tilt at once, and swings in when the rail plays it.
    introTask_.reset();
    changeAngle(Motion::none, [&] {
        key_ = key;
        hasSettled_ = !playsIntro_;
        isIntroCut_ = false;
    });
}

void ClotheslineSlotState::setPlaysIntro(bool plays) {
    if (playsIntro_ == plays) {
        return;
    }
    playsIntro_ = plays;
    Q_EMIT inputsChanged();
    if (!isComplete_) {
        return;
    }
    if (plays) {
        replayIntro();
    } else {
        cutIntro();
    }
}

void ClotheslineSlotState::setLifted(bool lifted) {
    if (isLifted_ == lifted) {
        return;
    }
    changeAngle(Motion::lift, [&] { isLifted_ = lifted; });
}

void ClotheslineSlotState::setLiftRotation(double rotation) {
    if (liftRotation_ == rotation) {
        return;
    }
    changeAngle(Motion::lift, [&] { liftRotation_ = rotation; });
}

void ClotheslineSlotState::setSteadied(bool steadied) {
    if (isSteadied_ == steadied) {
        return;
    }
    changeAngle(Motion::steady, [&] { isSteadied_ = steadied; });
}

void ClotheslineSlotState::setHovering(bool hovering) {
    if (isHovering_ == hovering) {
        return;
    }
    changeScale(steadySpring, [&] { isHovering_ = hovering; });
}

void ClotheslineSlotState::setPressed(bool pressed) {
    if (isPressed_ == pressed) {
        return;
    }
    changeScale(motionCurve(PanelTheme::current().recipe.motion, MotionFamily::press), [&] { isPressed_ = pressed; });
}

double ClotheslineSlotState::scale() const { return ClotheslineLayout::cardScale(isHovering_, isPressed_); }

std::uint32_t ClotheslineSlotState::seed() const {
    const std::optional<std::uint32_t> found = actions_ ? actions_->tiltSeed(key_) : std::nullopt;
    return found.value_or(0);
}

double ClotheslineSlotState::angle() const {
    return ClotheslineLayout::slotAngle(
        seed(), ClotheslineLayout::SlotTiltState{isLifted_, liftRotation_, hasSettled_, isSteadied_, isIntroCut_});
}

void ClotheslineSlotState::playIntroIfNeeded() {
    if (hasSettled_) {
        return;
    }
    if (reduceMotion() || !playsIntro_ || !actions_) {
        settle(false, Motion::none);
        return;
    }
    introTask_ = actions_->scheduler().schedule(ClotheslineLayout::introDelay(seed()), [this] {
        introTask_.reset();
        settle(isIntroCut_, Motion::intro);
    });
}

void ClotheslineSlotState::replayIntro() {
    if (reduceMotion()) {
        return;
    }
    introTask_.reset();
    changeAngle(Motion::none, [&] {
        hasSettled_ = false;
        isIntroCut_ = false;
    });
    playIntroIfNeeded();
}

// A card still waiting or swinging settles at once; the nudge of a cut makes the
// quicker spring take over a swing under way.
void ClotheslineSlotState::cutIntro() {
    introTask_.reset();
    if (reduceMotion()) {
        settle(isIntroCut_, Motion::none);
        return;
    }
    if (!isIntroCut_) {
        settle(true, Motion::introCut);
    }
}

void ClotheslineSlotState::settle(bool cut, Motion motion) {
    changeAngle(motion, [&] {
        hasSettled_ = true;
        isIntroCut_ = cut;
    });
}

void ClotheslineSlotState::changeAngle(Motion motion, const std::function<void()>& change) {
    std::optional<MotionCurve> curve;
    switch (motion) {
    case Motion::none: break;
    case Motion::intro: curve = introSpring; break;
    case Motion::introCut: curve = introCutSpring; break;
    case Motion::steady: curve = steadySpring; break;
    case Motion::lift: curve = motionCurve(PanelTheme::current().recipe.motion, MotionFamily::panelShort); break;
    }
    if (takeMotion(curve, motionDuration_, motionEasing_)) {
        Q_EMIT motionChanged();
    }
    change();
    Q_EMIT inputsChanged();
    Q_EMIT angleChanged();
}

void ClotheslineSlotState::changeScale(const MotionCurve& curve, const std::function<void()>& change) {
    if (takeMotion(curve, scaleDuration_, scaleEasing_)) {
        Q_EMIT scaleMotionChanged();
    }
    change();
    Q_EMIT inputsChanged();
    Q_EMIT scaleChanged();
}

} // namespace tavrilune
