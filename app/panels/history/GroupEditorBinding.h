#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/HistoryModelBinding.h"
#include "app/panels/history/HistoryPanelViewModel.h"

namespace tavrilune {

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// The folder draft of a history panel's model as the folder editor edits it: whether
// the form creates or edits, how many records a new folder receives, the name, colour
// and collect switch, saving and closing. Main thread only.
class GroupEditorBinding : public tavrilune::HistoryModelBinding {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed FINAL)
    // Records a new folder receives; 0 while editing.
    Q_PROPERTY(int recordCount READ recordCount NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed FINAL)
    Q_PROPERTY(int colorIndex READ colorIndex WRITE setColorIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool collects READ collects WRITE setCollects NOTIFY changed FINAL)

public:
    explicit GroupEditorBinding(QObject* parent = nullptr);

    bool isNew() const;
    int recordCount() const;
    QString name() const;
    void setName(const QString& name);
    int colorIndex() const;
    void setColorIndex(int index);
    bool collects() const;
    void setCollects(bool collects);

    // Saves the draft; the model closes the form once the folder is stored.
    Q_INVOKABLE void confirm();
    // Closes the form; the draft is not saved.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    void modelStateChanged() override { Q_EMIT changed(); }
};

} // namespace tavrilune
