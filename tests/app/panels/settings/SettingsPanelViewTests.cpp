#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include "app/panels/design/MenuChipMenus.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/settings/SettingsPanelContent.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/design/ControlTestSupport.h"
#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

using test::item;
using test::rectOf;

using Interaction = std::function<void(SettingsPanelModel&, QQuickWindow&, QQuickItem&)>;

// The whole settings window drawn offscreen in a theme, animations ending at once. The
// shell's part, applying a stored theme to the panels, is played by applyStoredTheme.
class SettingsViewFixture : public SettingsPanelFixture {
protected:
    void useTheme(AppTheme theme) {
        state->updateSettings([theme](AppSettings& settings) { settings.theme = theme; });
        applyStoredTheme();
    }

    void applyStoredTheme() {
        PanelThemeController::shared().applyTheme(state->settings().theme, state->settings().themeSurfaceSolidity);
    }

    void startTheming() {
        test::parkPointer();
        desktop.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(desktop);
    }

    void stopTheming() {
        desktop.reduceMotionValue = false;
        PanelThemeController::shared().readAccessibility(desktop);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    // The window in a window of `size`; `interact` runs before the grab.
    QImage render(QSize size, const Interaction& interact = {}) {
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(size);
        std::unique_ptr<QQuickItem> root(SettingsPanelContent::make(engine, dependencies()));
        if (!root) {
            ADD_FAILURE() << "the settings view did not load";
            return {};
        }
        root->setParentItem(window.contentItem());
        root->setSize(size);
        window.show();
        auto* panel = root->property("panel").value<SettingsPanelModel*>();
        if (interact) {
            interact(*panel, window, *root);
        }
        QCoreApplication::processEvents();
        QImage image = window.grabWindow();
        window.hide();
        root.reset();
        return image;
    }

    // Clicks the middle of the item, laid out as it stands now.
    static void click(QQuickWindow& window, QQuickItem& root, const char* name) {
        (void)window.grabWindow();
        test::click(window, rectOf(root, name).center());
    }

    FakeSystemAccessibility desktop;
};

class SettingsPanelRenderTest : public SettingsViewFixture, public ::testing::WithParamInterface<AppTheme> {
protected:
    void SetUp() override {
        startTheming();
        useTheme(GetParam());
    }
    void TearDown() override { stopTheming(); }

    void keep(const QImage& image, const char* name) {
        test::keepRender(image, QString::fromLatin1(name) + "-" + QString::fromLatin1(rawValue(GetParam()).data()));
    }

    double railWidth() const {
        switch (GetParam()) {
        case AppTheme::brutalism: return 6;
        case AppTheme::pixel: return 4;
        default: return 3;
        }
    }
};

TEST_P(SettingsPanelRenderTest, SidebarAndGeneralPage) {
    double rail = 0;
    double otherRailOpacity = 1;
    QRectF left;
    QRectF right;
    const QImage image = render({640, 860}, [&](SettingsPanelModel&, QQuickWindow&, QQuickItem& root) {
        QQuickItem* selected = item(root, "sectionRow-general");
        rail = rectOf(*item(*selected, "selectionRail")).width();
        otherRailOpacity = item(*item(root, "sectionRow-appearance"), "selectionRail")->opacity();
        left = rectOf(*item(*item(root, "todoPlacementPicker"), "segment-左侧"));
        right = rectOf(*item(*item(root, "todoPlacementPicker"), "segment-右侧"));
    });
    ASSERT_FALSE(image.isNull());
    keep(image, "settings-general");
    EXPECT_EQ(rail, railWidth());
    EXPECT_EQ(otherRailOpacity, 0);
    EXPECT_LT(left.x(), right.x());
}

TEST_P(SettingsPanelRenderTest, AppearancePageShowsTheSolidityOnlyForATranslucentTheme) {
    bool groupShown = false;
    const QImage image = render({640, 700}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectSection(SettingsSection::appearance);
        panel.setSurfaceSolidity(0.4);
        groupShown = item(root, "solidityGroup")->isVisible();
    });
    keep(image, "settings-appearance");
    EXPECT_EQ(groupShown, GetParam() == AppTheme::glass);
}

