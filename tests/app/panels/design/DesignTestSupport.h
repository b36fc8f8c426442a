#pragma once

#include <functional>
#include <ostream>

#include <QByteArray>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

class QQuickWindow;
class QQuickItem;

// Renders QML scenes offscreen with the software backend and reads their pixels.
namespace tavrilune::test {

using Interaction = std::function<void(QQuickWindow&, QQuickItem&)>;

// The scene's root item is placed in a window of `size` and grabbed after `interact`
// ran. A scene that fails to load fails the running test and gives a null image.
QImage render(const QByteArray& qml, QSize size, const Interaction& interact = {});

// Where the item named `objectName` below `root` lies in the window; empty when none.
QRectF sceneRect(QQuickItem& root, const char* objectName);

// Mouse input as the window system would deliver it.
void sendMouse(QQuickWindow& window, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons);
void pressMouse(QQuickWindow& window, QPointF position);
void moveMouse(QQuickWindow& window, QPointF position);

// Keeps a render for people to look at: <build>/test-renders/<name>.png.
void keepRender(const QImage& image, const QString& name);

// `top` composited over an opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom);
// Whether every channel differs by at most `tolerance` (of 255).
bool near(const QColor& actual, const QColor& expected, int tolerance = 3);
// The sum of the channel differences, 0 … 765.
int distance(const QColor& a, const QColor& b);
// Whether `actual` is nearer to `a` than to `b`.
bool nearerTo(const QColor& actual, const QColor& a, const QColor& b);

} // namespace tavrilune::test

// Readable colours in failure messages.
void PrintTo(const QColor& color, std::ostream* stream);
