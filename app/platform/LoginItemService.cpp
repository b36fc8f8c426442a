#include "app/platform/LoginItemService.h"

#include <cstring>
#include <system_error>

namespace tavrilune {

namespace {

std::string describe(LoginItemError::Case errorCase, int errorNumber) {
    switch (errorCase) {
    case LoginItemError::Case::symbolicLink: return "自启动文件是符号链接，已拒绝修改。";
    case LoginItemError::Case::programUnknown: return "无法确定程序的位置。";
    case LoginItemError::Case::fileSystem:
        return "无法更新自启动文件（" + std::generic_category().message(errorNumber) + "）。";
    }
    return {};
}

} // namespace

LoginItemError::LoginItemError(Case errorCase, int errorNumber)
    : std::runtime_error(describe(errorCase, errorNumber)), case_(errorCase), errorNumber_(errorNumber) {}

} // namespace tavrilune
