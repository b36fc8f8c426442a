#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/todo/QRCodeListModel.h"
#include "app/panels/todo/TodoPanelModel.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "app/platform/fake/FakeFileReveal.h"
#include "app/platform/fake/FakeUrlOpener.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {

// A store on the JSON backend with a todo panel model over it, on a manual clock in
// Shanghai's time zone. The clock starts at 2026-03-10 18:00 there.
class TodoPanelFixture : public AppStateFixture {
protected:
    TodoPanelFixture() {
        useJSONBackend();
        clock->setNow(day(10, 18));
    }
    ~TodoPanelFixture() override { model.reset(); }

    // 2026-03-<dayOfMonth> at <hour>:00 in Shanghai.
    Date day(int dayOfMonth, int hour = 12) const { return shanghai.date({2026, 3, dayOfMonth, hour, 0, 0, 0}); }

    static TodoItem todo(std::uint64_t n, std::string category = "工作", bool completed = false,
                         std::optional<Date> due = std::nullopt, TodoPriority priority = TodoPriority::normal) {
        return TodoItem{
            uuid(n),      "待办 " + std::to_string(n), "", completed, std::move(category), std::nullopt, priority, due,
            std::nullopt, at(static_cast<double>(n))};
    }

    // Adds the todos in this order, so the last one ends up first in the store.
    void add(const std::vector<TodoItem>& todos) {
        for (const TodoItem& item : todos) {
            ASSERT_TRUE(state->addTodo(item));
        }
    }

    TodoPanelModel& makeModel() {
        TodoPanelModel::Callbacks callbacks{
            [this](bool pinned) { pins.push_back(pinned); },
            [this] { ++closes; },
            [this](bool suspended) { suspensions.push_back(suspended); },
        };
        model = std::make_unique<TodoPanelModel>(TodoPanelModel::Dependencies{*state, clock, scheduler, urls, shanghai},
                                                 std::move(callbacks));
        return *model;
    }

    std::vector<std::string> shownTitles() const {
        std::vector<std::string> titles;
        for (const TodoItem& item : model->filteredTodos()) {
            titles.push_back(item.title);
        }
        return titles;
    }

    static KeyEvent key(std::uint32_t code, std::uint32_t modifiers = 0) {
        return KeyEvent{code, modifiers, "", false};
    }

    // What the QR code tab works with: the clipboard on a fake pasteboard, fake dialogs
    // and a fake file manager.
    QRCodeListModel::Dependencies qrDependencies() {
        return {*state, scheduler, files, clipboard, dialogs, reveals, shanghai};
    }

    Calendar shanghai{"Asia/Shanghai"};
    std::shared_ptr<FakeUrlOpener> urls = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    ClipboardCoordinator clipboard{
        ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(), scheduler, clock, files},
        std::nullopt, [](DiagnosticLogLevel, std::string_view) {}};
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeFileReveal> reveals = std::make_shared<FakeFileReveal>();
    std::vector<bool> pins;
    int closes = 0;
    std::vector<bool> suspensions;
    std::unique_ptr<TodoPanelModel> model;
};

} // namespace tavrilune::testing
