#include "app/panels/history/HistoryFeedback.h"

#include <fmt/format.h>

namespace tavrilune {

std::string HistoryFeedback::message() const {
    switch (feedbackCase) {
    case Case::historyDeleted: return count < 1 ? "没有可删除的记录" : fmt::format("已删除 {} 条记录", count);
    case Case::groupCreated: return count < 1 ? "已新建收藏夹" : fmt::format("已新建收藏夹，放入 {} 条记录", count);
    case Case::groupCollecting: return "正在收集到「" + name + "」，之后复制的内容会自动放进去";
    case Case::groupCollectingStopped: return "已停止收集到「" + name + "」";
    case Case::groupDeleted: return "已删除收藏夹「" + name + "」，里面的记录仍是收藏";
    case Case::addedToGroup:
        return count <= 1 ? "已收藏到「" + name + "」" : fmt::format("已把 {} 条记录收藏到「{}」", count, name);
    case Case::removedFromGroup: return "已移出「" + name + "」";
    case Case::favoritedRecords: return fmt::format("已收藏 {} 条记录", count);
    case Case::unfavoritedRecords: return fmt::format("已取消收藏 {} 条记录", count);
    case Case::todoCreated: return "待办已创建";
    case Case::qrCodeCreated: return "二维码已生成";
    case Case::qrCodeCreatedAndCopied: return "二维码已生成并复制";
    case Case::recordDeleted: return "复制记录已删除";
    case Case::todoDeleted: return "待办已删除";
    case Case::qrCodeCopied: return "二维码图片已复制";
    case Case::qrCodeDeleted: return "二维码已删除";
    case Case::qrCodeCopyFailed: return "二维码图片复制失败";
    case Case::pinFailed: return "无法贴图，请选择有效的记录";
    case Case::persistenceFailed: return "数据库保存失败，操作已回滚";
    case Case::dragAcceptedNatively: return "已拖放到目标应用";
    case Case::dragPastedToTarget: return "已粘贴到目标应用";
    case Case::dragCopiedToClipboardOnly: return "已复制到剪贴板";
    case Case::dragCancelled: return "已取消拖放";
    // X11 asks for no accessibility permission: pasting needs the XTEST extension.
    case Case::dragNeedsPermission: return "需要 X 服务器提供 XTEST 扩展才能粘贴到其他应用";
    case Case::dragCopyFailed: return "无法复制到剪贴板：原始数据不可用，或文件已被移动或删除。";
    }
    return {};
}

std::string HistoryFeedback::systemImage() const {
    switch (feedbackCase) {
    case Case::historyDeleted:
    case Case::groupDeleted:
    case Case::recordDeleted:
    case Case::todoDeleted:
    case Case::qrCodeDeleted: return "trash.fill";
    case Case::groupCreated:
    case Case::addedToGroup:
    case Case::removedFromGroup: return "folder.fill";
    case Case::groupCollecting:
    case Case::groupCollectingStopped: return "tray.and.arrow.down.fill";
    case Case::favoritedRecords:
    case Case::unfavoritedRecords: return "star.fill";
    case Case::todoCreated: return "checkmark.circle.fill";
    case Case::qrCodeCreated:
    case Case::qrCodeCreatedAndCopied:
    case Case::qrCodeCopied: return "qrcode";
    case Case::qrCodeCopyFailed:
    case Case::pinFailed:
    case Case::persistenceFailed:
    case Case::dragCopyFailed: return "exclamationmark.triangle.fill";
    case Case::dragAcceptedNatively:
    case Case::dragPastedToTarget: return "arrow.down.doc.fill";
    case Case::dragCopiedToClipboardOnly: return "doc.on.clipboard";
    case Case::dragCancelled: return "xmark.circle";
    case Case::dragNeedsPermission: return "lock.shield";
    }
    return {};
}

ThemePaletteRole HistoryFeedback::tint() const {
    switch (feedbackCase) {
    case Case::historyDeleted:
    case Case::recordDeleted:
    case Case::todoDeleted:
    case Case::qrCodeDeleted:
    case Case::qrCodeCopyFailed:
    case Case::pinFailed:
    case Case::persistenceFailed:
    case Case::dragCopyFailed: return ThemePaletteRole::danger;
    case Case::groupCreated:
    case Case::groupCollecting:
    case Case::addedToGroup:
    case Case::dragAcceptedNatively:
    case Case::dragPastedToTarget: return ThemePaletteRole::accent;
    case Case::groupCollectingStopped:
    case Case::groupDeleted:
    case Case::removedFromGroup:
    case Case::dragCopiedToClipboardOnly:
    case Case::dragCancelled: return ThemePaletteRole::textMuted;
    case Case::favoritedRecords:
    case Case::unfavoritedRecords:
    case Case::dragNeedsPermission: return ThemePaletteRole::warning;
    case Case::todoCreated:
    case Case::qrCodeCreated:
    case Case::qrCodeCreatedAndCopied:
    case Case::qrCodeCopied: return ThemePaletteRole::success;
    }
    return ThemePaletteRole::accent;
}

} // namespace tavrilune
