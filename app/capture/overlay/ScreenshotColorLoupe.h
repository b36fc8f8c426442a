#pragma once

#include <vector>

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "app/capture/overlay/ControllerBinding.h"
#include "core/capture/PickedColor.h"

namespace tavrilune {

// The colour picker's loupe: the 9 × 9 pixels around the pointer as 7-point cells, the
// middle one outlined white under black so it shows on any colour, in a rounded square
// with a light border. Without exactly 81 samples it stays empty inside its border.
class ScreenshotColorLoupe : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The session's ScreenshotCaptureController.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged FINAL)

public:
    static constexpr int cells = 9;
    static constexpr double cellSide = 7;

    explicit ScreenshotColorLoupe(QQuickItem* parent = nullptr);

    QObject* controller() const { return controller_.get(); }
    void setController(QObject* controller);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void controllerChanged();

private:
    void refresh();

    ControllerBinding controller_;
    std::vector<PickedColor> samples_;
};

} // namespace tavrilune
