#include "app/panels/todo/TodoPanelModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include <QDateTime>
#include <QUrl>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/DueDateLogic.h"
#include "app/platform/QtStrings.h"
#include "app/state/AppState.h"
#include "core/clipboard/ClipboardStore.h"

namespace tavrilune {

namespace {

// Stored key codes of the keys the panel handles.
constexpr std::uint32_t kKeyN = 45;
constexpr std::uint32_t kKeyReturn = 36;
constexpr std::uint32_t kKeySpace = 49;
constexpr std::uint32_t kKeyDelete = 51;
constexpr std::uint32_t kKeyEscape = 53;
constexpr std::uint32_t kKeyDown = 125;
constexpr std::uint32_t kKeyUp = 126;

std::optional<Date> dateOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QDateTime>()) {
        return std::nullopt;
    }
    const QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    return Date::fromSecondsSince1970(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000);
}

QVariant dateValue(const std::optional<Date>& date) {
    if (!date || !std::isfinite(date->secondsSince1970)) {
        return QVariant::fromValue(nullptr);
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(date->secondsSince1970 * 1000));
}

TodoPriority priorityAt(int index) {
    const auto& all = allTodoPriorities();
    if (index < 0 || index >= static_cast<int>(all.size())) {
        return TodoPriority::normal;
    }
    return all[static_cast<std::size_t>(index)];
}

int indexOf(TodoPriority priority) {
    const auto& all = allTodoPriorities();
    return static_cast<int>(std::find(all.begin(), all.end(), priority) - all.begin());
}

TodoDraft draftOf(const QString& title, const QString& detail, const QString& categoryPath,
                  const QString& externalLinkString, const QVariant& dueDate, int priority) {
    return TodoDraft{
        title.toStdString(), detail.toStdString(), categoryPath.toStdString(), externalLinkString.toStdString(),
        dateOf(dueDate),     priorityAt(priority)};
}

FeedbackLook lookOf(TodoFeedback feedback) {
    switch (feedback) {
    case TodoFeedback::todoCreated: return {"todoCreated", "待办已创建", "checkmark.circle.fill", "success", ""};
    case TodoFeedback::todoUpdated: return {"todoUpdated", "待办已更新", "checkmark.circle.fill", "success", ""};
    case TodoFeedback::todoDeleted: return {"todoDeleted", "待办已删除", "trash.fill", "danger", "撤销"};
    case TodoFeedback::persistenceFailed: break;
    }
    return {"persistenceFailed", "数据库保存失败，操作已回滚", "exclamationmark.triangle.fill", "danger", ""};
}

std::optional<Uuid> uuidOf(const QString& id) { return Uuid::fromString(id.toStdString()); }

