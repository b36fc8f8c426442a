#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/settings/SettingsPanelModel.h"

namespace tavrilune {

class ShortcutRecorder;

// The input side of a shortcut field: it records the next key press into one hot-key
// slot of the settings drafts. A click starts recording and takes the keyboard; while
// it records, global hot keys let go of their keys (through the process-wide recording
// state), so a combination the program itself holds still reaches the field. It shows
// the slot's draft key and follows the drafts as they change.
class ShortcutRecorderItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrilune::SettingsPanelModel* panel READ panel WRITE setPanel NOTIFY panelChanged FINAL)
    // "history", "todo", "collage", "screenshot", "ocrScreenshot", "pin", "copy",
    // "previousScreenshotRegion", "nextScreenshotRegion", "favorite", or "quickAction"
    // with `ruleID`.
    Q_PROPERTY(QString slot READ slotName WRITE setSlotName NOTIFY slotChanged FINAL)
    Q_PROPERTY(QString ruleID READ ruleID WRITE setRuleID NOTIFY slotChanged FINAL)
    // Whether punctuation keys may be recorded without a modifier.
    Q_PROPERTY(
        bool allowsUnmodified READ allowsUnmodified WRITE setAllowsUnmodified NOTIFY allowsUnmodifiedChanged FINAL)
    // "按下快捷键" while recording, otherwise the key ("Ctrl+Shift+K", "未设置").
    Q_PROPERTY(QString title READ title NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool recording READ isRecording NOTIFY stateChanged FINAL)

public:
    explicit ShortcutRecorderItem(QQuickItem* parent = nullptr);
    ~ShortcutRecorderItem() override;

    // The slot a name stands for; nothing for an unknown name or a rule without an id.
    static std::optional<HotKeySlot> slotNamed(const QString& name, const QString& ruleID);

    SettingsPanelModel* panel() const { return panel_; }
    void setPanel(SettingsPanelModel* panel);
    QString slotName() const { return slotName_; }
    void setSlotName(const QString& name);
    QString ruleID() const { return ruleID_; }
    void setRuleID(const QString& ruleID);
    bool allowsUnmodified() const { return allowsUnmodified_; }
    void setAllowsUnmodified(bool allows);
    QString title() const;
    bool isRecording() const;

    // Starts recording as a click does.
    Q_INVOKABLE void startRecording();

Q_SIGNALS:
    void panelChanged();
    void slotChanged();
    void allowsUnmodifiedChanged();
    void stateChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Makes the recorder once the panel is known, and shows the slot's key.
    void connectRecorder();
    // Shows the slot's draft key again (ignored while recording).
    void showDraftKey();

    QPointer<SettingsPanelModel> panel_;
    QString slotName_;
    QString ruleID_;
    bool allowsUnmodified_ = false;
    std::unique_ptr<ShortcutRecorder> recorder_;
};

} // namespace tavrilune
