#pragma once

#include <memory>

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/settings/SettingsPanelModel.h"

namespace tavrilune {

class ScheduledTask;

// What a copyable label of the settings window knows: its value, and whether a copy of
// it succeeded within the last 1.4 s. A new copy restarts the 1.4 s; the label going
// away cancels the pending reset.
class SettingsCopyableLabelState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(tavrilune::SettingsPanelModel* panel READ panel WRITE setPanel NOTIFY panelChanged FINAL)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool didCopy READ didCopy NOTIFY didCopyChanged FINAL)
    // The label's text face in the theme in force.
    Q_PROPERTY(QFont font READ font NOTIFY fontChanged FINAL)

public:
    explicit SettingsCopyableLabelState(QObject* parent = nullptr);
    ~SettingsCopyableLabelState() override;

    SettingsPanelModel* panel() const { return panel_; }
    void setPanel(SettingsPanelModel* panel);
    QString value() const { return value_; }
    void setValue(const QString& value);
    bool didCopy() const { return didCopy_; }
    QFont font() const;

    // Puts the value on the clipboard; a failed write changes nothing.
    Q_INVOKABLE void copy();

Q_SIGNALS:
    void panelChanged();
    void valueChanged();
    void didCopyChanged();
    void fontChanged();

private:
    void setDidCopy(bool copied);

    QPointer<SettingsPanelModel> panel_;
    QString value_;
    bool didCopy_ = false;
    std::unique_ptr<ScheduledTask> resetTask_;
};

} // namespace tavrilune
