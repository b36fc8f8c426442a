#include <algorithm>

#include <fmt/format.h>

#include "app/panels/settings/SettingsPanelModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/state/AppState.h"

namespace tavrilune {

using SettingsPanelSupport::option;

namespace {

std::string titleOf(const HotKeySlot& slot) { return std::string(slot.settingsTitle()); }

std::optional<Uuid> ruleIDFrom(const QString& text) { return Uuid::fromString(text.toStdString()); }

} // namespace

// MARK: Drafts

HotKeyAssignmentSet SettingsPanelModel::draftAssignmentSet() const {
    return HotKeyAssignmentSet{historyHotKey_,
                               todoHotKey_,
                               collageHotKey_,
                               screenshotHotKey_,
                               ocrScreenshotHotKey_,
                               pinHotKey_,
                               copyHotKey_,
                               previousScreenshotRegionHotKey_,
                               nextScreenshotRegionHotKey_,
                               quickActions_,
                               favoriteHotKey_};
}

void SettingsPanelModel::applyDraftAssignment(const HotKeyAssignmentSet& set) {
    setHistoryHotKey(set.history);
    setTodoHotKey(set.todo);
    setCollageHotKey(set.collage);
    setScreenshotHotKey(set.screenshot);
    setOcrScreenshotHotKey(set.ocrScreenshot);
    setPinHotKey(set.pin);
    setCopyHotKey(set.copy);
    setPreviousScreenshotRegionHotKey(set.previousScreenshotRegion);
    setNextScreenshotRegionHotKey(set.nextScreenshotRegion);
    setQuickActions(set.quickActions);
    setFavoriteHotKey(set.favorite);
}

bool SettingsPanelModel::hotKeysHaveChanges() const {
    return !(draftAssignmentSet() == HotKeyAssignmentSet::from(settings()));
}

HotKey SettingsPanelModel::assignmentBinding(const HotKeySlot& slot) const { return draftAssignmentSet().hotKey(slot); }

void SettingsPanelModel::setAssignmentBinding(const HotKeySlot& slot, const HotKey& hotKey) {
    applyHotKeyAssignment(hotKey, slot);
}

// MARK: Assignment

void SettingsPanelModel::applyHotKeyAssignment(const HotKey& hotKey, const HotKeySlot& slot) {
    // Reloading the drafts below writes back into the shortcut fields, whose writes come
    // here again: those must not start a second assignment.
    if (isApplyingHotKeyAssignment_) {
        return;
    }
    if (hotKey == draftAssignmentSet().hotKey(slot)) {
        return;
    }
    setIsApplyingHotKeyAssignment(true);
    const HotKeyAssignResult result = HotKeyAssignmentPolicy::assign(hotKey, slot, draftAssignmentSet());
    if (result.rejected && result.blockedBy) {
        appState_.setHotKeyMessage(
            fmt::format("该组合已被「{}」占用，截图快捷键不会被替换。", result.blockedBy->settingsTitle()));
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::settings,
            fmt::format("assign rejected slot={} blockedBy={}", titleOf(slot), titleOf(*result.blockedBy)));
        setIsApplyingHotKeyAssignment(false);
        return;
    }

    applyDraftAssignment(result.set);
    const bool applied = appState_.applyHotKeys(result.set);
    // After a refusal or a failed save the stored keys come back.
    applyDraftAssignment(HotKeyAssignmentSet::from(settings()));
    if (applied && !result.cleared.empty()) {
        std::vector<std::string> titles;
        for (const HotKeySlot& cleared : result.cleared) {
            titles.push_back(result.set.settingsTitle(cleared));
        }
        const std::string list = fmt::format("{}", fmt::join(titles, "、"));
        appState_.setHotKeyMessage(fmt::format("已与「{}」冲突，已清空该项并应用当前快捷键。", list));
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings,
            fmt::format("assign cleared {} for {}", list, titleOf(slot)));
    }
    setIsApplyingHotKeyAssignment(false);
}

void SettingsPanelModel::applyDraftHotKeys(const HotKeyAssignmentSet& set) {
    (void)appState_.applyHotKeys(set);
    applyDraftAssignment(HotKeyAssignmentSet::from(settings()));
}

void SettingsPanelModel::applyHotKeyDrafts() { applyDraftHotKeys(draftAssignmentSet()); }

void SettingsPanelModel::restoreDefaultHotKeys() {
    // The user's own rules give way to the default rules too.
    applyDraftHotKeys(HotKeyAssignmentSet::from(AppSettings::defaults()));
}

// MARK: The message line