// A link opens only when it reads as a whole URL that names its scheme.
bool parsesAsURL(const std::string& link) {
    const QUrl url(qString(link), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

} // namespace

TodoPanelModel::TodoPanelModel(Dependencies dependencies, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      appState_(dependencies.appState),
      clock_(std::move(dependencies.clock)),
      scheduler_(std::move(dependencies.scheduler)),
      urlOpener_(std::move(dependencies.urlOpener)),
      calendar_(std::move(dependencies.calendar)),
      callbacks_(std::move(callbacks)),
      feedback_(scheduler_, &lookOf),
      list_(this) {
    connect(&appState_, &AppState::todosChanged, this, &TodoPanelModel::todosChanged);
    // The QR tab's header counts the codes.
    connect(&appState_, &AppState::qrCodesChanged, this, &TodoPanelModel::subtitlesChanged);
    updateCategories();
    // The first showing only draws: the observers answer changes from here on.
    update(false);
}

TodoPanelModel::~TodoPanelModel() {
    if (callbacks_.onAutoHideSuspensionChange) {
        callbacks_.onAutoHideSuspensionChange(false);
    }
}

// ---- Derived values

TodoPanelModel::FilterKey TodoPanelModel::currentKey() const {
    const Date now = clock_->now();
    Date day = now;
    try {
        day = calendar_.startOfDay(now);
    } catch (const std::out_of_range&) {
    }
    return FilterKey{todosRevision_, selectedFilter_, selectedCategory_, day};
}

const std::vector<TodoItem>& TodoPanelModel::filteredTodos() const {
    FilterKey key = currentKey();
    if (filteredKey_ != key) {
        filtered_ = TodoListPresentation::items(appState_.todos(), selectedFilter_, selectedCategory_, clock_->now(),
                                                calendar_);
        filteredKey_ = std::move(key);
    }
    return filtered_;
}

std::optional<TodoItem> TodoPanelModel::selectedTodo() const {
    if (!selectedTodoID_) {
        return std::nullopt;
    }
    const auto& shown = filteredTodos();
    const auto found =
        std::find_if(shown.begin(), shown.end(), [&](const TodoItem& todo) { return todo.id == *selectedTodoID_; });
    if (found == shown.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<TodoItem> TodoPanelModel::todo(const Uuid& id) const {
    const auto& todos = appState_.todos();
    const auto found = std::find_if(todos.begin(), todos.end(), [&](const TodoItem& todo) { return todo.id == id; });
    if (found == todos.end()) {
        return std::nullopt;
    }
    return *found;
}

QString TodoPanelModel::compactHeaderSubtitle() const {
    if (selectedTab_ == TodoPanelTab::qrCodes) {
        return QString::number(appState_.qrCodes().size()) + QStringLiteral(" 个");
    }
    return QString::number(filteredTodos().size()) + QStringLiteral(" 项");
}

QString TodoPanelModel::headerSubtitle() const {
    if (selectedTab_ == TodoPanelTab::qrCodes) {
        return QString::number(appState_.qrCodes().size()) + QStringLiteral(" 个二维码");
    }
    return QString::number(filteredTodos().size()) + QStringLiteral(" 项 · ") +
           (selectedCategory_ ? qString(*selectedCategory_) : QStringLiteral("全部"));
}

// ---- Observers

void TodoPanelModel::todosChanged() {
    ++todosRevision_;
    updateCategories();
    if (selectedCategory_) {
        const std::vector<std::string> paths = appState_.categoryPaths();
        if (std::find(paths.begin(), paths.end(), *selectedCategory_) == paths.end()) {
            selectCategory(std::nullopt);
            return;
        }
    }
    update(true);
}

void TodoPanelModel::update(bool observe) {
    const std::vector<TodoItem>& shown = filteredTodos();
    list_.update(shown, clock_->now(), calendar_);
    std::vector<Uuid> ids;
    ids.reserve(shown.size());
    for (const TodoItem& todo : shown) {
        ids.push_back(todo.id);
    }
    const bool idsChanged = ids != observedIDs_;
    observedIDs_ = std::move(ids);
    Q_EMIT filteredTodosChanged();
    Q_EMIT subtitlesChanged();
    Q_EMIT selectedRowChanged();
    if (idsChanged && observe) {
        ensureValidSelection();
    }
}

void TodoPanelModel::updateCategories() {
    std::unordered_map<std::string, int> counts;
    for (const TodoItem& todo : appState_.todos()) {
        ++counts[todo.categoryPath];
    }
    QVariantList next;
    next.push_back(QVariantMap{{QStringLiteral("title"), QStringLiteral("全部")},
                               {QStringLiteral("count"), static_cast<int>(appState_.todos().size())},
                               {QStringLiteral("path"), QVariant::fromValue(nullptr)},
                               {QStringLiteral("isSelected"), !selectedCategory_.has_value()}});
    for (const std::string& path : appState_.categoryPaths()) {
        next.push_back(QVariantMap{{QStringLiteral("title"), qString(path)},
                                   {QStringLiteral("count"), counts[path]},
                                   {QStringLiteral("path"), qString(path)},
                                   {QStringLiteral("isSelected"), selectedCategory_ == path}});
    }
    if (next != categories_) {
        categories_ = std::move(next);
        Q_EMIT categoriesChanged();
    }
}

void TodoPanelModel::refresh() { update(true); }

// ---- Selection

void TodoPanelModel::setSelectedTodoID(std::optional<Uuid> id) {
    if (id == selectedTodoID_) {
        return;
    }
    selectedTodoID_ = std::move(id);
    Q_EMIT selectedTodoIDChanged();
    Q_EMIT selectedRowChanged();
    if (selectedTodoID_) {
        Q_EMIT scrollToSelectionRequested();
    }
}

void TodoPanelModel::ensureValidSelection() {
    const auto& shown = filteredTodos();
    if (selectedTodoID_ &&
        std::any_of(shown.begin(), shown.end(), [&](const TodoItem& todo) { return todo.id == *selectedTodoID_; })) {
        return;
    }
    setSelectedTodoID(shown.empty() ? std::nullopt : std::optional<Uuid>(shown.front().id));
}

void TodoPanelModel::moveSelection(int offset) {
    const auto& shown = filteredTodos();
    if (shown.empty()) {
        return;
    }
    long current = 0;
    if (selectedTodoID_) {
        const auto found =
            std::find_if(shown.begin(), shown.end(), [&](const TodoItem& todo) { return todo.id == *selectedTodoID_; });
        if (found != shown.end()) {
            current = found - shown.begin();
        }
    }
    const long next = std::clamp<long>(current + offset, 0, static_cast<long>(shown.size()) - 1);
    setSelectedTodoID(shown[static_cast<std::size_t>(next)].id);
}

int TodoPanelModel::selectedRow() const { return selectedTodoID_ ? list_.rowOf(*selectedTodoID_) : -1; }

void TodoPanelModel::selectTodo(const std::optional<Uuid>& id) { setSelectedTodoID(id); }

// ---- Tabs and filters

void TodoPanelModel::selectTab(TodoPanelTab tab) {
    if (tab == selectedTab_) {
        return;
    }
    selectedTab_ = tab;
    Q_EMIT selectedTabChanged();
    Q_EMIT subtitlesChanged();
}

void TodoPanelModel::selectFilter(TodoListFilter filter) {
    if (filter == selectedFilter_) {
        return;
    }
    selectedFilter_ = filter;
    Q_EMIT selectedFilterChanged();
    update(true);
}

void TodoPanelModel::selectCategory(std::optional<std::string> category) {
    if (category == selectedCategory_) {
        return;
    }
    selectedCategory_ = std::move(category);
    Q_EMIT selectedCategoryChanged();
    updateCategories();
    update(true);
}

void TodoPanelModel::resetFilters() {
    selectCategory(std::nullopt);
    selectFilter(TodoListFilter::all);
}

void TodoPanelModel::togglePinned() {
    isPinned_ = !isPinned_;
    Q_EMIT isPinnedChanged();
    if (callbacks_.onTogglePinned) {
        callbacks_.onTogglePinned(isPinned_);
    }
}

void TodoPanelModel::close() {
    if (callbacks_.onClose) {
        callbacks_.onClose();
    }
}

// ---- Editors

void TodoPanelModel::reportChildInteraction(bool before) {
    const bool now = hasPresentedChildInteraction();
    if (now != before && callbacks_.onAutoHideSuspensionChange) {
        callbacks_.onAutoHideSuspensionChange(now);
    }
}

void TodoPanelModel::setCreating(bool creating) {
    if (creating == isCreatingTodo_) {
        return;
    }
    const bool before = hasPresentedChildInteraction();
    isCreatingTodo_ = creating;
    Q_EMIT isCreatingTodoChanged();
    reportChildInteraction(before);
}

void TodoPanelModel::setEditingTodo(std::optional<TodoItem> todo) {
    if (todo == editingTodo_) {
        return;
    }
    const bool before = hasPresentedChildInteraction();
    editingTodo_ = std::move(todo);
    Q_EMIT editingTodoChanged();
    reportChildInteraction(before);
}

void TodoPanelModel::beginCreating() { setCreating(true); }
void TodoPanelModel::cancelCreating() { setCreating(false); }
void TodoPanelModel::cancelEditing() { setEditingTodo(std::nullopt); }

bool TodoPanelModel::create(const TodoDraft& draft) {
    const std::optional<TodoItem> made =
        TodoFactory::standaloneTodo(draft.title, draft.detail, draft.categoryPath, draft.externalLinkString,
                                    draft.dueDate, draft.priority, clock_->now());
    if (!made || !appState_.addTodo(*made)) {
        return false;
    }
    setCreating(false);
    selectFilter(TodoListFilter::all);
    selectCategory(std::nullopt);
    setSelectedTodoID(appState_.todos().front().id);
    showFeedback(TodoFeedback::todoCreated);
    return true;
}

bool TodoPanelModel::saveEdit(const TodoDraft& draft) {
    if (!editingTodo_) {
        return false;
    }
    // The form carries dates to the millisecond: a due date handed back on the stored
    // one's millisecond is the stored date, not an edit.
    std::optional<Date> dueDate = draft.dueDate;
    if (dueDate && editingTodo_->dueDate &&
        std::abs(dueDate->secondsSince1970 - editingTodo_->dueDate->secondsSince1970) <= 0.0005) {
        dueDate = editingTodo_->dueDate;
    }
    if (!appState_.updateTodo(editingTodo_->id, draft.title, draft.detail, draft.categoryPath, draft.externalLinkString,
                              draft.priority, dueDate)) {
        return false;
    }
    setEditingTodo(std::nullopt);
    showFeedback(TodoFeedback::todoUpdated);
    return true;
}

// ---- Row commands

void TodoPanelModel::toggleTodo(const Uuid& id) {
    if (const auto found = todo(id)) {
        appState_.toggleTodo(*found);
    }
}

void TodoPanelModel::editTodo(const Uuid& id) {
    const auto found = todo(id);
    if (!found) {
        return;
    }
    setSelectedTodoID(id);
    setEditingTodo(found);
}

bool TodoPanelModel::deleteAndReport(const TodoItem& todo) {
    if (!appState_.deleteTodo(todo)) {
        showFeedback(TodoFeedback::persistenceFailed);
        return false;
    }
    ensureValidSelection();
    showFeedback(TodoFeedback::todoDeleted);
    return true;
}

void TodoPanelModel::deleteTodo(const Uuid& id) {
    if (const auto found = todo(id)) {
        deleteAndReport(*found);
    }
}

void TodoPanelModel::openLink(const Uuid& id) {
    const auto found = todo(id);
    if (!found || !found->externalLinkString || !parsesAsURL(*found->externalLinkString)) {
        return;
    }
    if (!urlOpener_->open(*found->externalLinkString)) {
        DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel,
                              "todo open link failed: no application took it");
    }
}

// ---- Keys

bool TodoPanelModel::handleKey(const KeyEvent& event, bool textInputFocused) {
    if ((event.modifierFlags & HotKey::commandFlag) != 0 && event.keyCode == kKeyN) {
        selectTab(TodoPanelTab::todos);
        setCreating(true);
        return true;
    }
    if (event.keyCode == kKeyEscape) {
        if (isCreatingTodo_) {
            setCreating(false);
        } else if (editingTodo_) {
            setEditingTodo(std::nullopt);
        } else {
            close();
        }
        return true;
    }
    if (textInputFocused || selectedTab_ == TodoPanelTab::qrCodes) {
        return false;
    }
    switch (event.keyCode) {
    case kKeyReturn: {
        std::optional<TodoItem> selected = selectedTodo();
        const bool consumed = selected.has_value();
        setEditingTodo(std::move(selected));
        return consumed;
    }
    case kKeySpace: {
        const auto selected = selectedTodo();
        if (selected) {
            appState_.toggleTodo(*selected);
        }
        return selected.has_value();
    }
    case kKeyDelete: {
        const auto selected = selectedTodo();
        if (selected) {
            deleteAndReport(*selected);
        }
        return selected.has_value();
    }
    case kKeyDown: moveSelection(1); return true;
    case kKeyUp: moveSelection(-1); return true;
    default: return false;
    }
}

// ---- Feedback

void TodoPanelModel::showFeedback(TodoFeedback kind) {
    feedback_.show(kind, kind == TodoFeedback::todoDeleted ? deletionFeedbackSeconds : feedbackSeconds);
}

void TodoPanelModel::setPresentingDialog(bool presenting) {
    if (presenting == isPresentingDialog_) {
        return;
    }
    const bool before = hasPresentedChildInteraction();
    isPresentingDialog_ = presenting;
    reportChildInteraction(before);
}

void TodoPanelModel::undoDeletion() {
    if (!appState_.undoLastTodoDeletion()) {
        showFeedback(TodoFeedback::persistenceFailed);
        return;
    }
    feedback_.clear();
    ensureValidSelection();
}

void TodoPanelModel::dismissFeedback() { feedback_.clear(); }

// ---- The view's side

void TodoPanelModel::selectTab(const QString& tab) {
    selectTab(tab == QStringLiteral("qrCodes") ? TodoPanelTab::qrCodes : TodoPanelTab::todos);
}

void TodoPanelModel::selectFilter(const QString& filter) {
    if (const auto parsed = fromRawValue<TodoListFilter>(filter.toStdString())) {
        selectFilter(*parsed);
    }
}

void TodoPanelModel::selectCategory(const QVariant& category) {
    if (category.isNull() || !category.canConvert<QString>()) {
        selectCategory(std::optional<std::string>());
        return;
    }
    selectCategory(std::optional<std::string>(category.toString().toStdString()));
}

void TodoPanelModel::selectTodo(const QString& id) {
    if (const auto parsed = uuidOf(id)) {
        setSelectedTodoID(parsed);
    }
}

bool TodoPanelModel::create(const QString& title, const QString& detail, const QString& categoryPath,
                            const QString& externalLinkString, const QVariant& dueDate, int priority) {
    return create(draftOf(title, detail, categoryPath, externalLinkString, dueDate, priority));
}

bool TodoPanelModel::saveEdit(const QString& title, const QString& detail, const QString& categoryPath,
                              const QString& externalLinkString, const QVariant& dueDate, int priority) {
    return saveEdit(draftOf(title, detail, categoryPath, externalLinkString, dueDate, priority));
}

void TodoPanelModel::toggleTodo(const QString& id) {
    if (const auto parsed = uuidOf(id)) {
        toggleTodo(*parsed);
    }
}

void TodoPanelModel::editTodo(const QString& id) {
    if (const auto parsed = uuidOf(id)) {
        editTodo(*parsed);
    }
}

void TodoPanelModel::deleteTodo(const QString& id) {
    if (const auto parsed = uuidOf(id)) {
        deleteTodo(*parsed);
    }
}

void TodoPanelModel::openLink(const QString& id) {
    if (const auto parsed = uuidOf(id)) {
        openLink(*parsed);
    }
}

void TodoPanelModel::adoptTime(QObject* dueDateLogic) const {
    if (auto* logic = qobject_cast<DueDateLogic*>(dueDateLogic)) {
        logic->useTime(*clock_, calendar_);
    }
}

QString TodoPanelModel::selectedTabName() const {
    return selectedTab_ == TodoPanelTab::qrCodes ? QStringLiteral("qrCodes") : QStringLiteral("todos");
}

QString TodoPanelModel::selectedFilterName() const { return qString(std::string(rawValue(selectedFilter_))); }

QVariant TodoPanelModel::selectedCategoryValue() const {
    return selectedCategory_ ? QVariant(qString(*selectedCategory_)) : QVariant::fromValue(nullptr);
}

QString TodoPanelModel::selectedTodoIDText() const {
    return selectedTodoID_ ? qString(selectedTodoID_->uuidString()) : QString();
}

QVariantMap TodoPanelModel::editingTodoValue() const {
    if (!editingTodo_) {
        return {};
    }
    const TodoItem& todo = *editingTodo_;
    return {{QStringLiteral("title"), qString(todo.title)},
            {QStringLiteral("detail"), qString(todo.detail)},
            {QStringLiteral("categoryPath"), qString(todo.categoryPath)},
            {QStringLiteral("externalLinkString"), qString(todo.externalLinkString.value_or(std::string()))},
            {QStringLiteral("priority"), indexOf(todo.priority)},
            {QStringLiteral("dueDate"), dateValue(todo.dueDate)}};
}

} // namespace tavrilune
