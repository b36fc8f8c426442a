#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

class HistoryPanelViewModel;

// The base of the forms' bindings to a history panel's model: it holds the model a view
// sets and tells the binding whenever one of the model's signals it follows fires.
class HistoryModelBinding : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(tavrilune::HistoryPanelViewModel* model READ model WRITE setModel NOTIFY modelChanged FINAL)

public:
    using ModelSignal = void (HistoryPanelViewModel::*)();

    HistoryPanelViewModel* model() const { return model_; }
    void setModel(HistoryPanelViewModel* model);

Q_SIGNALS:
    void modelChanged();

protected:
    HistoryModelBinding(std::initializer_list<ModelSignal> followed, QObject* parent);
    // The model, or what the binding shows of it, changed.
    virtual void modelStateChanged() = 0;

    QPointer<HistoryPanelViewModel> model_;

private:
    std::vector<ModelSignal> followed_;
};

} // namespace tavrilune
