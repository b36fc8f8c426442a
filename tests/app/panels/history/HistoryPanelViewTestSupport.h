#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/history/HistoryPanelContent.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/history/HistoryPanelTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {

// A colour of the theme in force.
inline QColor palette(ThemeColor ThemePalette::*member) {
    return PanelDesign::toQColor(PanelTheme::current().palette.*member);
}

// A record of each kind the rail shows without pictures, newest first.
inline std::vector<ClipboardRecord> mixedRecords() {
    const auto make = [](std::uint64_t n, ClipboardKind kind, std::string text, std::optional<std::string> url = {}) {
        return testing::recordFixture(uuid(n), kind, text, text, url, std::nullopt, "文本编辑器", "org.example.Editor",
                                      std::nullopt, at(-static_cast<double>(n) * 300));
    };
    return {make(1, ClipboardKind::text, "周五下午三点在二号会议室开会，记得带上季度报告"),
            make(2, ClipboardKind::link, "https://example.com/docs/release-notes",
                 "https://example.com/docs/release-notes"),
            make(3, ClipboardKind::text, "#3478F6"),
            make(4, ClipboardKind::text, "git commit -m \"Show the card panel\""),
            make(5, ClipboardKind::text, "收货地址：上海市浦东新区世纪大道 100 号"),
            make(6, ClipboardKind::text, "SELECT id, preview FROM clipboard_records ORDER BY created_at DESC"),
            make(7, ClipboardKind::link, "https://example.org/", "https://example.org/"),
            make(8, ClipboardKind::text, "第八条记录")};
}

// A history panel's whole view in an offscreen window, built as the program builds it,
// over the store of `Fixture`. Animations end at once unless a test turns motion back on.
template <class Fixture>
class OffscreenPanelView : public Fixture {
protected:
    OffscreenPanelView() {
        ClotheslineHitRegions::registerQmlTypes();
        test::parkPointer();
        setReduceMotion(true);
    }
    ~OffscreenPanelView() override {
        root.reset();
        setReduceMotion(false);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    void setReduceMotion(bool reduce) {
        desktop.reduceMotionValue = reduce;
        PanelThemeController::shared().readAccessibility(desktop);
    }

    // The store holds `records`; the view `make` builds appears in a window of `size`
    // over `background`. Gives the view's controller, null when it did not load.
    template <class Controller, class Make>
    Controller* host(const std::vector<ClipboardRecord>& records, Make make, QSize size, QColor background) {
        this->showFirstPage(records);
        root.reset(make());
        EXPECT_TRUE(root) << "the panel did not load";
        if (!root) {
            return nullptr;
        }
        window.resize(size);
        window.setColor(background);
        root->setParentItem(window.contentItem());
        root->setSize(size);
        root->setProperty("isPanelVisible", true);
        window.show();
        this->settle();
        QCoreApplication::processEvents();
        return root->property("panel").template value<Controller*>();
    }

    QQuickItem* item(const char* objectName) { return test::item(*root, objectName); }
    QImage grab() {
        this->settle();
        QCoreApplication::processEvents();
        return window.grabWindow();
    }
    void clickOn(const char* objectName) {
        QQuickItem* target = item(objectName);
        ASSERT_TRUE(target);
        test::click(window, test::rectOf(*target).center());
        this->settle();
    }

    FakeSystemAccessibility desktop;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

// The card panel's view.
class HistoryPanelViewFixture : public OffscreenPanelView<HistoryPanelFixture> {
protected:
    void showPanel(const std::vector<ClipboardRecord>& records, QSize size = {1920, 245}) {
        controller = host<HistoryPanelController>(
            records, [this] { return HistoryPanelContent::make(engine, dependencies(), callbacks()); }, size,
            Qt::transparent);
        ASSERT_TRUE(controller);
    }

    HistoryPanelViewModel& shownModel() { return *controller->model(); }

    HistoryPanelController* controller = nullptr;
};

} // namespace tavrilune::testing
