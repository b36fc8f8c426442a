#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>

#include "core/model/PanelPlacement.h"

class QAction;
class QImage;
class QMenu;

namespace tavrilune {

// The picture the status item shows, best first: the brand image tinted for the tray,
// the clipboard symbol, else the character "剪" drawn into an icon.
namespace StatusItemImage {

enum class Source { brand, symbol, text };

struct Choice {
    QIcon icon;
    Source source = Source::text;
};

inline constexpr const char* fallbackText = "剪";
// The tray asks for small icons; the brand image is drawn 18 points square.
inline constexpr int pointSize = 18;

// `symbolTemplate` is the symbol's template image, which may be blank when the icon set
// lacks it.
Choice choose(const std::optional<QIcon>& brandImage, const QImage& symbolTemplate, const QColor& tint);
// Whether a template image draws anything at all.
bool hasCoverage(const QImage& image);

} // namespace StatusItemImage

// What the placement log line reports, in Linux terms: a tray item has no autosave
// name, and its frame is known only when the tray tells it.
struct StatusItemPlacementFacts {
    struct ItemWindow {
        PanelScreenFrame frame;
        bool occlusionVisible = false;
        std::optional<std::string> screenName;
    };
    struct Screen {
        std::string name;
        PanelScreenFrame frame;
        double safeTop = 0;
        std::optional<PanelScreenFrame> topRight;
    };

    bool isVisible = false;
    std::optional<std::string> autosaveName;
    std::optional<std::string> savedVisible;
    std::optional<std::string> savedPosition;
    bool hasImage = false;
    std::optional<ItemWindow> window;
    std::vector<Screen> screens;
};

namespace StatusItemPlacement {
// "statusItem placement: isVisible=… autosave=… savedVisible=… savedPosition=… image=… …
// screens=[…]"; rectangles as "{{x, y}, {w, h}}".
std::string line(const StatusItemPlacementFacts& facts);
std::string rectText(const PanelScreenFrame& frame);
} // namespace StatusItemPlacement

// The program's item in the desktop's system tray with its right-click menu ("设置",
// "检查更新…", "退出"). A left click goes to `onClick`; the menu never opens on it. Main
// thread; needs the QApplication.
class StatusItem final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onClick;
        std::function<void()> onShowSettings;
        std::function<void()> onCheckForUpdates;
        std::function<void()> onQuit;
    };

    StatusItem(const QIcon& icon, const QString& toolTip, bool updatesEnabled, Actions actions);
    ~StatusItem() override;

    QSystemTrayIcon& trayIcon() { return *trayIcon_; }
    QMenu& menu() { return *menu_; }
    QAction& settingsAction() { return *settings_; }
    QAction& checkForUpdatesAction() { return *checkForUpdates_; }
    QAction& quitAction() { return *quit_; }

    // What the tray tells of the item now, for the placement line.
    StatusItemPlacementFacts placementFacts(const std::optional<std::string>& savedVisible,
                                            const std::optional<std::string>& savedPosition) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    Actions actions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    QAction* settings_ = nullptr;        // owned by the menu
    QAction* checkForUpdates_ = nullptr; // owned by the menu
    QAction* quit_ = nullptr;            // owned by the menu
    // Where the menu was when it last closed, until the events of that moment are done.
    std::optional<QPoint> justClosedAt_;
};

} // namespace tavrilune
