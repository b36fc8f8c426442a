#include "app/panels/history/ClotheslineDragSourceView.h"

#include <cmath>
#include <optional>
#include <utility>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include "app/panels/history/HistoryDragSource.h"
#include "app/panels/history/HistoryMenuPresenter.h"
#include "app/panels/history/HistoryMenuSource.h"
#include "app/platform/QtKeyTranslator.h"
#include "core/model/ClotheslinePolicy.h"

namespace tavrilune {

namespace {

// The press memory of every surface of the program, as one pointer has one last press.
// Main thread only.
struct PressMemory {
    // The last press that may still pair with the next on the same item.
    std::optional<ClotheslineClickPolicy::Press> lastPress;
    // The last left press anywhere, for the click count the window system would report;
    // Qt tells no count beyond two.
    std::optional<ClotheslineClickPolicy::Press> lastRawPress;
    int clickCount = 0;
};

PressMemory& pressMemory() {
    static PressMemory memory;
    return memory;
}

double systemInterval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0; }

// Consecutive presses within the system's interval and distance count up; any other
// press starts again at one.
int countClick(const ClotheslineClickPolicy::Press& press) {
    PressMemory& memory = pressMemory();
    const auto& last = memory.lastRawPress;
    const double elapsed = last ? press.time - last->time : -1;
    const bool continues =
        last && elapsed >= 0 && elapsed <= systemInterval() &&
        std::hypot(press.x - last->x, press.y - last->y) <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    memory.clickCount = continues ? memory.clickCount + 1 : 1;
    memory.lastRawPress = press;
    return memory.clickCount;
}

} // namespace

ClotheslineDragSourceView::ClotheslineDragSourceView(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

void ClotheslineDragSourceView::setClickID(const QString& id) {
    if (clickID_ == id) {
        return;
    }
    clickID_ = id;
    Q_EMIT clickIDChanged();
}

void ClotheslineDragSourceView::setMenuSource(QObject* source) {
    if (menuSource_ == source) {
        return;
    }
    menuSource_ = source;
    Q_EMIT menuSourceChanged();
}

void ClotheslineDragSourceView::setMenuKey(const QString& key) {
    if (menuKey_ == key) {
        return;
    }
    menuKey_ = key;
    Q_EMIT menuKeyChanged();
}

void ClotheslineDragSourceView::setDragSource(QObject* source) {
    if (dragSource_ == source) {
        return;
    }
    dragSource_ = source;
    Q_EMIT dragSourceChanged();
}

void ClotheslineDragSourceView::setDragKey(const QString& key) {
    if (dragKey_ == key) {
        return;
    }
    dragKey_ = key;
    Q_EMIT dragKeyChanged();
}

void ClotheslineDragSourceView::setDragEnabled(bool enabled) {
    if (dragEnabled_ == enabled) {
        return;
    }
    dragEnabled_ = enabled;
    Q_EMIT dragEnabledChanged();
}

void ClotheslineDragSourceView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton) {
        showContextMenu();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const std::uint32_t modifiers = QtKeyTranslator::modifierFlags(event->modifiers()) & deviceIndependentFlags;
    updateDoubleClickState(*event, modifiers);
    pressedAt_ = event->position();
    hasExceededThreshold_ = false;
    isPressed_ = true;
    if (auto* source = dynamic_cast<HistoryDragSource*>(dragSource_.data()); source != nullptr && dragEnabled_) {
        source->dragMayStart(dragKey_);
    }
    Q_EMIT pressChange(true);
    Q_EMIT select(modifiers);
}

void ClotheslineDragSourceView::updateDoubleClickState(const QMouseEvent& event, std::uint32_t modifiers) {
    const QPointF position = event.globalPosition();
    // Server time: the X server stamps presses in milliseconds.
    ClotheslineClickPolicy::Press press{static_cast<double>(event.timestamp()) / 1000.0, position.x(), position.y(),
                                        Uuid{}};
    const int clickCount = countClick(press);
    std::optional<ClotheslineClickPolicy::Press>& lastPress = pressMemory().lastPress;
    const std::optional<Uuid> id = Uuid::fromString(clickID_.toStdString());
    if (!id || (modifiers & pairingBreakFlags) != 0) {
        isDoubleClickPress_ = false;
        lastPress.reset();
        return;
    }
    press.recordID = *id;
    isDoubleClickPress_ = ClotheslineClickPolicy::isDoubleClick(lastPress, press, clickCount, systemInterval());
    // A completed double click is forgotten, so a third quick press pairs only through
    // the click count.
    if (isDoubleClickPress_) {
        lastPress.reset();
    } else {
        lastPress = press;
    }
}

void ClotheslineDragSourceView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !isPressed_) {
        return;
    }
    isPressed_ = false;
    Q_EMIT pressChange(false);
    if (std::exchange(hasExceededThreshold_, false)) {
        return;
    }
    if (isDoubleClickPress_) {
        isDoubleClickPress_ = false;
        Q_EMIT doubleTap();
    }
}

void ClotheslineDragSourceView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Without an item to carry the press feedback stays on until the release.
    auto* source = dynamic_cast<HistoryDragSource*>(dragSource_.data());
    if (!isPressed_ || hasExceededThreshold_ || source == nullptr || !dragEnabled_) {
        return;
    }
    const QPointF moved = event->position() - pressedAt_;
    if (std::hypot(moved.x(), moved.y()) < dragThreshold) {
        return;
    }
    hasExceededThreshold_ = true;
    isDoubleClickPress_ = false;
    // A press that became a drag is no click: the next press starts counting again.
    pressMemory().lastPress.reset();
    pressMemory().lastRawPress.reset();
    startDrag(event->position());
}

void ClotheslineDragSourceView::startDrag(QPointF position) {
    Q_EMIT pressChange(false);
    // A drag runs the event loop until it ends, and the rail may drop or rebuild this
    // surface meanwhile; so it runs once this event is done with, never inside it.
    QMetaObject::invokeMethod(
        dragSource_,
        [source = dragSource_, self = QPointer<ClotheslineDragSourceView>(this), key = dragKey_, position,
         height = height()] {
            auto* drags = dynamic_cast<HistoryDragSource*>(source.data());
            if (drags == nullptr) {
                return;
            }
            drags->dragItem(key, position, height);
            if (self) {
                self->finishDrag();
            }
        },
        Qt::QueuedConnection);
}

void ClotheslineDragSourceView::finishDrag() {
    // The release ended the drag, so none comes to this surface.
    isPressed_ = false;
    hasExceededThreshold_ = false;
    Q_EMIT dragFinished();
}

// The second press came as a press already; Qt's extra double-click event adds nothing.
void ClotheslineDragSourceView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ClotheslineDragSourceView::showContextMenu() {
    auto* source = dynamic_cast<HistoryMenuSource*>(menuSource_.data());
    if (source == nullptr) {
        return;
    }
    const std::vector<HistoryMenuEntry> entries = source->contextMenuItems(menuKey_);
    if (entries.empty()) {
        return;
    }
    HistoryMenuPresenter::show(entries, HistoryMenuPresenter::Style::native);
}

} // namespace tavrilune
