#include "app/panels/history/HistoryInspectorBinding.h"

#include <cmath>

#include <QDateTime>

#include "core/qrcode/QRCodeFactory.h"

namespace tavrilune {

HistoryInspectorBinding::HistoryInspectorBinding(QObject* parent)
    : HistoryModelBinding({&HistoryPanelViewModel::inspectorModeChanged, &HistoryPanelViewModel::todoFormChanged,
                           &HistoryPanelViewModel::qrContentChanged, &HistoryPanelViewModel::qrErrorMessageChanged,
                           &HistoryPanelViewModel::selectedItemIDChanged,
                           &HistoryPanelViewModel::displayedItemsChanged},
                          parent) {}

QString HistoryInspectorBinding::switchMode() const {
    return model_ && model_->inspectorMode() == HistoryInspectorMode::qrCode() ? QStringLiteral("qrCode")
                                                                               : QStringLiteral("todo");
}

bool HistoryInspectorBinding::isTodoMode() const {
    return model_ && model_->inspectorMode() == HistoryInspectorMode::todo();
}

QString HistoryInspectorBinding::todoTitle() const {
    return model_ ? QString::fromStdString(model_->todoTitle()) : QString();
}

void HistoryInspectorBinding::setTodoTitle(const QString& title) {
    if (model_ && title != todoTitle()) {
        model_->setTodoTitle(title.toStdString());
    }
}

int HistoryInspectorBinding::priority() const {
    return model_ ? static_cast<int>(model_->priority()) : static_cast<int>(TodoPriority::normal);
}

void HistoryInspectorBinding::setPriority(int priority) {
    if (model_ && priority >= 0 && priority <= static_cast<int>(TodoPriority::high) && priority != this->priority()) {
        model_->setPriority(static_cast<TodoPriority>(priority));
    }
}

QString HistoryInspectorBinding::categoryPath() const {
    return model_ ? QString::fromStdString(model_->categoryPath()) : QString();
}

void HistoryInspectorBinding::setCategoryPath(const QString& path) {
    if (model_ && path != categoryPath()) {
        model_->setCategoryPath(path.toStdString());
    }
}

bool HistoryInspectorBinding::hasDueDate() const { return model_ && model_->hasDueDate(); }

void HistoryInspectorBinding::setHasDueDate(bool on) {
    if (model_ && on != hasDueDate()) {
        model_->setHasDueDate(on);
    }
}

QVariant HistoryInspectorBinding::dueDate() const {
    if (!model_ || !model_->dueDate()) {
        return QVariant::fromValue(nullptr);
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(model_->dueDate()->secondsSince1970 * 1000));
}

void HistoryInspectorBinding::setDueDate(const QVariant& date) {
    if (!model_) {
        return;
    }
    const QDateTime dateTime = date.toDateTime();
    if (date.metaType() != QMetaType::fromType<QDateTime>() || !dateTime.isValid()) {
        model_->setDueDate(std::nullopt);
        return;
    }
    model_->setDueDateBinding(Date::fromSecondsSince1970(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000));
}

QString HistoryInspectorBinding::qrContent() const {
    return model_ ? QString::fromStdString(model_->qrContent()) : QString();
}

void HistoryInspectorBinding::setQRContent(const QString& content) {
    if (model_ && content != qrContent()) {
        model_->setQRContent(content.toStdString());
    }
}

QString HistoryInspectorBinding::qrErrorMessage() const { return model_ ? model_->qrErrorMessageQ() : QString(); }

bool HistoryInspectorBinding::qrSupported() const {
    if (!model_) {
        return false;
    }
    const std::optional<ClipboardRecord> record = model_->selectedRecord();
    return record && QRCodeFactory::defaultContent(*record).has_value();
}

bool HistoryInspectorBinding::canCreateTodo() const { return model_ && model_->canCreateTodo(); }

bool HistoryInspectorBinding::canGenerateQRCode() const { return model_ && model_->canGenerateQRCode(); }

void HistoryInspectorBinding::chooseMode(const QString& mode) {
    if (!model_) {
        return;
    }
    model_->openInspector(mode == QStringLiteral("qrCode") ? HistoryInspectorMode::qrCode()
                                                           : HistoryInspectorMode::todo());
    // The switch shows the model's mode again when the choice changed nothing.
    Q_EMIT changed();
}

void HistoryInspectorBinding::createTodo() {
    if (model_ && model_->canCreateTodo()) {
        model_->createTodoFromSelection();
    }
}

void HistoryInspectorBinding::generateQRCode() {
    if (model_ && model_->canGenerateQRCode()) {
        model_->generateQRCodeFromSelection();
    }
}

void HistoryInspectorBinding::close() {
    if (model_) {
        model_->setInspectorMode(std::nullopt);
    }
}

} // namespace tavrilune
