#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/panels/framework/FeedbackBanner.h"
#include "app/panels/todo/TodoListModel.h"
#include "app/platform/KeyAdapter.h"
#include "app/platform/Scheduler.h"
#include "app/platform/UrlOpener.h"
#include "core/model/TodoItem.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"

namespace tavrilune {

class AppState;

enum class TodoPanelTab { todos, qrCodes };

// The banners of the todo panel; a deletion's offers undo.
enum class TodoFeedback { todoCreated, todoUpdated, todoDeleted, persistenceFailed };

// What the editor hands back: the fields as typed, nothing trimmed. The link is always
// there, possibly empty.
struct TodoDraft {
    std::string title;
    std::string detail;
    std::string categoryPath;
    std::optional<std::string> externalLinkString;
    std::optional<Date> dueDate;
    TodoPriority priority = TodoPriority::normal;
};

// The todo panel's own state and commands: tab, status filter, category, selection,
// the two editors and the banner, over the state store's todos. The view binds to it;
// the keyboard reaches it through handleKey. Main thread only.
//
// The category is optional: absent shows every category. A category that happens to be
// named "全部" is a category like any other.
class TodoPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel's content factory")

    Q_PROPERTY(QString selectedTab READ selectedTabName NOTIFY selectedTabChanged FINAL)
    Q_PROPERTY(QString selectedFilter READ selectedFilterName NOTIFY selectedFilterChanged FINAL)
    Q_PROPERTY(QVariant selectedCategory READ selectedCategoryValue NOTIFY selectedCategoryChanged FINAL)
    Q_PROPERTY(QString selectedTodoID READ selectedTodoIDText NOTIFY selectedTodoIDChanged FINAL)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged FINAL)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged FINAL)
    Q_PROPERTY(bool isCreatingTodo READ isCreatingTodo NOTIFY isCreatingTodoChanged FINAL)
    Q_PROPERTY(bool isEditingTodo READ isEditingTodo NOTIFY editingTodoChanged FINAL)
    // The todo in the edit popover, as the form starts from it: title, detail,
    // categoryPath, externalLinkString (empty when none), priority (0…2), dueDate (a
    // date or null).
    Q_PROPERTY(QVariantMap editingTodo READ editingTodoValue NOTIFY editingTodoChanged FINAL)
    Q_PROPERTY(tavrilune::FeedbackBannerState* banner READ banner CONSTANT FINAL)
    Q_PROPERTY(tavrilune::TodoListModel* todos READ todoList CONSTANT FINAL)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filteredTodosChanged FINAL)
    // The rail: {title, count, path (null for all), isSelected} per button.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged FINAL)
    Q_PROPERTY(QString compactHeaderSubtitle READ compactHeaderSubtitle NOTIFY subtitlesChanged FINAL)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY subtitlesChanged FINAL)

