#pragma once

#include <QObject>
#include <QPointer>
#include <QRasterWindow>
#include <QRect>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QScreen;

namespace tavrilune {

namespace ToolTipPlacement {

// Gap between a control and its tip, and the least room kept to the screen's edges.
inline constexpr int kGap = 4;
inline constexpr int kScreenMargin = 4;

// Where a tip of `size` goes for `control` on a screen whose free area is `screen`
// (global coordinates): centred below the control, above it when there is no room
// below, moved sideways to stay on the screen. It never covers the control unless the
// screen has room on neither side.
QRect frame(const QRect& control, const QSize& size, const QRect& screen);

} // namespace ToolTipPlacement

class AppToolTipAttached;

// The program's one tooltip: a top-level window of its own, so that no window it explains
// clips it (a small recording HUD included), drawn in the theme's colours. One control
// owns it at a time.
class ToolTipWindow final : public QRasterWindow {
    Q_OBJECT

public:
    static ToolTipWindow& shared();
    // The shared window if it has been made and not yet gone with the application.
    static ToolTipWindow* existing();

    // Shows `text` whole for a control at `control` (global), on `screen`.
    void showFor(AppToolTipAttached& owner, const QString& text, const QRect& control, QScreen* screen);
    // Hides the tip if `owner` still holds it.
    void hideFor(const AppToolTipAttached& owner);

    const AppToolTipAttached* owner() const { return owner_.data(); }
    const QString& text() const { return text_; }
    // The control the tip explains, in global coordinates.
    QRect control() const { return control_; }
    // The tip as it is drawn, at its own size.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolTipWindow();
    void paintOn(QPainter& painter) const;

    QPointer<AppToolTipAttached> owner_;
    QString text_;
    QRect control_;
};

// What `AppToolTip.text`, `AppToolTip.visible` and `AppToolTip.delay` set on a control.
// `visible` is the control's wish (usually its hover); the tip shows after `delay` ms
// and goes when the wish ends, when the control is pressed and when its window hides.
// After a press or a hidden window it waits for the pointer to leave and come back.
class AppToolTipAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged FINAL)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged FINAL)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged FINAL)

public:
    explicit AppToolTipAttached(QObject* owner);
    ~AppToolTipAttached() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    int delay() const { return delay_; }
    void setDelay(int delay);
    bool isShown() const { return shown_; }

Q_SIGNALS:
    void textChanged();
    void visibleChanged();
    void delayChanged();
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ToolTipWindow;

    void schedule();
    void showNow();
    void hideNow();
    void dismiss();
    void watchWindow();
    void setShown(bool shown);

    QPointer<QQuickItem> item_;
    QPointer<QWindow> window_;
    QMetaObject::Connection windowVisibility_;
    QString text_;
    QTimer timer_;
    int delay_ = 0;
    bool visible_ = false;
    bool dismissed_ = false;
    bool shown_ = false;
};

class AppToolTip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppToolTip is only attached to a control.")
    QML_ATTACHED(tavrilune::AppToolTipAttached)

public:
    static AppToolTipAttached* qmlAttachedProperties(QObject* object) { return new AppToolTipAttached(object); }
};

} // namespace tavrilune
