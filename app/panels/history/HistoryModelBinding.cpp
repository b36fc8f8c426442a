#include "app/panels/history/HistoryModelBinding.h"

#include "app/panels/history/HistoryPanelViewModel.h"

namespace tavrilune {

HistoryModelBinding::HistoryModelBinding(std::initializer_list<ModelSignal> followed, QObject* parent)
    : QObject(parent), followed_(followed) {}

void HistoryModelBinding::setModel(HistoryPanelViewModel* model) {
    if (model_ == model) {
        return;
    }
    if (model_) {
        model_->disconnect(this);
    }
    model_ = model;
    if (model_) {
        for (const ModelSignal signal : followed_) {
            connect(model_, signal, this, &HistoryModelBinding::modelStateChanged);
        }
    }
    Q_EMIT modelChanged();
    modelStateChanged();
}

} // namespace tavrilune
