#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include "app/panels/framework/FloatingPanelWindow.h"
#include "app/platform/PanelWindowSystem.h"

class QVariantAnimation;

namespace tavrilune {

// The window of every floating panel. A plain panel is an ordinary window with a title
// bar that can be closed and resized. A drawer is a frameless tool window above the
// others, on every desktop and off the task bar; it takes the keyboard like any window.
// Both perform the standard edit keys themselves when their content leaves them alone.
class PanelWindow final : public QQuickWindow, public FloatingPanelWindow {
    Q_OBJECT

public:
    enum class Kind { plain, drawer };

    PanelWindow(Kind kind, const QString& title, QSize size, std::shared_ptr<PanelWindowSystem> windowSystem);
    ~PanelWindow() override;

    Kind kind() const { return kind_; }
    // The item the content lives in; it carries the content's slide and fade.
    QQuickItem* contentHost() const { return host_; }
    QQuickItem* content() const { return content_; }

    std::string panelTitle() const override;
    bool isShown() const override;
    PanelScreenFrame frame() const override;
    void setFrame(const PanelScreenFrame& frame) override;
    std::optional<PanelScreenFrame> screenVisibleFrame() const override;
    void center() override;
    void orderFrontAndActivate() override;
    void orderOut() override;
    bool isKeyWindow() const override { return isActive(); }
    PanelContentState contentState() const override { return state_; }
    void setContentState(const PanelContentState& state) override;
    void animateContent(const PanelContentState& target, double seconds, const PanelAnimationCurve& curve,
                        std::function<void()> completion) override;
    void setBackgroundStyle(PanelBackgroundStyle style) override;
    void applyTheme() override;
    void hostContent(QQuickItem* content) override;
    void setInputRegion(const std::optional<std::vector<QRectF>>& region) override;
    void setVisibleRegion(const std::optional<std::vector<QRectF>>& region) override;
    void setWheelForwarder(WheelForwarder forwarder) override { wheelForwarder_ = std::move(forwarder); }
    void setOnResignKey(std::function<void()> onResignKey) override { onResignKey_ = std::move(onResignKey); }
    void setOnClose(std::function<void()> onClose) override { onClose_ = std::move(onClose); }
    QWindow* qtWindow() override { return this; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void stopAnimation();
    void showContentState(const PanelContentState& state);
    void layoutContent();
    void applyBackground();
    // Logical rectangles as the window system's pixels, rounded outward.
    std::optional<std::vector<PanelWindowSystem::PixelRect>> devicePixels(
        const std::optional<std::vector<QRectF>>& region) const;

    class WholeFrame;

    Kind kind_;
    std::shared_ptr<PanelWindowSystem> windowSystem_;
    WholeFrame* wholeFrame_ = nullptr; // owned by the root item
    QQuickItem* host_ = nullptr;       // owned by the root item
    QPointer<QQuickItem> content_;
    PanelContentState state_;
    std::unique_ptr<QVariantAnimation> animation_;
    PanelBackgroundStyle backgroundStyle_ = PanelBackgroundStyle::clear;
    WheelForwarder wheelForwarder_;
    std::function<void()> onResignKey_;
    std::function<void()> onClose_;
};

} // namespace tavrilune