TEST_P(SettingsPanelRenderTest, ScreenshotPage) {
    state->updateSettings([](AppSettings& settings) { settings.screenshotStyle.rememberLastAnnotationTool = false; });
    const QImage image = render({640, 760}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem&) {
        panel.selectSection(SettingsSection::screenshot);
    });
    keep(image, "settings-screenshot");
}

TEST_P(SettingsPanelRenderTest, RecordingPage) {
    state->updateSettings(
        [](AppSettings& settings) { settings.screenRecordSettings.outputDirectoryPath = "/data/录屏"; });
    const QImage image = render({640, 1640}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem&) {
        panel.selectSection(SettingsSection::recording);
    });
    keep(image, "settings-recording");
}

TEST_P(SettingsPanelRenderTest, HistoryPageWithItsErrorWarningAndResultLines) {
    useJSONBackend(documentWith(textRecords(3)));
    const QImage image = render({640, 1000}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectSection(SettingsSection::history);
        panel.setHistoryRetentionText("0");
        panel.setHistoryTextItemText("9000000000000");
        panel.setHistoryDraftError("单条文本数值过大，已拒绝应用。");
        panel.setHistoryRiskMessage("当前预算高于默认值 4 倍，请确认磁盘和内存空间充足。");
        panel.setClearHistoryMessage("已清空 100 条记录。");
        panel.setClearHistorySucceeded(true);
        QQuickItem* forever = item(root, "foreverCheckBox");
        EXPECT_TRUE(forever->property("checked").toBool());
        // The box says what it means, inside its row.
        QQuickItem* title = item(*forever, "checkBoxTitle");
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("永久"));
        EXPECT_TRUE(title->isVisible());
        EXPECT_GE(forever->width(), 16 + title->property("contentWidth").toDouble());
        EXPECT_LE(rectOf(*forever).right(), rectOf(*item(root, "retentionRow")).right());
        EXPECT_TRUE(item(*item(root, "textItemRow"), "budgetHint")->isVisible());
        EXPECT_TRUE(item(root, "historyDraftError")->isVisible());
        EXPECT_FALSE(item(root, "historyCleanupConfirmation")->isVisible());
    });
    keep(image, "settings-history");
}

TEST_P(SettingsPanelRenderTest, CleanupConfirmationOverTheWindow) {
    const QImage image = render({640, 460}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectSection(SettingsSection::history);
        panel.setPendingHistoryLimits(ClipboardHistoryLimits::defaults());
        panel.setPendingHistoryPreview(HistoryCleanupPreview{3, 2048, 5'000'000, "记录预算", 7});
        panel.setShowHistoryCleanupConfirmation(true);
        EXPECT_EQ(item(root, "cleanupMessage")->property("text").toString(),
                  "预计删除 3 条记录，释放文本 2 KB、图片 5 MB。");
    });
    keep(image, "settings-history-confirmation");
}

TEST_P(SettingsPanelRenderTest, PermissionsPageWithANotice) {
    platform->accessibilityTrusted = false;
    state->setPermissionMessage("需要辅助功能权限才能自动粘贴，已复制到剪贴板。");
    QString status;
    const QImage image = render({640, 460}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectSection(SettingsSection::permissions);
        status = item(*item(root, "accessibilityGroup"), "permissionStatus")->property("text").toString();
    });
    keep(image, "settings-permissions");
    EXPECT_EQ(status, "未授权");
}

TEST_P(SettingsPanelRenderTest, DiagnosticsPageWithAFailure) {
    const QImage image = render({640, 460}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem&) {
        panel.selectSection(SettingsSection::diagnostics);
        panel.setDiagnosticsMessage("清空日志失败：无法写入文件（错误 21）。");
        panel.setDiagnosticsSucceeded(false);
    });
    keep(image, "settings-diagnostics");
}

