#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/HistoryPanelContent.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/history/HistoryPanelTestSupport.h"

namespace tavrilune::testing {

// A record of each kind the rail shows without pictures, newest first.
inline std::vector<ClipboardRecord> mixedRecords() {
    const auto make = [](std::uint64_t n, ClipboardKind kind, std::string text, std::optional<std::string> url = {}) {
        return ClipboardRecord::fixture(uuid(n), kind, text, text, url, std::nullopt, "文本编辑器",
                                        "org.example.Editor", std::nullopt, at(-static_cast<double>(n) * 300));
    };
    return {make(1, ClipboardKind::text, "周五下午三点在二号会议室开会，记得带上季度报告"),
            make(2, ClipboardKind::link, "https://example.com/docs/release-notes", "https://example.com/docs/release-notes"),
            make(3, ClipboardKind::text, "#3478F6"),
            make(4, ClipboardKind::text, "git commit -m \"Show the card panel\""),
            make(5, ClipboardKind::text, "收货地址：上海市浦东新区世纪大道 100 号"),
            make(6, ClipboardKind::text, "SELECT id, preview FROM clipboard_records ORDER BY created_at DESC"),
            make(7, ClipboardKind::link, "https://example.org/", "https://example.org/"),
            make(8, ClipboardKind::text, "第八条记录")};
}

// The card panel's whole view in an offscreen window, built as the program builds it,
// over a real store. Animations end at once unless a test turns motion back on.
class HistoryPanelViewFixture : public HistoryPanelFixture {
protected:
    HistoryPanelViewFixture() {
        test::parkPointer();
        setReduceMotion(true);
    }
    ~HistoryPanelViewFixture() override {
        root.reset();
        setReduceMotion(false);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    void setReduceMotion(bool reduce) {
        desktop.reduceMotionValue = reduce;
        PanelThemeController::shared().readAccessibility(desktop);
    }

    // The store holds `records`; the panel appears in a window of `size`.
    void showPanel(const std::vector<ClipboardRecord>& records, QSize size = {1920, 245}) {
        useSQLiteBackend(records);
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
        root.reset(HistoryPanelContent::make(engine, dependencies(), callbacks()));
        ASSERT_TRUE(root) << "the panel did not load";
        controller = root->property("panel").value<HistoryPanelController*>();
        window.resize(size);
        window.setColor(Qt::transparent);
        root->setParentItem(window.contentItem());
        root->setSize(size);
        root->setProperty("isPanelVisible", true);
        window.show();
        settle();
        QCoreApplication::processEvents();
    }

    HistoryPanelViewModel& shownModel() { return *controller->model(); }
    QQuickItem* item(const char* objectName) { return test::item(*root, objectName); }
    QImage grab() {
        settle();
        QCoreApplication::processEvents();
        return window.grabWindow();
    }
    void clickOn(const char* objectName) {
        QQuickItem* target = item(objectName);
        ASSERT_TRUE(target);
        test::click(window, test::rectOf(*target).center());
        settle();
    }

    FakeSystemAccessibility desktop;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    HistoryPanelController* controller = nullptr;
};

} // namespace tavrilune::testing
