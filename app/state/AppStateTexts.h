#pragma once

#include <string_view>

// What the state store tells the user, word for word.
namespace tavrilune::AppStateTexts {

// Refusals of the corruption guard, one per kind of operation.
inline constexpr std::string_view saveRefused = "数据库处于损坏保护状态，本次修改未写入磁盘。";
inline constexpr std::string_view settingsRefused = "数据库处于损坏保护状态，本次设置未写入磁盘。";

inline constexpr std::string_view invalidHistoryLimits = "历史预算参数无效，未应用本次修改。";

// Failures: the prefix, then the error's description.
inline constexpr std::string_view saveFailedPrefix = "保存失败：";
inline constexpr std::string_view historyReadFailedPrefix = "读取历史失败：";
inline constexpr std::string_view groupsReadFailedPrefix = "读取收藏夹失败：";
inline constexpr std::string_view markUsedFailedPrefix = "使用记录更新时间保存失败：";
inline constexpr std::string_view budgetCleanupFailedPrefix = "历史预算清理失败：";
inline constexpr std::string_view launchAtLoginFailedPrefix = "开机自启动更新失败：";

inline constexpr std::string_view hotKeysApplied = "快捷键已应用。";
inline constexpr std::string_view hotKeyRegistrationFailed = "快捷键注册失败，可能被其他应用占用，请换一个组合。";
inline constexpr std::string_view hotKeySaveRolledBack = "快捷键保存失败，已回滚本次修改。";
inline constexpr std::string_view loadedHotKeyConflictsCleared = "部分快捷键冲突，已清空重复项。";

// The message of a migration that has just succeeded contains this.
inline constexpr std::string_view migratedMarker = "已安全迁移到 SQLite";
inline constexpr std::string_view migrationCountMismatchState = "SQLite 与 JSON 迁移档案数量不一致。";
inline constexpr std::string_view migrationCountMismatch = "迁移校验失败：SQLite 与原 JSON 数量不一致，已停止写入。";

} // namespace tavrilune::AppStateTexts
