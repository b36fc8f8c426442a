#include "core/clipboard/fake/FakePasteboard.h"

#include <algorithm>

#include "core/support/Text.h"

namespace tavrilune {

namespace {

const FakePasteboard::Representation* find(const std::vector<FakePasteboard::Representation>& representations,
                                           std::string_view type) {
    const auto found = std::find_if(representations.begin(), representations.end(),
                                    [&](const auto& representation) { return representation.type == type; });
    return found == representations.end() ? nullptr : &*found;
}

} // namespace

void FakePasteboard::setItems(std::vector<Item> items) {
    items_ = std::move(items);
    image_.reset();
    ++changeCount_;
}

void FakePasteboard::setBoardOnlyRepresentations(std::vector<Representation> representations) {
    boardOnly_ = std::move(representations);
    ++changeCount_;
}

void FakePasteboard::setFileURLPaths(std::optional<std::vector<std::string>> paths) {
    fileURLPaths_ = std::move(paths);
    ++changeCount_;
}

std::vector<std::string> FakePasteboard::types() {
    std::vector<std::string> result;
    const auto add = [&](const std::string& type) {
        if (std::find(result.begin(), result.end(), type) == result.end()) {
            result.push_back(type);
        }
    };
    for (const Item& item : items_) {
        for (const Representation& representation : item.representations) {
            add(representation.type);
        }
    }
    for (const Representation& representation : boardOnly_) {
        add(representation.type);
    }
    return result;
}

std::optional<std::string> FakePasteboard::availableType(std::span<const std::string_view> types) {
    const std::vector<std::string> offered = this->types();
    for (std::string_view type : types) {
        if (std::find(offered.begin(), offered.end(), type) != offered.end()) {
            return std::string(type);
        }
    }
    return std::nullopt;
}

std::vector<std::string> FakePasteboard::itemTypes(std::size_t item) {
    std::vector<std::string> result;
    if (item < items_.size()) {
        for (const Representation& representation : items_[item].representations) {
            result.push_back(representation.type);
        }
    }
    return result;
}

std::optional<PasteboardBytes> FakePasteboard::itemData(std::size_t item, std::string_view type) {
    std::optional<PasteboardBytes> result;
    if (item < items_.size()) {
        if (const Representation* representation = find(items_[item].representations, type)) {
            result = representation->data;
        }
    }
    didRead();
    return result;
}

std::optional<PasteboardBytes> FakePasteboard::data(std::string_view type) {
    std::optional<PasteboardBytes> result;
    for (const Item& item : items_) {
        const Representation* representation = find(item.representations, type);
        if (representation && representation->data) {
            result = representation->data;
            break;
        }
    }
    if (!result) {
        if (const Representation* representation = find(boardOnly_, type)) {
            result = representation->data;
        }
    }
    didRead();
    return result;
}

std::optional<std::string> FakePasteboard::string(std::string_view type) {
    const std::optional<PasteboardBytes> bytes = data(type);
    if (!bytes) {
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    if (!Text::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

void FakePasteboard::clearContents() {
    items_.clear();
    boardOnly_.clear();
    fileURLPaths_.reset();
    image_.reset();
    ++changeCount_;
    writes.push_back({Write::Kind::clear});
}

bool FakePasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    writes.push_back({Write::Kind::items, items, {}, !refusesWrites});
    if (refusesWrites) {
        return false;
    }
    for (const PasteboardItem& written : items) {
        Item item;
        for (const auto& representation : written.representations()) {
            item.representations.push_back({representation.type, representation.data});
        }
        items_.push_back(std::move(item));
    }
    ++changeCount_;
    return true;
}

bool FakePasteboard::writeFileURLs(const std::vector<std::string>& paths) {
    writes.push_back({Write::Kind::fileURLs, {}, paths, !refusesWrites});
    if (refusesWrites) {
        return false;
    }
    fileURLPaths_ = paths;
    ++changeCount_;
    return true;
}

bool FakePasteboard::writeImage(const PasteboardImage& image) {
    writes.push_back({Write::Kind::image, {}, {}, !refusesWrites, image});
    if (refusesWrites) {
        return false;
    }
    image_ = image;
    ++changeCount_;
    return true;
}

void FakePasteboard::didRead() {
    ++readCount;
    if (onRead) {
        onRead();
    }
}

std::optional<std::string> FakePasteboard::lastWritten(std::string_view type) const {
    if (writes.empty() || writes.back().items.empty()) {
        return std::nullopt;
    }
    for (const auto& representation : writes.back().items.front().representations()) {
        if (representation.type == type) {
            return std::string(representation.data.begin(), representation.data.end());
        }
    }
    return std::nullopt;
}

} // namespace tavrilune
