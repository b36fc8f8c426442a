#pragma once

#include <optional>

#include <QObject>
#include <QVariant>

#include "core/capture/ScreenshotSelectionGeometry.h"

namespace tavrilune {

// The region a capture works on: the confirmed selection, the one being dragged out, and
// what the pointer rests on while choosing (a window, or an element inside one).
// Rectangles are desktop points (origin at the bottom left of the primary screen, y up);
// an absent one reads as undefined in QML. Main thread only.
class ScreenshotSelection final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant rect READ rectValue NOTIFY rectChanged FINAL)
    Q_PROPERTY(QVariant draft READ draftValue NOTIFY draftChanged FINAL)
    Q_PROPERTY(QVariant hoverWindow READ hoverWindowValue NOTIFY hoverWindowChanged FINAL)
    Q_PROPERTY(QVariant hoverUIElement READ hoverUIElementValue NOTIFY hoverUIElementChanged FINAL)

public:
    using Rect = std::optional<ScreenshotRect>;

    explicit ScreenshotSelection(QObject* parent = nullptr) : QObject(parent) {}

    const Rect& rect() const { return rect_; }
    const Rect& draft() const { return draft_; }
    const Rect& hoverWindow() const { return hoverWindow_; }
    const Rect& hoverUIElement() const { return hoverUIElement_; }

    // Each signals only a change.
    void setRect(Rect value);
    void setDraft(Rect value);
    void setHoverWindow(Rect value);
    void setHoverUIElement(Rect value);

    QVariant rectValue() const { return variant(rect_); }
    QVariant draftValue() const { return variant(draft_); }
    QVariant hoverWindowValue() const { return variant(hoverWindow_); }
    QVariant hoverUIElementValue() const { return variant(hoverUIElement_); }

Q_SIGNALS:
    void rectChanged();
    void draftChanged();
    void hoverWindowChanged();
    void hoverUIElementChanged();

private:
    static QVariant variant(const Rect& rect);

    Rect rect_;
    Rect draft_;
    Rect hoverWindow_;
    Rect hoverUIElement_;
};

} // namespace tavrilune
