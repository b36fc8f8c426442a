// The todo panel's answer to one tick of a todo: the store flips it and writes its row,
// then the panel filters and sorts the list again, recounts the rail and updates its
// list model. Drawing is not measured. The database lives in memory-backed storage, so
// the disk's flush does not decide the time.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/panels/todo/TodoPanelModel.h"
#include "app/platform/ThemeApplier.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeUrlOpener.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/state/AppState.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune {
namespace {

class IgnoredThemes final : public ThemeApplier {
public:
    void applyTheme(AppTheme, const std::optional<ThemeSurfaceSolidityMap>&) override {}
};

// A store on SQLite in memory-backed storage holding `count` todos in 30 categories.
class TodoStore {
public:
    explicit TodoStore(int count) {
        std::filesystem::create_directories(folder_);
        state_ = std::make_unique<AppState>(
            std::make_shared<FakeLoginItemService>(),
            AppState::Services{[folder = folder_] { return folder; }, files_, clock_, uuids_,
                               std::make_shared<ManualExecutor>(), scheduler_, themes_,
                               [](std::function<void()> job) { job(); },
                               [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}});
        auto store = std::make_unique<SQLiteDatabaseStore>(folder_ / "database.sqlite3", folder_ / "Images",
                                                           folder_ / "QRCodes", *files_, *clock_, *uuids_);
        store->open();
        state_->databasePersistence().adoptSQLiteStore(std::move(store));
        SequentialUuidSource ids;
        for (int n = 0; n < count; ++n) {
            TodoItem todo;
            todo.id = ids.next();
            todo.title = "待办 " + std::to_string(n);
            todo.categoryPath = "分类 " + std::to_string(n % 30);
            todo.isCompleted = n % 4 == 0;
            if (n % 3 == 0) {
                todo.dueDate = clock_->now().addingSeconds((n % 20 - 10) * 86'400.0);
            }
            todo.createdAt = clock_->now().addingSeconds(-n);
            state_->addTodo(todo);
        }
    }
    ~TodoStore() {
        state_.reset();
        std::filesystem::remove_all(folder_);
    }

    AppState& state() { return *state_; }
    TodoPanelModel::Dependencies panelDependencies() {
        return {*state_, clock_, scheduler_, std::make_shared<FakeUrlOpener>(), Calendar("Asia/Shanghai")};
    }

private:
    std::filesystem::path folder_ =
        std::filesystem::path("/dev/shm") / ("tavrilune-todo-bench-" + std::to_string(::getpid()));
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>(clock_);
    std::shared_ptr<PosixFileSystem> files_ = std::make_shared<PosixFileSystem>();
    std::shared_ptr<SequentialUuidSource> uuids_ = std::make_shared<SequentialUuidSource>();
    IgnoredThemes themes_;
    std::unique_ptr<AppState> state_;
};

void TodoPanelToggle(benchmark::State& benchmarkState) {
    TodoStore store(static_cast<int>(benchmarkState.range(0)));
    TodoPanelModel panel(store.panelDependencies(), {});
    const TodoItem toggled = store.state().todos()[store.state().todos().size() / 2];
    for (auto _ : benchmarkState) {
        store.state().toggleTodo(toggled);
        benchmark::DoNotOptimize(panel.filteredCount());
    }
}
BENCHMARK(TodoPanelToggle)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same tick without a panel: what the store's own write costs.
void TodoStoreToggleWithoutPanel(benchmark::State& benchmarkState) {
    TodoStore store(static_cast<int>(benchmarkState.range(0)));
    const TodoItem toggled = store.state().todos()[store.state().todos().size() / 2];
    for (auto _ : benchmarkState) {
        store.state().toggleTodo(toggled);
    }
}
BENCHMARK(TodoStoreToggleWithoutPanel)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrilune
