#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clipboard/Pasteboard.h"

namespace tavrilune {

// An in-memory pasteboard for tests. Contents are set as another program would set
// them (moving the change count); the program's own writes are recorded and, unless
// refused, replace the contents.
class FakePasteboard final : public Pasteboard {
public:
    // One offered type; no data means the owner fails to deliver it.
    struct Representation {
        std::string type;
        std::optional<PasteboardBytes> data;
    };
    struct Item {
        std::vector<Representation> representations;
    };

    struct Write {
        enum class Kind { clear, items, fileURLs, image };
        Kind kind = Kind::clear;
        std::vector<PasteboardItem> items;
        std::vector<std::string> paths;
        bool accepted = true;
        std::optional<PasteboardImage> image;
    };

    static PasteboardBytes bytes(std::string_view text) { return PasteboardBytes(text.begin(), text.end()); }

    // Replaces the contents and moves the change count.
    void setItems(std::vector<Item> items);
    // Types the pasteboard offers outside any item (after the items' types).
    void setBoardOnlyRepresentations(std::vector<Representation> representations);
    void setFileURLPaths(std::optional<std::vector<std::string>> paths);
    // Another program wrote without changing what this one sees.
    void moveChangeCount() { ++changeCount_; }

    // Runs after every data or string read, e.g. to move the change count mid-capture.
    std::function<void()> onRead;
    // The writes of writeItems, writeFileURLs and writeImage fail (clearContents still
    // empties).
    bool refusesWrites = false;
    // Every clear and write, in order.
    std::vector<Write> writes;
    // Number of data and string reads so far.
    int readCount = 0;
    // What givenUpRead answers.
    std::optional<std::string> givenUp;

    // Calls the handler of setReadsFinishedHandler, as an answer coming in would.
    void finishReads() {
        if (readsFinished_) {
            readsFinished_();
        }
    }
    void setReadsFinishedHandler(std::function<void()> handler) override { readsFinished_ = std::move(handler); }
    std::optional<std::string> givenUpRead() override { return givenUp; }

    std::int64_t changeCount() override { return changeCount_; }
    std::vector<std::string> types() override;
    std::optional<std::string> availableType(std::span<const std::string_view> types) override;
    std::size_t itemCount() override { return items_.size(); }
    std::vector<std::string> itemTypes(std::size_t item) override;
    std::optional<PasteboardBytes> itemData(std::size_t item, std::string_view type) override;
    std::optional<PasteboardBytes> data(std::string_view type) override;
    std::optional<std::string> string(std::string_view type) override;
    std::optional<std::vector<std::string>> fileURLPaths() override { return fileURLPaths_; }
    void clearContents() override;
    bool writeItems(const std::vector<PasteboardItem>& items) override;
    bool writeFileURLs(const std::vector<std::string>& paths) override;
    bool writeImage(const PasteboardImage& image) override;

    // The bytes of `type` in the first item of the last write; absent when that write
    // held no items or none of that type.
    std::optional<std::string> lastWritten(std::string_view type) const;
    // The picture the program wrote as it is, until the next clear or write.
    const std::optional<PasteboardImage>& image() const { return image_; }

private:
    void didRead();

    std::int64_t changeCount_ = 1;
    std::vector<Item> items_;
    std::vector<Representation> boardOnly_;
    std::optional<std::vector<std::string>> fileURLPaths_;
    std::optional<PasteboardImage> image_;
    std::function<void()> readsFinished_;
};

} // namespace tavrilune
