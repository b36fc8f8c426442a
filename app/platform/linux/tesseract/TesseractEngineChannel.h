#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/linux/tesseract/TesseractEngine.h"

// What the recognizer and the engine program say to each other over the socket between
// them. Every message is its length (4 bytes) and then its fields, numbers in this
// machine's order: both ends are built together and run on the same machine.
namespace tavrilune::tesseract_engine::channel {

// The engine program's end of the socket.
inline constexpr int kProgramSocket = 3;
// The most descriptors one message carries.
inline constexpr std::size_t kMostDescriptors = 2;
// The signal that stops a recognition; its value is the number of the request it stops.
// A stop that arrives after its request was answered finds another number and does nothing.
inline constexpr int kStopSignal = SIGUSR1;

enum class Request : std::uint32_t { setPage = 1, layoutLines, recognize, clear, copy };
enum class Answer : std::uint32_t { done = 0, stopped, failed };

class Writer {
public:
    void number(std::uint32_t value) { append(&value, sizeof value); }
    void integer(int value) { append(&value, sizeof value); }
    void real(float value) { append(&value, sizeof value); }
    void text(const std::string& value) {
        number(static_cast<std::uint32_t>(value.size()));
        append(value.data(), value.size());
    }
    void box(const TextPixelBox& value) {
        integer(value.x);
        integer(value.y);
        integer(value.width);
        integer(value.height);
    }
    void layoutLines(const std::vector<LayoutLine>& lines) {
        number(static_cast<std::uint32_t>(lines.size()));
        for (const LayoutLine& line : lines) {
            box(line.box);
            integer(line.block);
        }
    }
    void readLines(const std::vector<ReadLine>& lines) {
        number(static_cast<std::uint32_t>(lines.size()));
        for (const ReadLine& read : lines) {
            box(read.line.box);
            number(static_cast<std::uint32_t>(read.line.words.size()));
            for (const TextWord& word : read.line.words) {
                box(word.box);
                integer(word.spacesBefore);
                number(static_cast<std::uint32_t>(word.symbols.size()));
                for (const TextSymbol& symbol : word.symbols) {
                    box(symbol.box);
                    text(symbol.text);
                }
            }
            number(static_cast<std::uint32_t>(read.wordConfidences.size()));
            for (const float confidence : read.wordConfidences) {
                real(confidence);
            }
        }
    }

    // Sends the message, followed by `tail` as part of it (a page's pixels, sent without
    // a copy), and with duplicates of `descriptors` for the other end; false when the other
    // end has gone.
    bool send(int socket, std::span<const std::uint8_t> tail = {}, std::span<const int> descriptors = {}) {
        const auto length = static_cast<std::uint32_t>(bytes_.size() - sizeof(std::uint32_t) + tail.size());
        std::memcpy(bytes_.data(), &length, sizeof length);
        std::span<const std::uint8_t> head = bytes_;
        if (!descriptors.empty()) {
            const ssize_t sent = sendWith(socket, head, descriptors);
            if (sent <= 0) {
                return false;
            }
            head = head.subspan(static_cast<std::size_t>(sent));
        }
        return sendAll(socket, head) && sendAll(socket, tail);
    }

private:
    void append(const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }

    // Sends a first part of `data` with `descriptors` (at most kMostDescriptors).
    static ssize_t sendWith(int socket, std::span<const std::uint8_t> data, std::span<const int> descriptors) {
        iovec part{const_cast<std::uint8_t*>(data.data()), data.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
        for (;;) {
            const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
            if (sent >= 0 || errno != EINTR) {
                return sent;
            }
        }
    }

    static bool sendAll(int socket, std::span<const std::uint8_t> data) {
        while (!data.empty()) {
            // MSG_NOSIGNAL: an end that has gone is an answer, not a SIGPIPE.
            const ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent <= 0) {
                return false;
            }
            data = data.subspan(static_cast<std::size_t>(sent));
        }
        return true;
    }

