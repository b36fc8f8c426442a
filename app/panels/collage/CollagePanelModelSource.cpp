// The collage panel's image source: the history's images it lists, and filling slots
// from them.

#include <utility>

#include <fmt/format.h>

#include "app/panels/collage/CollagePanelModel.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

CollageSlotImage slotImageOf(const ClipboardRecord& record) {
    return CollageSlotImage{record.id, record.imagePath.value_or(std::string())};
}

// The listed records, (id, path) pairs in order: a reload that finds the same list
// changes nothing.
bool sameListing(const std::vector<ClipboardRecord>& a, const std::vector<ClipboardRecord>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (a[index].id != b[index].id || a[index].imagePath != b[index].imagePath) {
            return false;
        }
    }
    return true;
}

} // namespace

// MARK: Listing

void CollagePanelModel::reloadImagePage() {
    cancelImageReload();
    imageReload_.emplace();
    (void)loadImagePage(*imageReload_);
}

void CollagePanelModel::cancelImageReload() {
    if (imageReload_) {
        imageReload_->request_stop();
        imageReload_.reset();
    }
}

QCoro::Task<> CollagePanelModel::loadImagePage(std::stop_source stop) {
    const QPointer<CollagePanelModel> self(this);
    std::vector<ClipboardRecord> records = co_await dependencies_.appState.historyRecordWindow(
        HistoryQuery::Kind::image, imageListPageSize, imageListLimit, stop.get_token());
    // The store hands back what it gathered before the stop; that partial list is
    // never shown.
    if (!self || stop.stop_requested()) {
        co_return;
    }
    imageReload_.reset();
    std::erase_if(records, [](const ClipboardRecord& record) { return !record.imagePath; });
    setPagedImageRecords(std::move(records));
}

void CollagePanelModel::setPagedImageRecords(std::vector<ClipboardRecord> records) {
    if (sameListing(records, pagedImageRecords_)) {
        pagedImageRecords_ = std::move(records);
        return;
    }
    pagedImageRecords_ = std::move(records);
    Q_EMIT imageRecordsChanged();
}

// MARK: Filling

void CollagePanelModel::fillFromRecord(const ClipboardRecord& record) {
    if (!record.imagePath) {
        return;
    }
    const int count = slotCount();
    std::map<int, CollageSlotImage> images =
        CollageFillPolicy::assignmentsAfterClick(slotImages_, count, selectedSlotID_, slotImageOf(record));
    // A slot that receives the very image it held keeps its pan and zoom.
    std::map<int, CollageImagePlacement> placements = slotPlacements_;
    for (const auto& [slot, image] : images) {
        const auto before = slotImages_.find(slot);
        if (before == slotImages_.end() || before->second != image) {
            placements.insert_or_assign(slot, CollageImagePlacement::identity());
        }
    }
    std::optional<int> nextEmpty;
    for (int slot = 0; slot < count && !nextEmpty; ++slot) {
        if (!images.contains(slot)) {
            nextEmpty = slot;
        }
    }
    setSlotImages(std::move(images));
    setSlotPlacements(std::move(placements));
    if (nextEmpty) {
        setSelectedSlotID(nextEmpty);
    } else if (!selectedSlotID_) {
        setSelectedSlotID(count - 1);
    }
}

void CollagePanelModel::fillFromRecord(const QString& recordID) {
    const std::optional<Uuid> id = Uuid::fromString(recordID.toStdString());
    for (const ClipboardRecord& record : pagedImageRecords_) {
        if (id && record.id == *id) {
            fillFromRecord(record);
            return;
        }
    }
}

void CollagePanelModel::autoFill() {
    std::vector<CollageSlotImage> candidates;
    for (const ClipboardRecord& record : pagedImageRecords_) {
        if (record.imagePath) {
            candidates.push_back(slotImageOf(record));
        }
    }
    std::map<int, CollageSlotImage> images = CollageFillPolicy::autoFilled(slotImages_, slotCount(), candidates);
    std::map<int, CollageImagePlacement> placements = slotPlacements_;
    int filled = 0;
    for (const auto& entry : images) {
        if (!slotImages_.contains(entry.first)) {
            placements.insert_or_assign(entry.first, CollageImagePlacement::identity());
            ++filled;
        }
    }
    setSelectedSlotID(std::nullopt);
    if (filled == 0) {
        return;
    }
    setSlotImages(std::move(images));
    setSlotPlacements(std::move(placements));
    showStatus(fmt::format("已填入 {} 张图片", filled));
}

// MARK: Derived values

int CollagePanelModel::filledSlotCount() const {
    const int count = slotCount();
    int filled = 0;
    for (const auto& entry : slotImages_) {
        if (entry.first >= 0 && entry.first < count) {
            ++filled;
        }
    }
    return filled;
}

std::map<Uuid, int> CollagePanelModel::slotNumberByRecordID() const {
    std::map<Uuid, int> numbers;
    // Slots come in id order, so the first one seen is the smallest.
    for (const auto& [slot, image] : slotImages_) {
        if (image.recordID) {
            numbers.emplace(*image.recordID, slot + 1);
        }
    }
    return numbers;
}

bool CollagePanelModel::canAutoFill() const {
    if (filledSlotCount() >= slotCount()) {
        return false;
    }
    const std::map<Uuid, int> placed = slotNumberByRecordID();
    for (const ClipboardRecord& record : pagedImageRecords_) {
        if (!placed.contains(record.id)) {
            return true;
        }
    }
    return false;
}

QVariantList CollagePanelModel::imageRecordsValue() const {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(pagedImageRecords_.size()));
    for (const ClipboardRecord& record : pagedImageRecords_) {
        list.append(QVariantMap{{QStringLiteral("recordID"), QString::fromStdString(record.id.uuidString())},
                                {QStringLiteral("path"), QString::fromStdString(record.imagePath.value_or(""))}});
    }
    return list;
}

QVariantMap CollagePanelModel::slotNumberByRecordIDValue() const {
    QVariantMap numbers;
    for (const auto& [id, number] : slotNumberByRecordID()) {
        numbers.insert(QString::fromStdString(id.uuidString()), number);
    }
    return numbers;
}

} // namespace tavrilune
