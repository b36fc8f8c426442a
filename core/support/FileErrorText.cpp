#include "core/support/FileErrorText.h"

#include <cerrno>

#include <fmt/format.h>

namespace tavrilune {

std::string fileErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足。";
    case EACCES:
    case EPERM:
    case EROFS: return "没有写入权限。";
    case ENOENT: return "文件夹不存在。";
    default: return fmt::format("无法写入文件（错误 {}）。", errorNumber);
    }
}

} // namespace tavrilune
