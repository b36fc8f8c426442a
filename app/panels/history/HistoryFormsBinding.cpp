#include "app/panels/history/HistoryFormsBinding.h"

#include <cmath>

#include <QDateTime>

#include "core/qrcode/QRCodeFactory.h"

namespace tavrilune {

HistoryFormsBinding::HistoryFormsBinding(QObject* parent)
    : HistoryModelBinding({&HistoryPanelViewModel::inspectorModeChanged, &HistoryPanelViewModel::todoFormChanged,
                           &HistoryPanelViewModel::qrContentChanged, &HistoryPanelViewModel::qrErrorMessageChanged,
                           &HistoryPanelViewModel::selectedItemIDChanged,
                           &HistoryPanelViewModel::displayedItemsChanged},
                          parent) {}

QString HistoryFormsBinding::switchMode() const {
    return model_ && model_->inspectorMode() == HistoryInspectorMode::qrCode() ? QStringLiteral("qrCode")
                                                                               : QStringLiteral("todo");
}

bool HistoryFormsBinding::isTodoMode() const {
    return model_ && model_->inspectorMode() == HistoryInspectorMode::todo();
}

QString HistoryFormsBinding::todoTitle() const {
    return model_ ? QString::fromStdString(model_->todoTitle()) : QString();
}

void HistoryFormsBinding::setTodoTitle(const QString& title) {
    if (model_ && title != todoTitle()) {
        model_->setTodoTitle(title.toStdString());
    }
}

int HistoryFormsBinding::priority() const {
    return model_ ? static_cast<int>(model_->priority()) : static_cast<int>(TodoPriority::normal);
}

void HistoryFormsBinding::setPriority(int priority) {
    if (model_ && priority >= 0 && priority <= static_cast<int>(TodoPriority::high) && priority != this->priority()) {
        model_->setPriority(static_cast<TodoPriority>(priority));
    }
}

QString HistoryFormsBinding::categoryPath() const {
    return model_ ? QString::fromStdString(model_->categoryPath()) : QString();
}

void HistoryFormsBinding::setCategoryPath(const QString& path) {
    if (model_ && path != categoryPath()) {
        model_->setCategoryPath(path.toStdString());
    }
}

bool HistoryFormsBinding::hasDueDate() const { return model_ && model_->hasDueDate(); }

void HistoryFormsBinding::setHasDueDate(bool on) {
    if (model_ && on != hasDueDate()) {
        model_->setHasDueDate(on);
    }
}

QVariant HistoryFormsBinding::dueDate() const {
    if (!model_ || !model_->dueDate()) {
        return QVariant::fromValue(nullptr);
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(model_->dueDate()->secondsSince1970 * 1000));
}

void HistoryFormsBinding::setDueDate(const QVariant& date) {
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

QString HistoryFormsBinding::qrContent() const {
    return model_ ? QString::fromStdString(model_->qrContent()) : QString();
}

void HistoryFormsBinding::setQRContent(const QString& content) {
    if (model_ && content != qrContent()) {
        model_->setQRContent(content.toStdString());
    }
}

QString HistoryFormsBinding::qrErrorMessage() const { return model_ ? model_->qrErrorMessageQ() : QString(); }

bool HistoryFormsBinding::qrSupported() const {
    if (!model_) {
        return false;
    }
    const std::optional<ClipboardRecord> record = model_->selectedRecord();
    return record && QRCodeFactory::defaultContent(*record).has_value();
}

bool HistoryFormsBinding::canCreateTodo() const { return model_ && model_->canCreateTodo(); }

bool HistoryFormsBinding::canGenerateQRCode() const { return model_ && model_->canGenerateQRCode(); }

void HistoryFormsBinding::chooseMode(const QString& mode) {
    if (!model_) {
        return;
    }
    model_->openInspector(mode == QStringLiteral("qrCode") ? HistoryInspectorMode::qrCode()
                                                           : HistoryInspectorMode::todo());
    // The switch shows the model's mode again when the choice changed nothing.
    Q_EMIT changed();
}

void HistoryFormsBinding::createTodo() {
    if (model_ && model_->canCreateTodo()) {
        model_->createTodoFromSelection();
    }
}

void HistoryFormsBinding::generateQRCode() {
    if (model_ && model_->canGenerateQRCode()) {
        model_->generateQRCodeFromSelection();
    }
}

void HistoryFormsBinding::close() {
    if (model_) {
        model_->setInspectorMode(std::nullopt);
    }
}

} // namespace tavrilune
