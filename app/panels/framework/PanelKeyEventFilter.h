#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include "app/panels/framework/PanelEventRouting.h"

namespace tavrilune {

// Hands the key presses of a panel's window to the panel's handler before the window's
// content sees them, under the routing rules: only while the window is shown, holds
// the keyboard and is not behind a modal window or its own sheet. A key the handler
// uses up goes no further. Lives as long as the window (it is the window's child).
class PanelKeyEventFilter final : public QObject {
    Q_OBJECT

public:
    using Handler = PanelKeyMonitor<QWindow>::Handler;

    explicit PanelKeyEventFilter(QWindow& window, Handler onKeyDown = {});

    void setOnKeyDown(Handler onKeyDown) { monitor_.setOnKeyDown(std::move(onKeyDown)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
    PanelKeyMonitor<QWindow> monitor_;
};

} // namespace tavrilune