TEST_P(SettingsPanelRenderTest, ShortcutsPageWithRulesARecordingFieldAndEachMessage) {
    bool headerShown = false;
    const QImage withRules = render({640, 1800}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.selectSection(SettingsSection::shortcuts);
        item(root, "recorder-todo")->metaObject()->invokeMethod(item(root, "recorder-todo"), "startRecording");
        state->setHotKeyMessage("快捷键已应用。");
        headerShown = item(root, "rulesHeader")->isVisible();
    });
    keep(withRules, "settings-shortcuts");
    EXPECT_TRUE(headerShown);

    state->updateSettings([](AppSettings& settings) { settings.quickActions.clear(); });
    for (const char* message :
         {"快捷键注册失败，可能被其他应用占用，请换一个组合。", "该组合已被「截图」占用，截图快捷键不会被替换。"}) {
        state->setHotKeyMessage(message);
        const bool danger = std::string(message).find("失败") != std::string::npos;
        const QImage empty = render({640, 1100}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
            panel.selectSection(SettingsSection::shortcuts);
            EXPECT_TRUE(item(root, "noRulesText")->isVisible());
            EXPECT_EQ(panel.hotKeyMessageStyleName(), danger ? "danger" : "warning");
        });
        keep(empty, danger ? "settings-shortcuts-empty-danger" : "settings-shortcuts-empty-warning");
    }
}

TEST_P(SettingsPanelRenderTest, StorageBannerStandsAboveAPageWithOnlyItsHeader) {
    QString banner;
    const QImage image = render({640, 460}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::history);
        AppStateTestAccess::blockWrites(*state);
        panel.setMonitoringPaused(true);
        banner = item(root, "bannerText")->property("text").toString();
        EXPECT_TRUE(item(root, "storageBanner")->isVisible());
        (void)window.grabWindow(); // lays the columns out as they stand now
        EXPECT_LT(rectOf(root, "pageHeader").bottom(), rectOf(root, "storageBanner").top());
    });
    keep(image, "settings-banner");
    EXPECT_EQ(banner, "数据库处于损坏保护状态，本次设置未写入磁盘。");
}

TAVRILUNE_ALL_THEMES(SettingsPanelRenderTest);

// The controls against the store, in one theme.
class SettingsPanelViewTest : public SettingsViewFixture {
protected:
    void SetUp() override { startTheming(); }
    void TearDown() override { stopTheming(); }
};

// A drag of the left button from `from` to `to`, as the window system delivers it.
void drag(QQuickWindow& window, QPointF from, QPointF to) {
    const auto send = [&window](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, window.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    };
    send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Every wrapping text below `item` that shows.
void collectWrappingTexts(QQuickItem& item, std::vector<QQuickItem*>& found) {
    for (QQuickItem* child : item.childItems()) {
        if (!child->isVisible()) {
            continue;
        }
        // Text.NoWrap is 0.
        if (child->inherits("QQuickText") && child->property("wrapMode").toInt() != 0 && child->width() > 0) {
            found.push_back(child);
        }
        collectWrappingTexts(*child, found);
    }
}

// The lines a Text item breaks its text into, as it lays them out.
QStringList linesOf(QQuickItem& text) {
    const QString content = text.property("text").toString();
    QTextLayout layout(content, text.property("font").value<QFont>());
    QTextOption option;
    option.setWrapMode(static_cast<QTextOption::WrapMode>(text.property("wrapMode").toInt()));
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(text.width());
        lines << content.mid(line.textStart(), line.textLength()).remove(QChar(0x2060));
    }
    layout.endLayout();
    return lines;
}

// At the window's narrowest, no line of any page starts with closing punctuation.
TEST_F(SettingsPanelViewTest, NoLineStartsWithClosingPunctuationAtTheNarrowestWindow) {
    const QString closing = QStringLiteral("。，、；：！？）」");
    std::size_t checked = 0;
    for (const SettingsSection section :
         {SettingsSection::general, SettingsSection::appearance, SettingsSection::screenshot, SettingsSection::history,
          SettingsSection::recording, SettingsSection::shortcuts, SettingsSection::permissions,
          SettingsSection::diagnostics}) {
        render({SettingsPanelContent::minimumWidth, 1800},
               [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
                   panel.selectSection(section);
                   (void)window.grabWindow();
                   std::vector<QQuickItem*> texts;
                   collectWrappingTexts(root, texts);
                   checked += texts.size();
                   for (QQuickItem* text : texts) {
                       const QStringList lines = linesOf(*text);
                       for (qsizetype index = 1; index < lines.size(); ++index) {
                           const QString line = lines[index].trimmed();
                           EXPECT_FALSE(!line.isEmpty() && closing.contains(line.front()))
                               << lines.join(QLatin1Char('|')).toStdString() << " at " << text->width();
                       }
                   }
               });
    }
    EXPECT_GT(checked, 40u) << "every page's texts";
}

