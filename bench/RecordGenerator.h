#pragma once

// Realistic clipboard contents for benchmarks: texts from a few bytes to a few KiB in
// English and Chinese, links, file lists, the applications they came from and image
// files whose header tells their pixel size. Neither
// word list holds a q or an x, so a benchmark can plant a word no generated text has.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/support/ImageInfoReader.h"
#include "core/support/Uuid.h"

namespace tavrilune::bench {

constexpr const char* kWords[] = {
    "the",      "and",    "meeting", "report",   "budget",  "please",   "review", "attached", "tomorrow",
    "server",   "deploy", "config",  "error",    "value",   "function", "return", "string",   "memory",
    "window",   "layout", "paste",   "record",   "history", "folder",   "image",  "network",  "account",
    "password", "update", "install", "package",  "release", "branch",   "commit", "merge",    "ticket",
    "customer", "order",  "payment", "delivery", "address", "phone",    "email",  "calendar", "schedule",
    "project",  "design", "draft",   "final",    "version", "Hello",    "World",  "Café",     "naïve",
};
constexpr const char* kChinese[] = {
    "你好", "会议", "报告",   "预算", "请查看", "附件", "明天", "服务器", "部署", "配置",   "错误", "数值",
    "函数", "返回", "字符串", "内存", "窗口",   "布局", "粘贴", "记录",   "历史", "文件夹", "图片", "网络",
    "账户", "密码", "更新",   "安装", "，",     "。",   "发布", "分支",   "客户", "订单",   "付款", "地址",
};
constexpr const char* kSources[] = {
    "Firefox", "终端", "Visual Studio Code", "Slack", "微信", "LibreOffice Writer", "Thunderbird",
    "Files",   "GIMP", "Chromium",
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }
    bool chance(double probability) { return std::uniform_real_distribution<double>(0, 1)(random_) < probability; }

    // Half are a few words, a third a paragraph, the rest up to 4 KiB.
    std::string text() {
        const std::size_t roll = below(100);
        const std::size_t length = roll < 50 ? 5 + below(55) : roll < 85 ? 60 + below(540) : 600 + below(3500);
        const bool chinese = chance(0.25);
        std::string result;
        while (result.size() < length) {
            if (chinese) {
                result += kChinese[below(std::size(kChinese))];
            } else {
                result += kWords[below(std::size(kWords))];
                result += below(12) == 0 ? "\n" : " ";
            }
        }
        return result;
    }

    std::string link() {
        return fmt::format("https://{}.sample.org/{}/{}?id={}", kWords[below(std::size(kWords))],
                           kWords[below(std::size(kWords))], kWords[below(std::size(kWords))], below(100000));
    }

    std::string files() {
        std::string result;
        const std::size_t count = 1 + below(3);
        for (std::size_t i = 0; i < count; ++i) {
            result += fmt::format("{}/home/user/Documents/{}-{}.pdf", i == 0 ? "" : "\n",
                                  kWords[below(std::size(kWords))], below(1000));
        }
        return result;
    }

    Uuid uuid() {
        Uuid id;
        for (auto& byte : id.bytes) {
            byte = static_cast<std::uint8_t>(random_());
        }
        return id;
    }

private:
    std::mt19937 random_;
};

// A PNG signature and a whole header chunk, padded to `size` bytes: enough for the pixel
// size to be read, though not for decoding.
inline std::string pngBytes(std::uint32_t width, std::uint32_t height, std::size_t size) {
    const auto appendBigEndian = [](std::string& bytes, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    };
    std::string chunk = "IHDR";
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    chunk += std::string("\x08\x06\0\0\0", 5);
    std::string bytes = "\x89PNG\r\n\x1a\n";
    appendBigEndian(bytes, 13);
    bytes += chunk;
    appendBigEndian(bytes, HeaderImageInfoReader::pngChunkChecksum(chunk));
    bytes.resize(std::max(bytes.size(), size), '\0');
    return bytes;
}

} // namespace tavrilune::bench
