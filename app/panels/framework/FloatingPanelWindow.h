#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "app/panels/framework/HorizontalWheelScrolling.h"
#include "core/model/PanelPlacement.h"

class QQuickItem;
class QWindow;

namespace tavrilune {

// Where the content stands inside its window: `offset` 0 in place, 1 moved by its own
// size beyond `edge` (out of sight, since the window clips it); `opacity` 0 to 1.
// Drawers animate this, never the window, which stays at its final frame.
struct PanelContentState {
    PanelEdge edge = PanelEdge::bottom;
    double offset = 0;
    double opacity = 1;

    static PanelContentState resting(PanelEdge edge) { return PanelContentState{edge, 0, 1}; }

    friend bool operator==(const PanelContentState&, const PanelContentState&) = default;
};

// A cubic Bézier timing curve from (0, 0) to (1, 1) through two control points.
struct PanelAnimationCurve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    // Starts fast and settles softly: every drawer slide and fade.
    static constexpr PanelAnimationCurve settle() { return {0.32, 0.72, 0, 1}; }
    // Starts slowly and leaves at full speed.
    static constexpr PanelAnimationCurve easeIn() { return {0.42, 0, 1, 1}; }

    friend bool operator==(const PanelAnimationCurve&, const PanelAnimationCurve&) = default;
};

enum class PanelBackgroundStyle {
    // Clear: the content draws its own chrome.
    clear,
    // The theme's opaque window colour.
    settings,
};

// The window of a floating panel as its controller drives it. Frames are in the
// desktop space. Main thread only.
class FloatingPanelWindow {
public:
    virtual ~FloatingPanelWindow() = default;

    virtual std::string panelTitle() const = 0;
    // On screen (mapped), also while a hide animation runs.
    virtual bool isShown() const = 0;
    virtual PanelScreenFrame frame() const = 0;
    virtual void setFrame(const PanelScreenFrame& frame) = 0;
    // The visible frame of the screen the window is on, else of the main screen.
    virtual std::optional<PanelScreenFrame> screenVisibleFrame() const = 0;
    virtual void center() = 0;

    // Shows the window above the others and asks for the keyboard for it.
    virtual void orderFrontAndActivate() = 0;
    // The window holds the keyboard.
    virtual bool isKeyWindow() const = 0;
    virtual void orderOut() = 0;

    virtual PanelContentState contentState() const = 0;
    // Stops a running content animation without its completion.
    virtual void setContentState(const PanelContentState& state) = 0;
    // Animates the content from where it stands to `target` over `seconds` along
    // `curve`, then calls `completion`. A newer animation or state replaces a running
    // one, whose completion is then never called.
    virtual void animateContent(const PanelContentState& target, double seconds, const PanelAnimationCurve& curve,
                                std::function<void()> completion) = 0;

    virtual void setBackgroundStyle(PanelBackgroundStyle style) = 0;
    // Redraws the window in the theme in force.
    virtual void applyTheme() = 0;

    // Hosts `content` (the window owns it from now on), replacing and releasing the
    // earlier content. The content fills the window.
    virtual void hostContent(QQuickItem* content) = 0;

    // Where the window takes pointer input, in its own coordinates (logical pixels, y
    // down); see PanelWindowSystem::setInputRegion.
    virtual void setInputRegion(const std::optional<std::vector<QRectF>>& region) = 0;
    // What of the window shows on screen, in the same coordinates; see
    // PanelWindowSystem::setVisibleRegion.
    virtual void setVisibleRegion(const std::optional<std::vector<QRectF>>& region) = 0;

    // Asked for every wheel event of the window (position in the window's coordinates)
    // before the content sees it; true swallows the event.
    using WheelForwarder = std::function<bool(QPointF position, const HorizontalWheelScrolling::Delta& delta)>;
    virtual void setWheelForwarder(WheelForwarder forwarder) = 0;

    // Told, on the main thread after the fact, that the window lost the keyboard.
    virtual void setOnResignKey(std::function<void()> onResignKey) = 0;
    // Told, on the main thread after the fact, that the user closed the window.
    virtual void setOnClose(std::function<void()> onClose) = 0;

    // The toolkit window, for the few callers that need it; nothing for a double.
    virtual QWindow* qtWindow() = 0;
};

} // namespace tavrilune