TEST_F(SettingsPanelViewTest, RefusedWritesLeaveEachControlShowingTheStoredValue) {
    useTheme(AppTheme::glass);
    state->updateSettings([](AppSettings& settings) { settings.setSurfaceSolidity(0.4); });
    render({640, 1640}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        AppStateTestAccess::blockWrites(*state);

        click(window, root, "pausedToggle");
        EXPECT_FALSE(item(root, "pausedToggle")->property("checked").toBool());
        EXPECT_EQ(panel.persistenceMessage(), "数据库处于损坏保护状态，本次设置未写入磁盘。");
        EXPECT_TRUE(item(root, "storageBanner")->isVisible());

        panel.selectSection(SettingsSection::appearance);
        const QRectF slider = rectOf(root, "soliditySlider");
        drag(window, rectOf(root, "sliderKnob").center(),
             QPointF(slider.left() + slider.width() * 0.8, slider.center().y()));
        EXPECT_DOUBLE_EQ(item(root, "soliditySlider")->property("value").toDouble(), 0.4);

        panel.selectSection(SettingsSection::recording);
        click(window, root, "fpsPicker");
        QMenu* menu = item(root, "fpsPicker")->findChild<MenuChipMenus*>()->currentMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 5);
        EXPECT_EQ(menu->actions().at(3)->text(), "30 fps");
        menu->actions().at(3)->trigger();
        menu->close();
        EXPECT_EQ(item(root, "fpsPicker")->property("title").toString(), "15 fps");
        EXPECT_EQ(state->settings().screenRecordSettings.framesPerSecond, 15);
    });
}

TEST_F(SettingsPanelViewTest, TheSliderMovesInStepsOfTheStore) {
    useTheme(AppTheme::glass);
    render({640, 700}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::appearance);
        EXPECT_FALSE(item(root, "solidityReset")->isEnabled());
        const QRectF slider = rectOf(root, "soliditySlider");
        drag(window, rectOf(root, "sliderKnob").center(), QPointF(slider.right() + 40, slider.center().y()));
        EXPECT_EQ(state->settings().surfaceSolidity(), 1.0);
        EXPECT_EQ(item(root, "soliditySlider")->property("value").toDouble(), 1.0);
        EXPECT_TRUE(item(root, "solidityReset")->isEnabled());

        // Another theme takes the group away; the glass theme brings its value back.
        state->updateSettings([](AppSettings& settings) { settings.setSurfaceSolidity(0.4); });
        panel.setTheme("ink");
        applyStoredTheme();
        EXPECT_FALSE(item(root, "solidityGroup")->isVisible());
        panel.setTheme("glass");
        applyStoredTheme();
        EXPECT_TRUE(item(root, "solidityGroup")->isVisible());
        EXPECT_DOUBLE_EQ(item(root, "soliditySlider")->property("value").toDouble(), 0.4);
    });
}

TEST_F(SettingsPanelViewTest, ARefusedLoginItemSpringsBackWithTheReason) {
    loginItems->failure = LoginItemError::symbolicLink();
    render({640, 860}, [&](SettingsPanelModel&, QQuickWindow& window, QQuickItem& root) {
        click(window, root, "launchAtLoginToggle");
        settle();
        EXPECT_FALSE(item(root, "launchAtLoginToggle")->property("checked").toBool());
        EXPECT_EQ(item(root, "launchAtLoginRow")->property("detail").toString(),
                  "开机自启动更新失败：自启动文件是符号链接，已拒绝修改。");
    });
}

TEST_F(SettingsPanelViewTest, TypedNumbersAreClampedBeforeTheyAreStored) {
    render({640, 760}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::screenshot);
        struct Case {
            const char* control;
            const char* typed;
            double ScreenshotStyle::*field;
            double stored;
        };
        for (const Case& row : {Case{"cornerRadiusControl", "250", &ScreenshotStyle::cornerRadius, 200},
                                Case{"contentPaddingControl", "130", &ScreenshotStyle::contentPadding, 120}}) {
            SCOPED_TRACE(row.control);
            QQuickItem* input = item(*item(root, row.control), "numericInput");
            input->forceActiveFocus();
            input->setProperty("text", QString());
            test::typeText(window, QString::fromLatin1(row.typed));
            test::pressKey(window, Qt::Key_Return);
            EXPECT_EQ(state->settings().screenshotStyle.*row.field, row.stored);
            EXPECT_EQ(input->property("text").toString(), QString::number(row.stored));
        }
    });
}

