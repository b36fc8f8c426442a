#include "core/model/ClipboardHistoryLimits.h"

#include <algorithm>

namespace tavrilune {

namespace {

struct FieldInfo {
    ClipboardHistoryLimitField field;
    std::string_view raw;
    std::string_view label;
};

constexpr std::array<FieldInfo, 7> kFieldInfo = {{
    {ClipboardHistoryLimitField::retentionDays, "retentionDays", "保留时间"},
    {ClipboardHistoryLimitField::recordCount, "recordCount", "历史记录上限"},
    {ClipboardHistoryLimitField::textItemBytes, "textItemBytes", "单条文本上限"},
    {ClipboardHistoryLimitField::totalTextBytes, "totalTextBytes", "文本总量上限"},
    {ClipboardHistoryLimitField::imageBytes, "imageBytes", "单张图片上限"},
    {ClipboardHistoryLimitField::imagePixels, "imagePixels", "单张图片像素上限"},
    {ClipboardHistoryLimitField::imageDiskBytes, "imageDiskBytes", "图片磁盘总量"},
}};

const FieldInfo& info(ClipboardHistoryLimitField field) { return kFieldInfo[static_cast<std::size_t>(field)]; }

std::string describe(ClipboardHistoryLimitsError::Case errorCase, ClipboardHistoryLimitField field) {
    std::string text(label(field));
    text +=
        errorCase == ClipboardHistoryLimitsError::Case::outOfRange ? "超出允许范围。" : "必须不小于对应的单项预算。";
    return text;
}

// One stored key per field, in field order, with a pointer to the member it fills.
struct StoredKey {
    std::string_view key;
    std::int64_t ClipboardHistoryLimits::*member;
};

constexpr std::array<StoredKey, 7> kStoredKeys = {{
    {"retentionDays", &ClipboardHistoryLimits::retentionDays},
    {"maximumRecordCount", &ClipboardHistoryLimits::maximumRecordCount},
    {"maximumTextItemBytes", &ClipboardHistoryLimits::maximumTextItemBytes},
    {"maximumTotalTextBytes", &ClipboardHistoryLimits::maximumTotalTextBytes},
    {"maximumImageBytes", &ClipboardHistoryLimits::maximumImageBytes},
    {"maximumImagePixels", &ClipboardHistoryLimits::maximumImagePixels},
    {"maximumImageDiskBytes", &ClipboardHistoryLimits::maximumImageDiskBytes},
}};

bool inRange(std::int64_t value, std::int64_t lower, std::int64_t upper) { return value >= lower && value <= upper; }

} // namespace

std::string_view rawValue(ClipboardHistoryLimitField field) { return info(field).raw; }

template <>
std::optional<ClipboardHistoryLimitField> fromRawValue<ClipboardHistoryLimitField>(std::string_view raw) {
    for (const FieldInfo& entry : kFieldInfo) {
        if (entry.raw == raw) {
            return entry.field;
        }
    }
    return std::nullopt;
}

const std::array<ClipboardHistoryLimitField, 7>& allClipboardHistoryLimitFields() {
    static constexpr std::array<ClipboardHistoryLimitField, 7> fields = {
        ClipboardHistoryLimitField::retentionDays,  ClipboardHistoryLimitField::recordCount,
        ClipboardHistoryLimitField::textItemBytes,  ClipboardHistoryLimitField::totalTextBytes,
        ClipboardHistoryLimitField::imageBytes,     ClipboardHistoryLimitField::imagePixels,
        ClipboardHistoryLimitField::imageDiskBytes,
    };
    return fields;
}

std::string_view label(ClipboardHistoryLimitField field) { return info(field).label; }

JsonValue toJson(ClipboardHistoryLimitField field) { return Json::rawValueJson(field); }

template <>
ClipboardHistoryLimitField fromJson<ClipboardHistoryLimitField>(const JsonValue& value) {
    return Json::readRawValue<ClipboardHistoryLimitField>(value, "ClipboardHistoryLimitField");
}

ClipboardHistoryLimitsError::ClipboardHistoryLimitsError(Case errorCase, ClipboardHistoryLimitField field)
    : std::runtime_error(describe(errorCase, field)), case_(errorCase), field_(field) {}

ClipboardHistoryLimits ClipboardHistoryLimits::defaults() {
    return {defaultRetentionDays, defaultRecordCount, defaultTextItemBytes, defaultTotalTextBytes,
            defaultImageBytes,    defaultImagePixels, defaultImageDiskBytes};
}

ClipboardHistoryLimits ClipboardHistoryLimits::legacy(std::int64_t retentionDays, std::int64_t maxImageBytes) {
    ClipboardHistoryLimits limits = defaults();
    limits.retentionDays = std::clamp(retentionDays, minimumRetentionDays, maximumRetentionDays);
    limits.maximumImageBytes = std::clamp(maxImageBytes, minimumImageBytes, maximumImageBytesBound);
    return limits;
}

bool ClipboardHistoryLimits::exceedsDefaultRiskThreshold() const {
    return maximumRecordCount > 4 * defaultRecordCount || maximumTextItemBytes > 4 * defaultTextItemBytes ||
           maximumTotalTextBytes > 4 * defaultTotalTextBytes || maximumImageBytes > 4 * defaultImageBytes ||
           maximumImagePixels > 4 * defaultImagePixels || maximumImageDiskBytes > 4 * defaultImageDiskBytes ||
           retentionDays > 4 * defaultRetentionDays;
}

ClipboardHistoryLimits ClipboardHistoryLimits::validated() const {
    using Field = ClipboardHistoryLimitField;
    struct Rule {
        std::int64_t value;
        std::int64_t lower;
        std::int64_t upper;
        Field field;
    };
    // The retention is checked after the six size limits.
    const std::array<Rule, 7> rules = {{
        {maximumRecordCount, minimumRecordCount, maximumRecordCountBound, Field::recordCount},
        {maximumTextItemBytes, minimumTextItemBytes, maximumTextItemBytesBound, Field::textItemBytes},
        {maximumTotalTextBytes, minimumTotalTextBytes, maximumTotalTextBytesBound, Field::totalTextBytes},
        {maximumImageBytes, minimumImageBytes, maximumImageBytesBound, Field::imageBytes},
        {maximumImagePixels, minimumImagePixels, maximumImagePixelsBound, Field::imagePixels},
        {maximumImageDiskBytes, minimumImageDiskBytes, maximumImageDiskBytesBound, Field::imageDiskBytes},
        {retentionDays, minimumRetentionDays, maximumRetentionDays, Field::retentionDays},
    }};
    for (const Rule& rule : rules) {
        if (!inRange(rule.value, rule.lower, rule.upper)) {
            throw ClipboardHistoryLimitsError::outOfRange(rule.field);
        }
    }
    if (maximumTotalTextBytes < maximumTextItemBytes) {
        throw ClipboardHistoryLimitsError::inconsistent(Field::totalTextBytes);
    }
    return *this;
}

JsonValue toJson(const ClipboardHistoryLimits& limits) {
    JsonValue object = JsonValue::object();
    for (const StoredKey& stored : kStoredKeys) {
        object[std::string(stored.key)] = limits.*stored.member;
    }
    return object;
}

template <>
ClipboardHistoryLimits fromJson<ClipboardHistoryLimits>(const JsonValue& value) {
    if (!value.is_object()) {
        throw JsonDecodingError("ClipboardHistoryLimits: expected an object");
    }
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    for (const StoredKey& stored : kStoredKeys) {
        Json::readIfPresent(value, stored.key, limits.*stored.member);
    }
    return limits;
}

} // namespace tavrilune
