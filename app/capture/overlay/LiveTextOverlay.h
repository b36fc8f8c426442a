#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/capture/overlay/ControllerBinding.h"
#include "core/capture/TextAnalysis.h"

class QMenu;

namespace tavrilune {

// The recognised text laid over the selection on the frozen screen: a press and drag
// selects the symbols from the press to the pointer in reading order, Ctrl+C copies them
// as they are, and a right press offers copying them trimmed and translating them. It
// keeps its selection while the controller keeps the same analysis; a new analysis
// replaces both.
class LiveTextOverlay : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The session's ScreenshotCaptureController.
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged FINAL)

public:
    explicit LiveTextOverlay(QQuickItem* parent = nullptr);
    ~LiveTextOverlay() override;

    QObject* controller() const { return controller_.get(); }
    void setController(QObject* controller);

    // The selected symbols as text, untrimmed; empty without a selection.
    QString selectedText() const;
    const std::shared_ptr<const TextAnalysis>& analysis() const { return analysis_; }

    // The context menu for the selection as it stands: copy, then translate.
    std::unique_ptr<QMenu> contextMenu();

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void controllerChanged();
    void selectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void setSelection(std::optional<std::size_t> anchor, std::optional<std::size_t> extent);
    // A point of the item in the analysed image's pixels.
    QPointF imagePoint(QPointF point) const;

    ControllerBinding controller_;
    // The recognition's result, which the analysis comes from.
    QMetaObject::Connection resultConnection_;
    std::shared_ptr<const TextAnalysis> analysis_;
    std::optional<std::size_t> anchor_;
    std::optional<std::size_t> extent_;
    QPointer<QMenu> openMenu_;
};

} // namespace tavrilune