TEST_F(SettingsPanelViewTest, TheDefaultToolRowFollowsTheRememberSwitch) {
    render({640, 760}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::screenshot);
        EXPECT_FALSE(item(root, "defaultToolRow")->isVisible());
        click(window, root, "rememberToolToggle");
        EXPECT_TRUE(item(root, "defaultToolRow")->isVisible());
        EXPECT_EQ(item(root, "defaultToolPicker")->property("title").toString(), "矩形");
    });
}

TEST_F(SettingsPanelViewTest, TheCursorStyleDimsThePlacementRowAndDisablesItsPicker) {
    render({640, 860}, [&](SettingsPanelModel& panel, QQuickWindow&, QQuickItem& root) {
        panel.setHistoryPanelStyle("cursor");
        EXPECT_DOUBLE_EQ(item(root, "historyPlacementRow")->opacity(), 0.56);
        EXPECT_FALSE(item(root, "historyPlacementPicker")->isEnabled());
        // Without an update channel both update switches and the button stay off.
        EXPECT_FALSE(item(root, "updateButton")->isEnabled());
        EXPECT_FALSE(item(root, "autoCheckToggle")->isEnabled());
        EXPECT_FALSE(item(root, "autoInstallToggle")->isEnabled());
    });
}

TEST_F(SettingsPanelViewTest, AutomaticZoomOffDisablesItsPickersAndAnUnsupportedMicrophoneItsSwitch) {
    microphoneSupported = false;
    render({640, 1640}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::recording);
        EXPECT_FALSE(item(root, "zoomIntensityPicker")->isEnabled());
        EXPECT_FALSE(item(root, "zoomSensitivityPicker")->isEnabled());
        click(window, root, "autoZoomToggle");
        EXPECT_TRUE(item(root, "zoomIntensityPicker")->isEnabled());
        EXPECT_FALSE(item(root, "microphoneToggle")->isEnabled());
        EXPECT_EQ(item(root, "microphoneRow")->property("detail").toString(), "当前构建不支持录制麦克风。");
    });
}

TEST_F(SettingsPanelViewTest, TheFolderButtonAsksOverTheSettingsWindowAndOffersTheWayBack) {
    const std::filesystem::path chosen = support / "录屏";
    std::filesystem::create_directories(chosen);
    render({640, 1640}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::recording);
        EXPECT_FALSE(item(root, "resetFolderButton")->isVisible());
        click(window, root, "chooseFolderButton");
        ASSERT_EQ(fileDialogs->folders.size(), 1u);
        EXPECT_EQ(fileDialogs->folders[0].request.parent, &window);
        fileDialogs->folders[0].answer(std::optional(chosen));
        settle();
        EXPECT_EQ(item(root, "outputFolderRow")->property("detail").toString(),
                  QString::fromStdString(chosen.string()));
        EXPECT_TRUE(item(root, "resetFolderButton")->isVisible());
        click(window, root, "resetFolderButton");
        EXPECT_EQ(item(root, "outputFolderRow")->property("detail").toString(), "默认使用「视频/Tavrilune」。");
    });
}

TEST_F(SettingsPanelViewTest, TypedBudgetsApplyAndAnEvictingOneIsConfirmedInTheWindow) {
    useJSONBackend(documentWith(textRecords(5)));
    render({640, 1000}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::history);
        EXPECT_EQ(item(*item(root, "countRow"), "budgetInput")->property("text").toString(), "10000");

        click(window, root, "foreverCheckBox");
        EXPECT_EQ(panel.historyRetentionText(), "0");

        QQuickItem* count = item(*item(root, "countRow"), "budgetInput");
        count->forceActiveFocus();
        count->setProperty("text", QString());
        test::typeText(window, "3");
        EXPECT_EQ(panel.historyCountText(), "3");
        click(window, root, "applyBudgetButton");
        settle();
        ASSERT_TRUE(item(root, "historyCleanupConfirmation")->isVisible());
        EXPECT_EQ(item(root, "cleanupMessage")->property("text").toString().left(8), "预计删除 2 条");

        click(window, root, "confirmCleanupButton");
        settle();
        EXPECT_FALSE(item(root, "historyCleanupConfirmation")->isVisible());
        EXPECT_EQ(state->settings().historyLimits.maximumRecordCount, 3);
        EXPECT_EQ(state->settings().historyLimits.retentionDays, 0);
    });
}

