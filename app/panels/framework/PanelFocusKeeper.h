#pragma once

#include <vector>

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace tavrilune {

// Keeps the typing of one panel window in a text field. It remembers the fields that
// held the keyboard, newest last, and hands the keyboard back to the newest one still
// shown and enabled when the window's focus lands nowhere a user can type: on no item or
// on a focus scope left behind (a form, a dialog or a tab's page that held it went away),
// or on a button, tab, chip or switch by any way but Tab (a click, a menu or popup of
// the control closing). Controls reached with Tab keep it, as do the popups of the scene
// and items that take keys themselves (a shortcut recorder). Nothing is done while the
// window does not have the keyboard: it gets its field back when it does. Main thread
// only.
class PanelFocusKeeper final : public QObject {
    Q_OBJECT

public:
    explicit PanelFocusKeeper(QQuickWindow& window);

    // The field the keyboard goes back to now; null when no field is fit to take it.
    QQuickItem* home() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void focusMoved();

private:
    void judge();
    bool leavesTypingNowhere(const QQuickItem* focus) const;
    // The popup a control holding the keyboard has open (a combo box's list): the control
    // keeps the keyboard until it closes, since taking it would close the list.
    QObject* openPopupOf(const QQuickItem* control) const;
    void waitForClose(QObject* popup);
    void remember(QQuickItem* field);

    QQuickWindow& window_;
    // Fields that held the keyboard, oldest first.
    std::vector<QPointer<QQuickItem>> fields_;
    QPointer<QObject> awaitedPopup_;
    bool lastKeyWasTab_ = false;
    bool isJudgementPending_ = false;
};

} // namespace tavrilune
