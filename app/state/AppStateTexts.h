#pragma once

#include <string_view>

// What the state store tells the user, word for word.
namespace tavrilune::AppStateTexts {

// Refusals of the corruption guard, one per kind of operation.
inline constexpr std::string_view saveRefused = "数据库处于损坏保护状态，本次修改未写入磁盘。";
inline constexpr std::string_view settingsRefused = "数据库处于损坏保护状态，本次设置未写入磁盘。";
inline constexpr std::string_view favoriteRefused = "数据库处于损坏保护状态，本次收藏未写入磁盘。";
inline constexpr std::string_view deletionRefused = "数据库处于损坏保护状态，本次删除未写入磁盘。";
inline constexpr std::string_view todoRefused = "数据库处于损坏保护状态，本次待办修改未写入磁盘。";
inline constexpr std::string_view todoDeletionRefused = "数据库处于损坏保护状态，本次待办删除未写入磁盘。";
inline constexpr std::string_view qrCodeRefused = "数据库处于损坏保护状态，本次二维码修改未写入磁盘。";
inline constexpr std::string_view qrCodeDeletionRefused = "数据库处于损坏保护状态，本次二维码删除未写入磁盘。";
inline constexpr std::string_view budgetRefused = "数据库处于损坏保护状态，本次预算未应用。";
inline constexpr std::string_view groupRefused = "数据库处于损坏保护状态，本次收藏夹修改未写入磁盘。";

inline constexpr std::string_view invalidHistoryLimits = "历史预算参数无效，未应用本次修改。";

// Failures: the prefix, then the error's description.
inline constexpr std::string_view saveFailedPrefix = "保存失败：";
inline constexpr std::string_view historyReadFailedPrefix = "读取历史失败：";
inline constexpr std::string_view groupsReadFailedPrefix = "读取收藏夹失败：";
inline constexpr std::string_view markUsedFailedPrefix = "使用记录更新时间保存失败：";
inline constexpr std::string_view budgetCleanupFailedPrefix = "历史预算清理失败：";
inline constexpr std::string_view launchAtLoginFailedPrefix = "开机自启动更新失败：";
inline constexpr std::string_view managedFileCleanupFailedPrefix = "资源文件清理失败：";
inline constexpr std::string_view favoriteFailedPrefix = "收藏保存失败：";
inline constexpr std::string_view deletionFailedPrefix = "删除失败：";
inline constexpr std::string_view todoFailedPrefix = "待办保存失败：";
inline constexpr std::string_view todoDeletionFailedPrefix = "待办删除失败：";
inline constexpr std::string_view qrCodeFailedPrefix = "二维码保存失败：";
inline constexpr std::string_view qrCodeDeletionFailedPrefix = "二维码删除失败：";
inline constexpr std::string_view budgetFailedPrefix = "历史预算保存失败：";
inline constexpr std::string_view loadMoreFailedPrefix = "读取更多历史失败：";
inline constexpr std::string_view historyDeletionFailedPrefix = "删除历史失败：";
inline constexpr std::string_view groupFailedPrefix = "收藏夹保存失败：";

inline constexpr std::string_view removalOutsideManagedFolder = "已阻止删除受管目录之外的文件。";
inline constexpr std::string_view defaultGroupName = "新收藏夹";

// The capture banner's words for a capture that could not become a record.
inline constexpr std::string_view captureTextTooLarge = "文本超过当前单条文本预算，已跳过。";
inline constexpr std::string_view captureImageTooLarge = "图片超过当前单张图片预算，已跳过。";
inline constexpr std::string_view captureImageOverBudget = "图片超过剪贴板历史的大小或像素预算，已跳过。";
inline constexpr std::string_view captureInvalidImage = "无法识别剪贴板图片，已跳过。";
inline constexpr std::string_view captureNotSaved = "无法保存剪贴板内容，请检查磁盘空间和文件权限。";
// Follows the start-up's sentence in the banner of a copy that storage refuses.
inline constexpr std::string_view captureNotWritten = "本次记录未写入磁盘。";

inline constexpr std::string_view hotKeysApplied = "快捷键已应用。";
inline constexpr std::string_view hotKeyRegistrationFailed = "快捷键注册失败，可能被其他应用占用，请换一个组合。";
inline constexpr std::string_view hotKeySaveRolledBack = "快捷键保存失败，已回滚本次修改。";
inline constexpr std::string_view loadedHotKeyConflictsCleared = "部分快捷键冲突，已清空重复项。";

// The message of a migration that has just succeeded contains this.
inline constexpr std::string_view migratedMarker = "已安全迁移到 SQLite";
inline constexpr std::string_view migrationCountMismatchState = "SQLite 与 JSON 迁移档案数量不一致。";
inline constexpr std::string_view migrationCountMismatch = "迁移校验失败：SQLite 与原 JSON 数量不一致，已停止写入。";

} // namespace tavrilune::AppStateTexts