public:
    struct Callbacks {
        std::function<void(bool pinned)> onTogglePinned;
        std::function<void()> onClose;
        std::function<void(bool suspended)> onAutoHideSuspensionChange;
    };

    struct Dependencies {
        AppState& appState;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<UrlOpener> urlOpener;
        // The user's calendar; days are counted in its time zone.
        Calendar calendar;
    };

    static constexpr double feedbackSeconds = 4;
    static constexpr double deletionFeedbackSeconds = 5;

    TodoPanelModel(Dependencies dependencies, Callbacks callbacks, QObject* parent = nullptr);
    // The view is going: the drawer may hide by itself again.
    ~TodoPanelModel() override;

    // ---- State
    TodoPanelTab selectedTab() const { return selectedTab_; }
    TodoListFilter selectedFilter() const { return selectedFilter_; }
    const std::optional<std::string>& selectedCategory() const { return selectedCategory_; }
    const std::optional<Uuid>& selectedTodoID() const { return selectedTodoID_; }
    bool isPinned() const { return isPinned_; }
    bool isCreatingTodo() const { return isCreatingTodo_; }
    const std::optional<TodoItem>& editingTodo() const { return editingTodo_; }
    bool isEditingTodo() const { return editingTodo_.has_value(); }
    std::optional<TodoFeedback> feedback() const { return feedback_.current(); }
    FeedbackBannerState* banner() { return &feedback_; }
    bool hasPresentedChildInteraction() const {
        return isCreatingTodo_ || editingTodo_.has_value() || isPresentingDialog_;
    }

    // The listed todos, in list order; recomputed only when the todos, the filters or the
    // calendar day change.
    const std::vector<TodoItem>& filteredTodos() const;
    // The selected todo while the list shows it.
    std::optional<TodoItem> selectedTodo() const;
    TodoListModel* todoList() { return &list_; }
    int filteredCount() const { return static_cast<int>(filteredTodos().size()); }
    QVariantList categories() const { return categories_; }
    QString compactHeaderSubtitle() const;
    QString headerSubtitle() const;

    // ---- Commands
    // A key press of the panel's window; true when it is used up. `textInputFocused`: a
    // text field or editor of the window holds the keyboard focus.
    bool handleKey(const KeyEvent& event, bool textInputFocused);
    void moveSelection(int offset);
    void ensureValidSelection();
    void showFeedback(TodoFeedback kind);
    // A dialog of the panel (the QR tab's export) is open over its window: the drawer
    // would otherwise hide under it at the first press inside it.
    void setPresentingDialog(bool presenting);

    void selectTab(TodoPanelTab tab);
    void selectFilter(TodoListFilter filter);
    void selectCategory(std::optional<std::string> category);
    void selectTodo(const std::optional<Uuid>& id);
    // Builds and stores a new todo; false (the popover stays) for a blank title or a
    // refused write.
    bool create(const TodoDraft& draft);
    // Writes the draft into the todo being edited; false (the popover stays) when the
    // title is blank, the todo is gone or the write was refused.
    bool saveEdit(const TodoDraft& draft);
    void toggleTodo(const Uuid& id);
    void editTodo(const Uuid& id);
    void deleteTodo(const Uuid& id);
    void openLink(const Uuid& id);

    // ---- The same for the view
    Q_INVOKABLE void selectTab(const QString& tab);
    Q_INVOKABLE void selectFilter(const QString& filter);
    // A path, or null (undefined) for all categories.
    Q_INVOKABLE void selectCategory(const QVariant& category);
    Q_INVOKABLE void selectTodo(const QString& id);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void togglePinned();
    Q_INVOKABLE void close();
    Q_INVOKABLE void beginCreating();
    Q_INVOKABLE void cancelCreating();
    Q_INVOKABLE void cancelEditing();
    // The editor's fields; `dueDate` a date or null, `priority` 0…2.
    Q_INVOKABLE bool create(const QString& title, const QString& detail, const QString& categoryPath,
                            const QString& externalLinkString, const QVariant& dueDate, int priority);
    Q_INVOKABLE bool saveEdit(const QString& title, const QString& detail, const QString& categoryPath,
                              const QString& externalLinkString, const QVariant& dueDate, int priority);
    Q_INVOKABLE void toggleTodo(const QString& id);
    Q_INVOKABLE void editTodo(const QString& id);
    Q_INVOKABLE void deleteTodo(const QString& id);
    Q_INVOKABLE void openLink(const QString& id);
    Q_INVOKABLE void undoDeletion();
    Q_INVOKABLE void dismissFeedback();
    // Lets an editor's due-date control count days by this panel's clock and calendar.
    Q_INVOKABLE void adoptTime(QObject* dueDateLogic) const;
    // Works the list out again for the present moment: the day may have changed while
    // the panel was hidden.
    Q_INVOKABLE void refresh();

    // Property readers.
    QString selectedTabName() const;
    QString selectedFilterName() const;
    QVariant selectedCategoryValue() const;
    QString selectedTodoIDText() const;
    int selectedRow() const;
    QVariantMap editingTodoValue() const;

Q_SIGNALS:
    void selectedTabChanged();
    void selectedFilterChanged();
    void selectedCategoryChanged();
    void selectedTodoIDChanged();
    void selectedRowChanged();
    void isPinnedChanged();
    void isCreatingTodoChanged();
    void editingTodoChanged();
    void filteredTodosChanged();
    void categoriesChanged();
    void subtitlesChanged();
    // The selection moved to a todo: the list brings it to the middle.
    void scrollToSelectionRequested();

private:
    struct FilterKey {
        std::uint64_t todosRevision = 0;
        TodoListFilter filter = TodoListFilter::all;
        std::optional<std::string> category;
        Date startOfDay;
        friend bool operator==(const FilterKey&, const FilterKey&) = default;
    };

    FilterKey currentKey() const;
    void todosChanged();
    void update(bool observe);
    void updateCategories();
    void setSelectedTodoID(std::optional<Uuid> id);
    void setCreating(bool creating);
    void setEditingTodo(std::optional<TodoItem> todo);
    void reportChildInteraction(bool before);
    std::optional<TodoItem> todo(const Uuid& id) const;
    bool deleteAndReport(const TodoItem& todo);

    AppState& appState_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<UrlOpener> urlOpener_;
    Calendar calendar_;
    Callbacks callbacks_;

    TodoPanelTab selectedTab_ = TodoPanelTab::todos;
    TodoListFilter selectedFilter_ = TodoListFilter::all;
    std::optional<std::string> selectedCategory_;
    std::optional<Uuid> selectedTodoID_;
    bool isPinned_ = false;
    bool isCreatingTodo_ = false;
    std::optional<TodoItem> editingTodo_;
    bool isPresentingDialog_ = false;
    FeedbackBanner<TodoFeedback> feedback_;

    std::uint64_t todosRevision_ = 0;
    mutable std::optional<FilterKey> filteredKey_;
    mutable std::vector<TodoItem> filtered_;
    std::vector<Uuid> observedIDs_;
    QVariantList categories_;
    TodoListModel list_;
};

} // namespace tavrilune
