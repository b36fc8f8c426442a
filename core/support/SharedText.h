#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrilune {

// An optional text that copies share: copying one copies a pointer. A long text (at
// least `sharedFromBytes`) is also shared with every other live SharedText of the same
// characters, however it was made, so that the history's copies of a record (the
// store's window, each panel's page, a text read back from the database) hold one
// buffer between them. Reads look like std::optional<std::string>'s; the text itself
// never changes, assigning replaces it.
class SharedText {
public:
    static constexpr std::size_t sharedFromBytes = 16 * 1024;

    SharedText() = default;
    SharedText(std::nullopt_t) {}
    SharedText(std::string text);
    SharedText(const char* text) : SharedText(std::string(text)) {}
    SharedText(std::optional<std::string> text);

    SharedText& operator=(std::nullopt_t) {
        text_.reset();
        return *this;
    }

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // Like std::optional's: the text must be there.
    const std::string& operator*() const { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    // Throws std::bad_optional_access when there is no text.
    const std::string& value() const;
    std::string value_or(std::string fallback) const { return text_ ? *text_ : std::move(fallback); }
    void reset() { text_.reset(); }

    operator std::optional<std::string>() const { return text_ ? std::optional<std::string>(*text_) : std::nullopt; }

    // Whether both hold the same buffer: true for copies and for long equal texts.
    bool sharesBufferWith(const SharedText& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.text_ == b.text_ || (a.text_ && b.text_ && *a.text_ == *b.text_);
    }
    friend bool operator==(const SharedText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!b || *a.text_ == *b);
    }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const SharedText& a, const std::string& b) { return a == std::string_view(b); }
    friend bool operator==(const SharedText& a, std::nullopt_t) { return !a.text_; }

private:
    std::shared_ptr<const std::string> text_;
};

} // namespace tavrilune
