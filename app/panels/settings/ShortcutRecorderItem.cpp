#include "app/panels/settings/ShortcutRecorderItem.h"

#include <array>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/platform/QtKeyTranslator.h"
#include "app/platform/ShortcutRecorder.h"

namespace tavrilune {

namespace {

struct NamedSlot {
    const char* name;
    HotKeySlot (*make)();
};

constexpr std::array<NamedSlot, 10> kFixedSlots{{
    {"history", &HotKeySlot::history},
    {"todo", &HotKeySlot::todo},
    {"collage", &HotKeySlot::collage},
    {"screenshot", &HotKeySlot::screenshot},
    {"ocrScreenshot", &HotKeySlot::ocrScreenshot},
    {"pin", &HotKeySlot::pin},
    {"copy", &HotKeySlot::copy},
    {"previousScreenshotRegion", &HotKeySlot::previousScreenshotRegion},
    {"nextScreenshotRegion", &HotKeySlot::nextScreenshotRegion},
    {"favorite", &HotKeySlot::favorite},
}};

} // namespace

ShortcutRecorderItem::ShortcutRecorderItem(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
}

ShortcutRecorderItem::~ShortcutRecorderItem() = default;

std::optional<HotKeySlot> ShortcutRecorderItem::slotNamed(const QString& name, const QString& ruleID) {
    if (name == QStringLiteral("quickAction")) {
        const std::optional<Uuid> id = Uuid::fromString(ruleID.toStdString());
        return id ? std::optional<HotKeySlot>(HotKeySlot::quickAction(*id)) : std::nullopt;
    }
    for (const NamedSlot& slot : kFixedSlots) {
        if (name == QLatin1String(slot.name)) {
            return slot.make();
        }
    }
    return std::nullopt;
}

void ShortcutRecorderItem::setPanel(SettingsPanelModel* panel) {
    if (panel == panel_) {
        return;
    }
    if (panel_) {
        disconnect(panel_, nullptr, this, nullptr);
    }
    recorder_.reset();
    panel_ = panel;
    connectRecorder();
    Q_EMIT panelChanged();
    Q_EMIT stateChanged();
}

void ShortcutRecorderItem::setSlotName(const QString& name) {
    if (name == slotName_) {
        return;
    }
    slotName_ = name;
    showDraftKey();
    Q_EMIT slotChanged();
}

void ShortcutRecorderItem::setRuleID(const QString& ruleID) {
    if (ruleID == ruleID_) {
        return;
    }
    ruleID_ = ruleID;
    showDraftKey();
    Q_EMIT slotChanged();
}

void ShortcutRecorderItem::setAllowsUnmodified(bool allows) {
    if (allows == allowsUnmodified_) {
        return;
    }
    allowsUnmodified_ = allows;
    if (recorder_) {
        recorder_->setAllowsUnmodified(allows);
    }
    Q_EMIT allowsUnmodifiedChanged();
}

QString ShortcutRecorderItem::title() const {
    return recorder_ ? QString::fromStdString(recorder_->title()) : QString();
}

bool ShortcutRecorderItem::isRecording() const { return recorder_ && recorder_->isRecording(); }

void ShortcutRecorderItem::connectRecorder() {
    if (!panel_ || !panel_->shortcutRecording()) {
        return;
    }
    recorder_ = panel_->shortcutRecording()->makeRecorder(HotKey::unset(), allowsUnmodified_);
    recorder_->onChange = [this](const HotKey& hotKey) {
        const std::optional<HotKeySlot> slot = slotNamed(slotName_, ruleID_);
        if (panel_ && slot) {
            panel_->setAssignmentBinding(*slot, hotKey);
        }
    };
    recorder_->onBeep = [this] {
        if (panel_) {
            panel_->beep();
        }
    };
    connect(panel_, &SettingsPanelModel::hotKeyDraftsChanged, this, &ShortcutRecorderItem::showDraftKey);
    showDraftKey();
}

void ShortcutRecorderItem::showDraftKey() {
    if (!recorder_ || !panel_) {
        return;
    }
    const std::optional<HotKeySlot> slot = slotNamed(slotName_, ruleID_);
    recorder_->setHotKey(slot ? panel_->assignmentBinding(*slot) : HotKey::unset());
    Q_EMIT stateChanged();
}

void ShortcutRecorderItem::startRecording() {
    if (!recorder_) {
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    recorder_->startRecording();
    Q_EMIT stateChanged();
}

void ShortcutRecorderItem::mousePressEvent(QMouseEvent* event) {
    event->accept();
    startRecording();
}

void ShortcutRecorderItem::keyPressEvent(QKeyEvent* event) {
    if (!recorder_) {
        event->ignore();
        return;
    }
    if (!recorder_->isRecording()) {
        // Space and Return start recording from the keyboard; every other key (Tab
        // among them) goes on as usual.
        if (event->modifiers() == Qt::NoModifier &&
            (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            startRecording();
            return;
        }
        event->ignore();
        return;
    }
    event->accept();
    const std::optional<KeyEvent> key = QtKeyTranslator::translate(*event);
    if (!key) {
        return; // a modifier on its own
    }
    (void)recorder_->keyDown(*key);
    // The recorder showed the pressed key; what the drafts hold after the assignment
    // (the old key after a refusal) is what stays.
    showDraftKey();
}

void ShortcutRecorderItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (!recorder_) {
        return;
    }
    if (change == ItemActiveFocusHasChanged && !value.boolValue) {
        recorder_->focusLost();
        showDraftKey();
    } else if (change == ItemSceneChange && value.window == nullptr) {
        recorder_->removedFromWindow();
        showDraftKey();
    }
}

} // namespace tavrilune
