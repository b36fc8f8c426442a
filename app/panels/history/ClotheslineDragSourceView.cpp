#include "app/panels/history/ClotheslineDragSourceView.h"

#include <cmath>
#include <optional>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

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
    isPressed_ = true;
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
    if (isDoubleClickPress_) {
        isDoubleClickPress_ = false;
        Q_EMIT doubleTap();
    }
}

// Without a record to carry, moving with the button down does nothing.
void ClotheslineDragSourceView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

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