TEST_F(SettingsPanelViewTest, TheClearQuestionAndTheExportDialogBlockTheSettingsWindow) {
    render({640, 1000}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::history);
        click(window, root, "clearHistoryButton");
        settle();
        ASSERT_EQ(clearPrompter->questions.size(), 1u);
        EXPECT_EQ(clearPrompter->questions[0].request.parent, &window);

        panel.selectSection(SettingsSection::diagnostics);
        click(window, root, "exportLogButton");
        ASSERT_EQ(fileDialogs->saves.size(), 1u);
        EXPECT_EQ(fileDialogs->saves[0].request.modality.kind, DialogModality::Kind::windowModal);
        EXPECT_EQ(fileDialogs->saves[0].request.modality.window, &window);
    });
}

TEST_F(SettingsPanelViewTest, ARefreshButtonShowsTheNewState) {
    platform->screenCaptureGranted = false;
    render({640, 460}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::permissions);
        QQuickItem& group = *item(root, "screenCaptureGroup");
        EXPECT_EQ(item(group, "permissionStatus")->property("text").toString(), "未授权");
        platform->screenCaptureGranted = true;
        (void)window.grabWindow();
        test::click(window, rectOf(*item(group, "refreshButton")).center());
        EXPECT_EQ(item(group, "permissionStatus")->property("text").toString(), "已授权");
    });
}

// A key press with modifiers, as the keyboard delivers it to the item with the focus.
void pressChord(QQuickWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&window, &release);
}

QString recorderTitle(QQuickItem& root, const char* name) { return item(root, name)->property("title").toString(); }
bool isRecording(QQuickItem& root, const char* name) { return item(root, name)->property("recording").toBool(); }

TEST_F(SettingsPanelViewTest, TheShortcutFieldRecordsAChordAndRefusesAPlainKey) {
    render({640, 1800}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::shortcuts);
        EXPECT_EQ(recorderTitle(root, "recorder-history"), "Alt+V");

        click(window, root, "recorder-todo");
        EXPECT_TRUE(isRecording(root, "recorder-todo"));
        EXPECT_EQ(recorderTitle(root, "recorder-todo"), "按下快捷键");
        EXPECT_TRUE(shortcutRecording->isRecording()) << "global hot keys let go meanwhile";

        pressChord(window, Qt::Key_K, Qt::NoModifier, "k");
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(isRecording(root, "recorder-todo"));

        pressChord(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "K");
        EXPECT_EQ(state->settings().todoHotKey, (HotKey{40, 0x120000}));
        EXPECT_EQ(recorderTitle(root, "recorder-todo"), "Ctrl+Shift+K");
        EXPECT_FALSE(isRecording(root, "recorder-todo"));
        EXPECT_FALSE(shortcutRecording->isRecording());
        EXPECT_EQ(state->hotKeyMessage(), "快捷键已应用。");
        EXPECT_FALSE(item(root, "applyHotKeysButton")->isEnabled());

        // Delete clears the slot.
        click(window, root, "recorder-todo");
        pressChord(window, Qt::Key_Delete, Qt::NoModifier);
        EXPECT_EQ(state->settings().todoHotKey, HotKey::unset());
        EXPECT_EQ(recorderTitle(root, "recorder-todo"), "未设置");
    });
}