SettingsPanelModel::HotKeyMessageStyle SettingsPanelModel::hotKeyMessageStyle(std::string_view message) {
    if (message.starts_with("快捷键已应用")) {
        return HotKeyMessageStyle::success;
    }
    if (message.find("失败") != std::string_view::npos || message.find("其他应用") != std::string_view::npos) {
        return HotKeyMessageStyle::danger;
    }
    return HotKeyMessageStyle::warning;
}

QString SettingsPanelModel::hotKeyMessageText() const {
    return QString::fromStdString(appState_.hotKeyMessage().value_or(""));
}

QString SettingsPanelModel::hotKeyMessageStyleName() const {
    switch (hotKeyMessageStyle(appState_.hotKeyMessage().value_or(""))) {
    case HotKeyMessageStyle::success: return QStringLiteral("success");
    case HotKeyMessageStyle::danger: return QStringLiteral("danger");
    case HotKeyMessageStyle::warning: break;
    }
    return QStringLiteral("warning");
}

// MARK: Quick-action rules

QVariantList SettingsPanelModel::quickActionActionOptions() const {
    QVariantList options;
    for (const QuickAction action : allQuickActions()) {
        options.append(option(rawValue(action), title(action)));
    }
    return options;
}

QVariantList SettingsPanelModel::quickActionSourceOptions() const {
    QVariantList options;
    for (const QuickActionSource source : allQuickActionSources()) {
        options.append(option(rawValue(source), title(source)));
    }
    return options;
}

QVariantList SettingsPanelModel::quickActionPositionOptions() const {
    QVariantList options;
    for (int position = 1; position <= 5; ++position) {
        options.append(QVariantMap{{QStringLiteral("value"), position},
                                   {QStringLiteral("title"), qString(fmt::format("第 {} 项", position))}});
    }
    return options;
}

void SettingsPanelModel::addQuickActionRule() {
    HotKeyAssignmentSet set = draftAssignmentSet();
    QuickActionBinding rule;
    rule.id = dependencies_.uuids ? dependencies_.uuids->next() : RandomUuidSource().next();
    set.quickActions.push_back(rule);
    applyDraftHotKeys(set);
}

void SettingsPanelModel::deleteQuickActionRule(const QString& ruleID) {
    const std::optional<Uuid> id = ruleIDFrom(ruleID);
    if (!id) {
        return;
    }
    HotKeyAssignmentSet set = draftAssignmentSet();
    std::erase_if(set.quickActions, [&](const QuickActionBinding& rule) { return rule.id == *id; });
    applyDraftHotKeys(set);
}

template <typename T>
void SettingsPanelModel::setQuickActionField(const Uuid& ruleID, T QuickActionBinding::*field, T value) {
    HotKeyAssignmentSet set = draftAssignmentSet();
    const auto rule = std::find_if(set.quickActions.begin(), set.quickActions.end(),
                                   [&](const QuickActionBinding& candidate) { return candidate.id == ruleID; });
    if (rule == set.quickActions.end()) {
        return;
    }
    (*rule).*field = value;
    applyDraftHotKeys(set);
}

void SettingsPanelModel::setQuickActionAction(const Uuid& ruleID, QuickAction action) {
    setQuickActionField(ruleID, &QuickActionBinding::action, action);
}

void SettingsPanelModel::setQuickActionSource(const Uuid& ruleID, QuickActionSource source) {
    setQuickActionField(ruleID, &QuickActionBinding::source, source);
}

void SettingsPanelModel::setQuickActionPosition(const Uuid& ruleID, std::int64_t position) {
    // The menu offers 1 to 5 only; anything else could never be registered.
    if (position < 1 || position > 5) {
        return;
    }
    setQuickActionField(ruleID, &QuickActionBinding::position, position);
}

void SettingsPanelModel::setQuickActionAction(const QString& ruleID, const QString& action) {
    const auto id = ruleIDFrom(ruleID);
    const auto parsed = fromRawValue<QuickAction>(action.toStdString());
    if (id && parsed) {
        setQuickActionAction(*id, *parsed);
    }
}

void SettingsPanelModel::setQuickActionSource(const QString& ruleID, const QString& source) {
    const auto id = ruleIDFrom(ruleID);
    const auto parsed = fromRawValue<QuickActionSource>(source.toStdString());
    if (id && parsed) {
        setQuickActionSource(*id, *parsed);
    }
}

void SettingsPanelModel::setQuickActionPosition(const QString& ruleID, int position) {
    if (const auto id = ruleIDFrom(ruleID)) {
        setQuickActionPosition(*id, static_cast<std::int64_t>(position));
    }
}

void SettingsPanelModel::beep() const {
    if (dependencies_.beep) {
        dependencies_.beep();
    }
}

} // namespace tavrilune