    std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(sizeof(std::uint32_t));
};

// One message received whole; reading past its end, or a count larger than what is left,
// marks it spoiled and yields zeros from then on.
class Reader {
public:
    Reader() = default;
    ~Reader() { closeDescriptors(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False when the other end has gone or sent less than a message.
    bool receive(int socket) {
        closeDescriptors();
        std::uint32_t length = 0;
        if (!receiveAll(socket, &length, sizeof length)) {
            return false;
        }
        bytes_.resize(length);
        offset_ = 0;
        spoiled_ = false;
        return receiveAll(socket, bytes_.data(), length);
    }

    // The descriptors that came with the message, now the caller's to close.
    std::vector<int> takeDescriptors() { return std::exchange(descriptors_, {}); }

    bool spoiled() const { return spoiled_; }
    std::span<const std::uint8_t> rest() const { return std::span(bytes_).subspan(offset_); }

    std::uint32_t number() { return take<std::uint32_t>(); }
    int integer() { return take<int>(); }
    float real() { return take<float>(); }
    std::string text() {
        const std::uint32_t size = count(1);
        std::string value(reinterpret_cast<const char*>(bytes_.data() + offset_), size);
        offset_ += size;
        return value;
    }
    TextPixelBox box() {
        TextPixelBox value;
        value.x = integer();
        value.y = integer();
        value.width = integer();
        value.height = integer();
        return value;
    }
    std::vector<LayoutLine> layoutLines() {
        std::vector<LayoutLine> lines(count(5 * sizeof(int)));
        for (LayoutLine& line : lines) {
            line.box = box();
            line.block = integer();
        }
        return lines;
    }
    std::vector<ReadLine> readLines() {
        std::vector<ReadLine> lines(count(6 * sizeof(int)));
        for (ReadLine& read : lines) {
            read.line.box = box();
            read.line.words.resize(count(6 * sizeof(int)));
            for (TextWord& word : read.line.words) {
                word.box = box();
                word.spacesBefore = integer();
                word.symbols.resize(count(5 * sizeof(int)));
                for (TextSymbol& symbol : word.symbols) {
                    symbol.box = box();
                    symbol.text = text();
                }
            }
            read.wordConfidences.resize(count(sizeof(float)));
            for (float& confidence : read.wordConfidences) {
                confidence = real();
            }
        }
        return lines;
    }

private:
    template <typename Value>
    Value take() {
        Value value{};
        if (spoiled_ || bytes_.size() - offset_ < sizeof value) {
            spoiled_ = true;
            return value;
        }
        std::memcpy(&value, bytes_.data() + offset_, sizeof value);
        offset_ += sizeof value;
        return value;
    }

    // A count of items of at least `leastSize` bytes each, never more than the rest holds.
    std::uint32_t count(std::size_t leastSize) {
        const std::uint32_t value = number();
        if (spoiled_ || value > (bytes_.size() - offset_) / leastSize) {
            spoiled_ = true;
            return 0;
        }
        return value;
    }

    bool receiveAll(int socket, void* data, std::size_t size) {
        auto* at = static_cast<std::uint8_t*>(data);
        while (size > 0) {
            iovec part{at, size};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)];
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
            if (received < 0 && errno == EINTR) {
                continue;
            }
            keepDescriptors(message);
            if (received <= 0) {
                return false;
            }
            at += received;
            size -= static_cast<std::size_t>(received);
        }
        return true;
    }

    void keepDescriptors(msghdr& message) {
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
                continue;
            }
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t index = 0; index < count; ++index) {
                int descriptor = -1;
                std::memcpy(&descriptor, CMSG_DATA(header) + index * sizeof(int), sizeof descriptor);
                descriptors_.push_back(descriptor);
            }
        }
    }

    void closeDescriptors() {
        for (const int descriptor : descriptors_) {
            ::close(descriptor);
        }
        descriptors_.clear();
    }

    std::vector<std::uint8_t> bytes_;
    std::vector<int> descriptors_;
    std::size_t offset_ = 0;
    bool spoiled_ = false;
};

} // namespace tavrilune::tesseract_engine::channel
