#include "app/shell/delegate/StatusItem.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "app/panels/design/AppSymbols.h"
#include "app/panels/design/ThemedMenu.h"
#include "app/panels/framework/PanelDesktop.h"

namespace tavrilune {

namespace StatusItemImage {

namespace {

QIcon tintedIcon(const QIcon& brand, const QColor& tint) {
    QIcon result;
    QList<QSize> sizes = brand.availableSizes();
    if (sizes.isEmpty()) {
        sizes.append(QSize(pointSize, pointSize));
    }
    for (const QSize& size : sizes) {
        result.addPixmap(QPixmap::fromImage(AppSymbols::tinted(brand.pixmap(size).toImage(), tint)));
    }
    return result;
}

QIcon textIcon(const QColor& tint) {
    // Drawn large; the tray scales it down to its own size.
    constexpr int side = 64;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(side * 7 / 8);
    painter.setFont(font);
    painter.setPen(tint);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(fallbackText));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

bool hasCoverage(const QImage& image) {
    if (image.isNull()) {
        return false;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                return true;
            }
        }
    }
    return false;
}

Choice choose(const std::optional<QIcon>& brandImage, const QImage& symbolTemplate, const QColor& tint) {
    if (brandImage && !brandImage->isNull()) {
        return Choice{tintedIcon(*brandImage, tint), Source::brand};
    }
    if (hasCoverage(symbolTemplate)) {
        return Choice{QIcon(QPixmap::fromImage(AppSymbols::tinted(symbolTemplate, tint))), Source::symbol};
    }
    return Choice{textIcon(tint), Source::text};
}

} // namespace StatusItemImage

namespace StatusItemPlacement {

namespace {

// A number as the rectangle notation writes it: whole numbers without a fraction.
std::string number(double value) { return fmt::format("{:g}", value); }

// A floating-point value in its default description, which always shows a fraction.
std::string decimal(double value) {
    if (std::isfinite(value) && value == std::trunc(value)) {
        return fmt::format("{:.1f}", value);
    }
    return fmt::format("{}", value);
}

const char* text(bool value) { return value ? "true" : "false"; }

std::string orNil(const std::optional<std::string>& value) { return value ? *value : "nil"; }

} // namespace

std::string rectText(const PanelScreenFrame& frame) {
    return "{{" + number(frame.x) + ", " + number(frame.y) + "}, {" + number(frame.width) + ", " +
           number(frame.height) + "}}";
}

std::string line(const StatusItemPlacementFacts& facts) {
    std::string window;
    if (facts.window) {
        window = "frame=" + rectText(facts.window->frame) +
                 " occlusionVisible=" + text(facts.window->occlusionVisible) +
                 " screen=" + orNil(facts.window->screenName);
    } else {
        window = "window=nil";
    }
    std::string screens;
    for (const auto& screen : facts.screens) {
        if (!screens.empty()) {
            screens += "; ";
        }
        screens += screen.name + " frame=" + rectText(screen.frame) + " safeTop=" + decimal(screen.safeTop) +
                   " topRight=" + (screen.topRight ? rectText(*screen.topRight) : "nil");
    }
    return "statusItem placement: isVisible=" + std::string(text(facts.isVisible)) +
           " autosave=" + orNil(facts.autosaveName) + " savedVisible=" + orNil(facts.savedVisible) +
           " savedPosition=" + orNil(facts.savedPosition) + " image=" + text(facts.hasImage) + " " + window +
           " screens=[" + screens + "]";
}

} // namespace StatusItemPlacement

StatusItem::StatusItem(const QIcon& icon, const QString& toolTip, bool updatesEnabled, Actions actions)
    : actions_(std::move(actions)), menu_(ThemedMenu::create()) {
    settings_ = menu_->addAction(QStringLiteral("设置"));
    settings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    checkForUpdates_ = menu_->addAction(QStringLiteral("检查更新…"));
    checkForUpdates_->setEnabled(updatesEnabled);
    menu_->addSeparator();
    quit_ = menu_->addAction(QStringLiteral("退出"));
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The handlers are looked up when the item is chosen, so a menu that outlives an
    // action list finds nothing to call rather than something gone.
    connect(settings_, &QAction::triggered, this, [this] {
        if (actions_.onShowSettings) {
            actions_.onShowSettings();
        }
    });
    connect(checkForUpdates_, &QAction::triggered, this, [this] {
        if (actions_.onCheckForUpdates) {
            actions_.onCheckForUpdates();
        }
    });
    connect(quit_, &QAction::triggered, this, [this] {
        if (actions_.onQuit) {
            actions_.onQuit();
        }
    });

    connect(menu_.get(), &QMenu::aboutToHide, this, [this] {
        justClosedAt_ = menu_->pos();
        QMetaObject::invokeMethod(
            this, [this] { justClosedAt_.reset(); }, Qt::QueuedConnection);
    });
    QCoreApplication::instance()->installEventFilter(this);

    trayIcon_ = std::make_unique<QSystemTrayIcon>(icon);
    trayIcon_->setToolTip(toolTip);
    // The tray shows the menu on a right click by itself; a left click comes here.
    trayIcon_->setContextMenu(menu_.get());
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this, &StatusItem::activated);
    trayIcon_->show();
}

StatusItem::~StatusItem() {
    // The tray icon refers to the menu; it goes first.
    trayIcon_.reset();
}

void StatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    // A right click opens the menu by itself. A tray embedded in the X11 way reports the
    // second press of a quick pair as a double click instead of a click; it still
    // toggles, so that two clicks always open and close the dropdown.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) {
        return;
    }
    if (actions_.onClick) {
        actions_.onClick();
    }
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    // The application closes every open menu as it stops being active, and only then
    // tells its objects. A window of ours that has just given up the keyboard (the
    // dropdown, closed by the click before the right click) leaves it active a moment
    // longer, so the menu that click opened would vanish by itself: it opens again where
    // it was.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationDeactivate) {
        if (const auto where = std::exchange(justClosedAt_, std::nullopt)) {
            QMetaObject::invokeMethod(
                this, [this, where = *where] { menu_->popup(where); }, Qt::QueuedConnection);
        }
    }
    return false;
}

StatusItemPlacementFacts StatusItem::placementFacts(const std::optional<std::string>& savedVisible,
                                                    const std::optional<std::string>& savedPosition) const {
    StatusItemPlacementFacts facts;
    facts.isVisible = trayIcon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    facts.savedVisible = savedVisible;
    facts.savedPosition = savedPosition;
    facts.hasImage = !trayIcon_->icon().isNull();
    const QRect geometry = trayIcon_->geometry();
    if (geometry.isValid() && !geometry.isEmpty()) {
        const QScreen* screen = QGuiApplication::screenAt(geometry.center());
        facts.window = StatusItemPlacementFacts::ItemWindow{
            QtDesktopSpace::frame(geometry), facts.isVisible,
            screen != nullptr ? std::optional(screen->name().toStdString()) : std::nullopt};
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        facts.screens.push_back(StatusItemPlacementFacts::Screen{
            screen->name().toStdString(), QtDesktopSpace::frame(screen->geometry()), 0, std::nullopt});
    }
    return facts;
}

} // namespace tavrilune
