#include "app/panels/history/GroupEditorBinding.h"

namespace tavrilune {

GroupEditorBinding::GroupEditorBinding(QObject* parent)
    : HistoryModelBinding({&HistoryPanelViewModel::groupDraftChanged, &HistoryPanelViewModel::inspectorModeChanged},
                          parent) {}

bool GroupEditorBinding::isNew() const {
    return model_ && model_->inspectorMode() &&
           model_->inspectorMode()->modeCase == HistoryInspectorMode::Case::newGroup;
}

int GroupEditorBinding::recordCount() const {
    return isNew() ? static_cast<int>(model_->groupDraftRecordIDs().size()) : 0;
}

QString GroupEditorBinding::name() const {
    return model_ ? QString::fromStdString(model_->groupDraftName()) : QString();
}

void GroupEditorBinding::setName(const QString& name) {
    if (model_ && name != this->name()) {
        model_->setGroupDraftName(name.toStdString());
    }
}

// A stored index may lie anywhere; its low three bits pick the colour.
int GroupEditorBinding::colorIndex() const { return model_ ? static_cast<int>(model_->groupDraftColorIndex() & 7) : 0; }

void GroupEditorBinding::setColorIndex(int index) {
    if (model_ && model_->groupDraftColorIndex() != index) {
        model_->setGroupDraftColorIndex(index);
    }
}

bool GroupEditorBinding::collects() const { return model_ && model_->groupDraftCollects(); }

void GroupEditorBinding::setCollects(bool collects) {
    if (model_ && model_->groupDraftCollects() != collects) {
        model_->setGroupDraftCollects(collects);
    }
}

void GroupEditorBinding::confirm() {
    if (model_) {
        model_->confirmGroupDraft();
    }
}

void GroupEditorBinding::cancel() {
    if (model_) {
        model_->setInspectorMode(std::nullopt);
    }
}

} // namespace tavrilune
