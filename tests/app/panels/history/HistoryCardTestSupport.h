#pragma once

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "app/imaging/FileThumbnailCache.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/HistoryCardValues.h"
#include "app/panels/history/HistoryModule.h"
#include "app/platform/fake/FakeApplicationIcons.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/panels/design/DesignTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {

inline Uuid cardUuid(int n) {
    Uuid id;
    id.bytes[14] = 0xCA;
    id.bytes[15] = static_cast<std::uint8_t>(n);
    return id;
}

// A picture of four coloured quarters, and a blocky code-like pattern.
inline QImage quartersPicture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 60, 50));
    painter.fillRect(w, 0, size.width() - w, h, QColor(40, 160, 90));
    painter.fillRect(0, h, w, size.height() - h, QColor(40, 90, 200));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(240, 200, 40));
    return image;
}

inline QImage codePicture() {
    QImage image(21, 21, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const bool finder = (x < 7 && y < 7) || (x > 13 && y < 7) || (x < 7 && y > 13);
            const bool on = finder ? (x % 6 == 0 || y % 6 == 0 || (x % 7 > 1 && x % 7 < 5 && y % 7 > 1 && y % 7 < 5))
                                   : ((x * 7 + y * 13) % 5 < 2);
            if (on) {
                image.setPixelColor(x, y, Qt::black);
            }
        }
    }
    return image;
}

// The history card views on offscreen windows, with the preview and thumbnail caches
// answering through a manual executor, files in a temporary folder, and the cards' clock
// pinned to 2024-03-05 17:00 in Shanghai.
class HistoryCardFixture : public ::testing::Test {
protected:
    static constexpr const char* picturePath = "/pictures/harbour.png";
    static constexpr const char* codePath = "/qr/code.png";

    HistoryCardFixture() {
        QQmlEngine engine;
        HistoryModule::install(engine);
        ImagePreviewCache::installShared(previews);
        FileThumbnailCache::installShared(thumbnails);
        icons->add("application-pdf", QColor(200, 40, 40));
        icons->add("image-png", QColor(40, 120, 200));
        pdf = write("季度报告.pdf", 24 * 1024);
        png = write("截图.png", 3 * 1024);
    }
    ~HistoryCardFixture() override {
        ImagePreviewCache::installShared(nullptr);
        FileThumbnailCache::installShared(nullptr);
        useTheme(AppTheme::ink);
    }

    void useTheme(AppTheme theme) {
        // Animations end at once, so a grab right after a change shows its end state.
        desktop.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(desktop);
        PanelThemeController::shared().applyTheme(theme, ThemeSurfaceSolidityMap{});
    }

    std::string write(const std::string& name, std::size_t bytes) {
        const auto path = folder.path() / name;
        std::ofstream(path) << std::string(bytes, 'x');
        return path.string();
    }

    QVariantMap card(const HistoryPanelItem& item) const { return values.card(item, clock->now()); }

    ClipboardRecord record(int n, ClipboardKind kind, std::string preview, std::optional<std::string> text = {},
                           std::optional<std::string> url = {}, std::optional<std::string> image = {}) const {
        return testing::recordFixture(cardUuid(n), kind, preview, text ? text : std::optional(preview), url, image,
                                      "文本编辑器", "org.example.Editor", std::nullopt,
                                      clock->now().addingSeconds(-n * 420.0));
    }

    static QColor palette(ThemeColor ThemePalette::*member, double opacity = 1) {
        return PanelDesign::toQColor((PanelTheme::current().palette.*member).opacity(opacity));
    }

    // Sets the properties of each named item, then lets every load and decode finish
    // (unless decodes are held).
    void show(QQuickItem& root, const std::vector<std::pair<const char*, QVariantMap>>& items) {
        for (const auto& [name, properties] : items) {
            auto* item = root.findChild<QQuickItem*>(QString::fromLatin1(name));
            if (item == nullptr) {
                ADD_FAILURE() << "no item " << name;
                continue;
            }
            for (auto it = properties.begin(); it != properties.end(); ++it) {
                item->setProperty(it.key().toUtf8().constData(), it.value());
            }
        }
        settle();
    }

    void settle() {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            if (!holdDecodes) {
                while (!heldDecodes.empty()) {
                    auto job = std::move(heldDecodes.front());
                    heldDecodes.pop_front();
                    job();
                }
            }
            executor->drain();
        }
    }

    static QQuickItem* child(QQuickItem& root, const char* objectName) {
        return root.findChild<QQuickItem*>(QString::fromLatin1(objectName));
    }

    // Every item of that name in the visual tree, in tree order; repeated items are not
    // the QObject children of their view.
    static QList<QQuickItem*> items(QQuickItem& root, const char* objectName) {
        QList<QQuickItem*> found;
        for (QQuickItem* item : root.childItems()) {
            if (item->objectName() == QLatin1String(objectName)) {
                found.append(item);
            }
            found.append(items(*item, objectName));
        }
        return found;
    }

    FakeSystemAccessibility desktop;
    TemporaryFolder folder;
    std::string pdf;
    std::string png;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Date::fromSecondsSince1970(1709629200));
    HistoryCardValues values{clock, Calendar("Asia/Shanghai")};
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    bool holdDecodes = false;
    std::deque<std::function<void()>> heldDecodes;
    std::shared_ptr<ImagePreviewCache> previews = std::make_shared<ImagePreviewCache>(
        executor,
        [](const QString& path, int maxPixelSize) {
            if (path == picturePath) {
                return ImagePreviewCache::downsample(quartersPicture({640, 400}), maxPixelSize);
            }
            if (path == codePath) {
                return codePicture();
            }
            return QImage();
        },
        [this](std::function<void()> job) { heldDecodes.push_back(std::move(job)); });
    std::shared_ptr<FakeApplicationIcons> icons = std::make_shared<FakeApplicationIcons>();
    std::shared_ptr<FileThumbnailCache> thumbnails =
        std::make_shared<FileThumbnailCache>(icons, executor, [](std::function<void()> job) { job(); });
};

// A scene on the theme's base colour: `body` is QML placed inside the root.
inline QByteArray cardScene(int width, int height, const QByteArray& body) {
    return QByteArray("import QtQuick\nimport Tavrilune.Design\nimport Tavrilune.History\n\nRectangle {\n    width: ") +
           QByteArray::number(width) + "; height: " + QByteArray::number(height) + "\n    color: Theme.bgBase\n" +
           body + "\n}\n";
}

} // namespace tavrilune::testing