TEST_F(SettingsPanelViewTest, PunctuationAloneOnlyForTheRegionKeysAndEscapeOrFocusLossCancel) {
    render({640, 1800}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::shortcuts);
        click(window, root, "recorder-history");
        pressChord(window, Qt::Key_Comma, Qt::NoModifier, ",");
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(isRecording(root, "recorder-history"));
        pressChord(window, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_FALSE(isRecording(root, "recorder-history"));
        EXPECT_EQ(recorderTitle(root, "recorder-history"), "Alt+V");
        EXPECT_EQ(state->settings().historyHotKey, HotKey::historyDefault());

        click(window, root, "recorder-nextScreenshotRegion");
        pressChord(window, Qt::Key_Comma, Qt::NoModifier, ",");
        EXPECT_EQ(state->settings().nextScreenshotRegionHotKey, (HotKey{43, 0}));
        EXPECT_EQ(state->settings().previousScreenshotRegionHotKey, HotKey::unset());
        EXPECT_EQ(item(root, "hotKeyMessage")->property("text").toString(),
                  "已与「上一截图区域」冲突，已清空该项并应用当前快捷键。");

        // Focus moving to another field ends the first one's recording.
        click(window, root, "recorder-collage");
        EXPECT_TRUE(isRecording(root, "recorder-collage"));
        click(window, root, "recorder-pin");
        EXPECT_FALSE(isRecording(root, "recorder-collage"));
        EXPECT_EQ(recorderTitle(root, "recorder-collage"), "Alt+P");
        EXPECT_TRUE(isRecording(root, "recorder-pin"));
        pressChord(window, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_FALSE(shortcutRecording->isRecording());
        EXPECT_EQ(state->settings().collageHotKey, HotKey::collageDefault());
        EXPECT_EQ(state->settings().pinHotKey, HotKey::pinDefault());
    });
}

TEST_F(SettingsPanelViewTest, TheRuleTableShowsItsRowsOrTheEmptyText) {
    state->updateSettings([](AppSettings& settings) { settings.quickActions.clear(); });
    render({640, 1400}, [&](SettingsPanelModel& panel, QQuickWindow& window, QQuickItem& root) {
        panel.selectSection(SettingsSection::shortcuts);
        EXPECT_FALSE(item(root, "rulesHeader")->isVisible());
        EXPECT_TRUE(item(root, "noRulesText")->isVisible());
        EXPECT_EQ(item(root, "noRulesText")->property("text").toString(), "暂无快速操作，点击添加规则进行配置。");

        click(window, root, "addRuleButton");
        EXPECT_TRUE(item(root, "rulesHeader")->isVisible());
        EXPECT_FALSE(item(root, "noRulesText")->isVisible());
        QQuickItem& chip = *item(root, "ruleChip");
        QStringList titles;
        for (const char* segment : {"segment-动作", "segment-来源", "segment-序号"}) {
            titles << item(*item(chip, segment), "segmentTitle")->property("text").toString();
        }
        EXPECT_EQ(titles, (QStringList{"粘贴", "全部", "第 1 项"}));
        EXPECT_EQ(recorderTitle(root, "ruleRecorder"), "未设置");

        // A choice from a segment's menu is stored at once.
        click(window, root, "segment-来源");
        QMenu* menu = chip.findChild<MenuChipMenus*>()->currentMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 4);
        menu->actions().at(3)->trigger();
        menu->close();
        EXPECT_EQ(state->settings().quickActions.at(0).source, QuickActionSource::favorites);
        EXPECT_EQ(item(*item(chip, "segment-来源"), "segmentTitle")->property("text").toString(), "收藏");

        click(window, root, "deleteRuleButton");
        EXPECT_TRUE(state->settings().quickActions.empty());
        EXPECT_TRUE(item(root, "noRulesText")->isVisible());
    });
}

TEST_F(SettingsPanelViewTest, ClickingTheVersionCopiesItAndSaysSoForAWhile) {
    platform->versionValue = "1.2";
    platform->buildValue = "34";
    render({640, 460}, [&](SettingsPanelModel&, QQuickWindow& window, QQuickItem& root) {
        EXPECT_EQ(item(*item(root, "versionLabel"), "copyableValue")->property("text").toString(), "v1.2 (34)");
        click(window, root, "versionLabel");
        EXPECT_EQ(item(*item(root, "versionLabel"), "copiedMark")->opacity(), 1);
        scheduler->advance(SettingsPanelModel::copiedFeedbackSeconds);
        EXPECT_EQ(item(*item(root, "versionLabel"), "copiedMark")->opacity(), 0);
    });
}

} // namespace
} // namespace tavrilune::testing
