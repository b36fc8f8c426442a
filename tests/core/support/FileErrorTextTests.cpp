#include "core/support/FileErrorText.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(FileErrorTextTest, NamesTheCausesAUserCanActOnAndNumbersTheRest) {
    const struct {
        int errorNumber;
        std::string text;
    } cases[] = {
        {ENOSPC, "磁盘空间不足。"},        {EDQUOT, "磁盘空间不足。"}, {EACCES, "没有写入权限。"},
        {EPERM, "没有写入权限。"},         {EROFS, "没有写入权限。"},  {ENOENT, "文件夹不存在。"},
        {EIO, "无法写入文件（错误 5）。"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.errorNumber);
        EXPECT_EQ(fileErrorText(testCase.errorNumber), testCase.text);
    }
}

} // namespace
} // namespace tavrilune
