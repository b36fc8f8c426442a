#include "app/capture/overlay/QtCursorControl.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace tavrilune {

namespace {

// A crosshair with an open centre, stroked white under black so it shows on any pixel.
const QCursor& eyedropperCursor() {
    static const QCursor cursor = [] {
        QPixmap pixmap(17, 17);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QLineF segments[] = {{1, 8, 5.5, 8}, {10.5, 8, 16, 8}, {8, 1, 8, 5.5}, {8, 10.5, 8, 16}};
        QColor white(Qt::white);
        white.setAlphaF(0.95F);
        for (const auto& [color, width] : {std::pair{white, 3.0}, std::pair{QColor(Qt::black), 1.0}}) {
            painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap));
            for (const QLineF& segment : segments) {
                painter.drawLine(segment);
            }
        }
        painter.end();
        return QCursor(pixmap, 8, 8);
    }();
    return cursor;
}

} // namespace

QCursor QtCursorControl::cursor(CaptureCursor cursor) {
    switch (cursor) {
    case CaptureCursor::arrow: return Qt::ArrowCursor;
    case CaptureCursor::crosshair: return Qt::CrossCursor;
    case CaptureCursor::eyedropper: return eyedropperCursor();
    case CaptureCursor::resizeLeftRight: return Qt::SizeHorCursor;
    case CaptureCursor::resizeUpDown: return Qt::SizeVerCursor;
    case CaptureCursor::resizeNorthwestSoutheast: return Qt::SizeFDiagCursor;
    case CaptureCursor::resizeNortheastSouthwest: return Qt::SizeBDiagCursor;
    case CaptureCursor::openHand: return Qt::OpenHandCursor;
    case CaptureCursor::closedHand: return Qt::ClosedHandCursor;
    }
    return Qt::ArrowCursor;
}

void QtCursorControl::set(CaptureCursor cursor) {
    if (cursor == CaptureCursor::arrow) {
        if (overriding_) {
            QGuiApplication::restoreOverrideCursor();
            overriding_ = false;
        }
        return;
    }
    if (overriding_) {
        QGuiApplication::changeOverrideCursor(QtCursorControl::cursor(cursor));
    } else {
        QGuiApplication::setOverrideCursor(QtCursorControl::cursor(cursor));
        overriding_ = true;
    }
}

} // namespace tavrilune
