#include "core/qrcode/QRCodeFactory.h"

#include <utility>

#include "core/qrcode/QRCodeError.h"
#include "core/support/Text.h"

namespace tavrilune::QRCodeFactory {

namespace {

const std::string& candidate(const ClipboardRecord& record) {
    if (record.kind == ClipboardKind::link && record.urlString) {
        return *record.urlString;
    }
    return record.text ? *record.text : record.preview;
}

} // namespace

std::optional<std::string> defaultContent(const ClipboardRecord& record) {
    if (record.kind != ClipboardKind::text && record.kind != ClipboardKind::link) {
        return std::nullopt;
    }
    std::string content = Text::trimmed(candidate(record));
    if (content.empty()) {
        return std::nullopt;
    }
    return content;
}

std::string normalizedContent(std::string_view content) { return Text::trimmed(content); }

QRCodeRecord record(std::string_view content, std::string imagePath, std::optional<Uuid> sourceRecordID, Uuid id,
                    Date now) {
    std::string trimmed = Text::trimmed(content);
    if (trimmed.empty()) {
        throw QRCodeError::emptyContent();
    }
    return QRCodeRecord{.id = id,
                        .content = std::move(trimmed),
                        .imagePath = std::move(imagePath),
                        .sourceRecordID = sourceRecordID,
                        .createdAt = now};
}

} // namespace tavrilune::QRCodeFactory
