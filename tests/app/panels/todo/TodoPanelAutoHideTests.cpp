#include <memory>

#include <gtest/gtest.h>

#include "app/panels/framework/FloatingPanelController.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/framework/PanelTestSupport.h"
#include "tests/app/panels/todo/TodoPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

// The drawer and the panel wired as the shell wires them.
class TodoPanelAutoHideTest : public TodoPanelFixture {
protected:
    TodoPanelAutoHideTest() {
        auto window = std::make_unique<test::FakePanelWindow>();
        FloatingPanelController::Services services;
        services.clock = clock;
        services.accessibility = std::make_shared<FakeSystemAccessibility>();
        services.desktop = std::make_shared<test::FakePanelDesktop>();
        services.windowSystem = windowSystem;
        services.makeTimer = timers.factory();
        services.themeApplier = &themes;
        services.log = [](const std::string&) {};
        drawer = std::make_unique<FloatingPanelController>(std::move(window), PanelPresentation::todoDefault(),
                                                           PanelBackgroundStyle::clear, std::move(services));
        model = std::make_unique<TodoPanelModel>(
            TodoPanelModel::Dependencies{*state, clock, scheduler, urls, shanghai},
            TodoPanelModel::Callbacks{[this](bool pinned) { drawer->setPinned(pinned); },
                                      [this] { drawer->hide(true, "-"); },
                                      [this](bool suspended) { drawer->setExplicitAutoHideSuspended(suspended); }});
        drawer->setRequestedAutoHideEnabled(true);
        drawer->show(std::nullopt, false);
    }
    ~TodoPanelAutoHideTest() override { model.reset(); }

    std::shared_ptr<FakePanelWindowSystem> windowSystem = std::make_shared<FakePanelWindowSystem>();
    test::ManualTimers timers;
    test::RecordingThemeApplier themes;
    std::unique_ptr<FloatingPanelController> drawer;
};

TEST_F(TodoPanelAutoHideTest, AnOutsidePressIsIgnoredWhileAnEditorOrADialogIsOpenAndHidesTheDrawerAfterwards) {
    add({todo(1)});
    const FakePanelWindowSystem::PixelPoint outside{10, 10};

    model->beginCreating();
    windowSystem->press(outside);
    EXPECT_FALSE(drawer->isAnimatingHide());
    model->cancelCreating();

    model->editTodo(uuid(1));
    windowSystem->press(outside);
    EXPECT_FALSE(drawer->isAnimatingHide());
    model->cancelEditing();

    // A press in the QR tab's export dialog lands outside the drawer too.
    model->setPresentingDialog(true);
    windowSystem->press(outside);
    EXPECT_FALSE(drawer->isAnimatingHide());
    model->setPresentingDialog(false);

    windowSystem->press(outside);
    EXPECT_TRUE(drawer->isAnimatingHide());
    EXPECT_EQ(drawer->hideReason(), "outsideClick");
}

TEST_F(TodoPanelAutoHideTest, HidingTheDrawerKeepsAnOpenEditorAndItsSuspension) {
    model->beginCreating();
    drawer->hide(false, "-");
    EXPECT_TRUE(model->isCreatingTodo());
    EXPECT_TRUE(drawer->isExplicitAutoHideSuspended());
}

} // namespace
} // namespace tavrilune::testing
