#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include "app/platform/Scheduler.h"
#include "core/theme/ThemeMotion.h"

namespace tavrilune {

class ClotheslineSlotActions;

// What one hanging card keeps of its own: whether it has swung in (its intro, started
// after a delay its item's identity sets, on the panel's scheduler), whether its intro
// was cut short, and the tilt all its inputs give, with the motion of the latest change
// of that tilt. Made by the rail's QML for each slot; a slot reused for another item
// (a new key) starts over as that item's new card. Main thread only.
class ClotheslineSlotState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tavrilune::ClotheslineSlotActions* actions READ actions WRITE setActions NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool playsIntro READ playsIntro WRITE setPlaysIntro NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool isLifted READ isLifted WRITE setLifted NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double liftRotation READ liftRotation WRITE setLiftRotation NOTIFY inputsChanged FINAL)
    // Hovered or selected: the tilt mostly straightens.
    Q_PROPERTY(bool isSteadied READ isSteadied WRITE setSteadied NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool hasSettled READ hasSettled NOTIFY angleChanged FINAL)
    Q_PROPERTY(bool isIntroCut READ isIntroCut NOTIFY angleChanged FINAL)
    // Degrees, about the card's top centre.
    Q_PROPERTY(double angle READ angle NOTIFY angleChanged FINAL)
    // How the latest change of the angle moves: milliseconds (0: at once) and a
    // QEasingCurve type; announced before the angle.
    Q_PROPERTY(int motionDuration READ motionDuration NOTIFY motionChanged FINAL)
    Q_PROPERTY(int motionEasing READ motionEasing NOTIFY motionChanged FINAL)
    // The pointer over the card, and a press on it.
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool isPressed READ isPressed WRITE setPressed NOTIFY inputsChanged FINAL)
    // The card's scale about its top centre, and how its latest change moves (a hover
    // springs, a press follows the theme's press motion); the motion is announced before
    // the scale.
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged FINAL)
    Q_PROPERTY(int scaleDuration READ scaleDuration NOTIFY scaleMotionChanged FINAL)
    Q_PROPERTY(int scaleEasing READ scaleEasing NOTIFY scaleMotionChanged FINAL)

public:
    explicit ClotheslineSlotState(QObject* parent = nullptr);

    ClotheslineSlotActions* actions() const { return actions_; }
    void setActions(ClotheslineSlotActions* actions);
    QString key() const { return key_; }
    void setKey(const QString& key);
    bool playsIntro() const { return playsIntro_; }
    void setPlaysIntro(bool plays);
    bool isLifted() const { return isLifted_; }
    void setLifted(bool lifted);
    double liftRotation() const { return liftRotation_; }
    void setLiftRotation(double rotation);
    bool isSteadied() const { return isSteadied_; }
    void setSteadied(bool steadied);
    bool isHovering() const { return isHovering_; }
    void setHovering(bool hovering);
    bool isPressed() const { return isPressed_; }
    void setPressed(bool pressed);

    bool hasSettled() const { return hasSettled_; }
    bool isIntroCut() const { return isIntroCut_; }
    double angle() const;
    int motionDuration() const { return motionDuration_; }
    int motionEasing() const { return motionEasing_; }
    double scale() const;
    int scaleDuration() const { return scaleDuration_; }
    int scaleEasing() const { return scaleEasing_; }
    bool hasPendingIntro() const { return introTask_ != nullptr; }

    // The card came into the rail: its swing starts unless it has settled.
    Q_INVOKABLE void playIntroIfNeeded();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void angleChanged();
    void motionChanged();
    void scaleChanged();
    void scaleMotionChanged();

private:
    enum class Motion { none, intro, introCut, steady, lift };

    void replayIntro();
    void cutIntro();
    void settle(bool cut, Motion motion);
    void changeAngle(Motion motion, const std::function<void()>& change);
    void changeScale(const MotionCurve& curve, const std::function<void()>& change);
    std::uint32_t seed() const;

    QPointer<ClotheslineSlotActions> actions_;
    QString key_;
    bool playsIntro_ = false;
    bool isLifted_ = false;
    double liftRotation_ = 0;
    bool isSteadied_ = false;
    bool isComplete_ = false;
    bool hasSettled_ = true;
    bool isIntroCut_ = false;
    int motionDuration_ = 0;
    int motionEasing_ = 0;
    bool isHovering_ = false;
    bool isPressed_ = false;
    int scaleDuration_ = 0;
    int scaleEasing_ = 0;
    std::unique_ptr<ScheduledTask> introTask_;
};

} // namespace tavrilune
