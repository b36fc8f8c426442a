#include "core/support/SharedText.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tavrilune {

namespace {

// Every live long text by the hash of its characters. Records are read on the
// persistence queue and made on the main thread, so the table has a lock. Entries of
// texts that have gone are dropped whenever the table has doubled since the last sweep.
class LongTextTable {
public:
    std::shared_ptr<const std::string> share(std::string text) {
        const std::size_t key = std::hash<std::string_view>{}(text);
        const std::lock_guard lock(mutex_);
        const auto [first, last] = texts_.equal_range(key);
        for (auto entry = first; entry != last; ++entry) {
            if (std::shared_ptr<const std::string> live = entry->second.lock(); live && *live == text) {
                return live;
            }
        }
        auto made = std::make_shared<const std::string>(std::move(text));
        texts_.emplace(key, made);
        if (texts_.size() >= 2 * sweptSize_) {
            std::erase_if(texts_, [](const auto& entry) { return entry.second.expired(); });
            sweptSize_ = std::max<std::size_t>(texts_.size(), 16);
        }
        return made;
    }

private:
    std::mutex mutex_;
    std::unordered_multimap<std::size_t, std::weak_ptr<const std::string>> texts_;
    std::size_t sweptSize_ = 16;
};

LongTextTable& longTexts() {
    static LongTextTable* table = new LongTextTable;
    return *table;
}

} // namespace

SharedText::SharedText(std::string text)
    : text_(text.size() >= sharedFromBytes ? longTexts().share(std::move(text))
                                           : std::make_shared<const std::string>(std::move(text))) {}

SharedText::SharedText(std::optional<std::string> text) {
    if (text) {
        *this = SharedText(std::move(*text));
    }
}

const std::string& SharedText::value() const {
    if (!text_) {
        throw std::bad_optional_access();
    }
    return *text_;
}

} // namespace tavrilune
