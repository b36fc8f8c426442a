#include "app/panels/framework/PanelDesktop.h"

#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QRectF>
#include <QScreen>
#include <QWindow>

#include "app/platform/QtScreens.h"

namespace tavrilune {

namespace {

PanelPoint pointOf(Point point) { return PanelPoint{point.x, point.y}; }

} // namespace

namespace QtDesktopSpace {

PanelScreenFrame frame(const QRect& windowSystemRect) {
    return QtScreens::frameOf(QtScreens::geometry().toDesktop(QtScreens::rectOf(windowSystemRect)));
}

QRect windowSystemRect(const PanelScreenFrame& frame) {
    const Rect rect = QtScreens::geometry().toWindowSystem(Rect(frame.x, frame.y, frame.width, frame.height));
    return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height).toRect();
}

} // namespace QtDesktopSpace

std::vector<PanelScreen> QtPanelDesktop::screens() const {
    const ScreenGeometry geometry = QtScreens::geometry();
    std::vector<PanelScreen> result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.push_back(QtScreens::panelScreen(*screen, geometry));
    }
    return result;
}

std::optional<PanelScreen> QtPanelDesktop::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return std::nullopt;
    }
    return QtScreens::panelScreen(*primary, QtScreens::geometry());
}

PanelPoint QtPanelDesktop::pointerLocation() const {
    const QPoint position = QCursor::pos();
    return pointOf(QtScreens::geometry().pointerToDesktop(Point{double(position.x()), double(position.y())}));
}

PanelPoint QtPanelDesktop::pointerLocation(PanelWindowSystem::PixelPoint devicePixel) const {
    // Qt scales every screen of an X display alike, so one ratio turns device pixels
    // into logical ones.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double ratio = primary != nullptr ? primary->devicePixelRatio() : 1.0;
    const Point logical{std::floor(devicePixel.x / ratio), std::floor(devicePixel.y / ratio)};
    return pointOf(QtScreens::geometry().pointerToDesktop(logical));
}

bool QtPanelDesktop::hasModalWindow() const { return QGuiApplication::modalWindow() != nullptr; }

bool QtPanelDesktop::isApplicationActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QWindow* QtPanelDesktop::keyWindow() const { return QGuiApplication::focusWindow(); }

std::string QtPanelDesktop::keyWindowDescription() const {
    const QWindow* window = keyWindow();
    if (window == nullptr) {
        return "none";
    }
    const QString className = QString::fromLatin1(window->metaObject()->className());
    const QString unqualified = className.mid(className.lastIndexOf(QLatin1Char(':')) + 1);
    return (unqualified + QLatin1Char('(') + window->title() + QLatin1Char(')')).toStdString();
}

} // namespace tavrilune
