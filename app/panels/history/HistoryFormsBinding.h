#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/HistoryModelBinding.h"
#include "app/panels/history/HistoryPanelViewModel.h"

namespace tavrilune {

// The base is named with its namespace: the QML type registrar finds a base only by its
// full name, and tools that read the module would otherwise miss what it inherits.
// The to-todo and to-QR forms of a history panel's model as the inspector shows them:
// every value is the model's, every action a call into it. Main thread only.
class HistoryFormsBinding : public tavrilune::HistoryModelBinding {
    Q_OBJECT
    QML_ELEMENT
    // The mode switch: "todo" or "qrCode"; "todo" while no form is open.
    Q_PROPERTY(QString switchMode READ switchMode NOTIFY changed FINAL)
    // The todo form shows exactly in todo mode; every other mode shows the QR form.
    Q_PROPERTY(bool isTodoMode READ isTodoMode NOTIFY changed FINAL)
    Q_PROPERTY(QString todoTitle READ todoTitle WRITE setTodoTitle NOTIFY changed FINAL)
    // 0 low, 1 normal, 2 high.
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY changed FINAL)
    Q_PROPERTY(QString categoryPath READ categoryPath WRITE setCategoryPath NOTIFY changed FINAL)
    Q_PROPERTY(bool hasDueDate READ hasDueDate WRITE setHasDueDate NOTIFY changed FINAL)
    // A date, or null for none.
    Q_PROPERTY(QVariant dueDate READ dueDate WRITE setDueDate NOTIFY changed FINAL)
    Q_PROPERTY(QString qrContent READ qrContent WRITE setQRContent NOTIFY changed FINAL)
    Q_PROPERTY(QString qrErrorMessage READ qrErrorMessage NOTIFY changed FINAL)
    // A record is selected and a QR code can carry its content.
    Q_PROPERTY(bool qrSupported READ qrSupported NOTIFY changed FINAL)
    Q_PROPERTY(bool canCreateTodo READ canCreateTodo NOTIFY changed FINAL)
    Q_PROPERTY(bool canGenerateQRCode READ canGenerateQRCode NOTIFY changed FINAL)

public:
    explicit HistoryFormsBinding(QObject* parent = nullptr);

    QString switchMode() const;
    bool isTodoMode() const;
    QString todoTitle() const;
    void setTodoTitle(const QString& title);
    int priority() const;
    void setPriority(int priority);
    QString categoryPath() const;
    void setCategoryPath(const QString& path);
    bool hasDueDate() const;
    void setHasDueDate(bool on);
    QVariant dueDate() const;
    void setDueDate(const QVariant& date);
    QString qrContent() const;
    void setQRContent(const QString& content);
    QString qrErrorMessage() const;
    bool qrSupported() const;
    bool canCreateTodo() const;
    bool canGenerateQRCode() const;

    // The mode switch ("todo" or "qrCode"); nothing without a selected record.
    Q_INVOKABLE void chooseMode(const QString& mode);
    Q_INVOKABLE void createTodo();
    Q_INVOKABLE void generateQRCode();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    void modelStateChanged() override { Q_EMIT changed(); }
};

} // namespace tavrilune
