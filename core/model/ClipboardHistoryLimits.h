#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

// Names one of the seven budget fields in validation errors.
enum class ClipboardHistoryLimitField {
    retentionDays,
    recordCount,
    textItemBytes,
    totalTextBytes,
    imageBytes,
    imagePixels,
    imageDiskBytes,
};

// Every field, in declaration order.
const std::array<ClipboardHistoryLimitField, 7>& allClipboardHistoryLimitFields();

std::string_view rawValue(ClipboardHistoryLimitField field);
template <>
std::optional<ClipboardHistoryLimitField> fromRawValue<ClipboardHistoryLimitField>(std::string_view raw);

// The user-facing name of the field, e.g. "保留时间".
std::string_view label(ClipboardHistoryLimitField field);

JsonValue toJson(ClipboardHistoryLimitField field);
template <>
ClipboardHistoryLimitField fromJson<ClipboardHistoryLimitField>(const JsonValue& value);

// A budget that breaks one of the rules of ClipboardHistoryLimits::validated().
class ClipboardHistoryLimitsError : public std::runtime_error {
public:
    enum class Case { outOfRange, inconsistent };

    ClipboardHistoryLimitsError(Case errorCase, ClipboardHistoryLimitField field);

    static ClipboardHistoryLimitsError outOfRange(ClipboardHistoryLimitField field) {
        return {Case::outOfRange, field};
    }
    static ClipboardHistoryLimitsError inconsistent(ClipboardHistoryLimitField field) {
        return {Case::inconsistent, field};
    }

    Case errorCase() const { return case_; }
    ClipboardHistoryLimitField field() const { return field_; }
    // The field's label directly followed by the case's sentence.
    std::string description() const { return what(); }

    friend bool operator==(const ClipboardHistoryLimitsError& a, const ClipboardHistoryLimitsError& b) {
        return a.case_ == b.case_ && a.field_ == b.field_;
    }

private:
    Case case_;
    ClipboardHistoryLimitField field_;
};

// The history budget. Built in field order with aggregate initialisation; nothing is
// checked until validated().
struct ClipboardHistoryLimits {
    std::int64_t retentionDays = 0;
    std::int64_t maximumRecordCount = 0;
    std::int64_t maximumTextItemBytes = 0;
    std::int64_t maximumTotalTextBytes = 0;
    std::int64_t maximumImageBytes = 0;
    std::int64_t maximumImagePixels = 0;
    std::int64_t maximumImageDiskBytes = 0;

    static constexpr std::int64_t MiB = std::int64_t{1} << 20;
    static constexpr std::int64_t GiB = std::int64_t{1} << 30;
    static constexpr std::int64_t TiB = std::int64_t{1} << 40;

    static constexpr std::int64_t defaultRetentionDays = 30;
    static constexpr std::int64_t defaultRecordCount = 10000;
    static constexpr std::int64_t defaultTextItemBytes = 1 * MiB;
    static constexpr std::int64_t defaultTotalTextBytes = 64 * MiB;
    static constexpr std::int64_t defaultImageBytes = 10 * MiB;
    static constexpr std::int64_t defaultImagePixels = 40000000;
    static constexpr std::int64_t defaultImageDiskBytes = 1 * GiB;

    static constexpr std::int64_t minimumRetentionDays = 0;
    static constexpr std::int64_t minimumRecordCount = 1;
    static constexpr std::int64_t minimumTextItemBytes = 1 * MiB;
    static constexpr std::int64_t minimumTotalTextBytes = 16 * MiB;
    static constexpr std::int64_t minimumImageBytes = 1 * MiB;
    static constexpr std::int64_t minimumImagePixels = 1000000;
    static constexpr std::int64_t minimumImageDiskBytes = 1 * GiB;

    // Upper bounds. Six of them would share their field's name, so every upper bound
    // carries the suffix "Bound" except the retention, whose name is free.
    static constexpr std::int64_t maximumRetentionDays = 3650;
    static constexpr std::int64_t maximumRecordCountBound = 100000;
    static constexpr std::int64_t maximumTextItemBytesBound = 64 * MiB;
    static constexpr std::int64_t maximumTotalTextBytesBound = 16 * GiB;
    static constexpr std::int64_t maximumImageBytesBound = 512 * MiB;
    static constexpr std::int64_t maximumImagePixelsBound = 250000000;
    static constexpr std::int64_t maximumImageDiskBytesBound = 1 * TiB;

    static ClipboardHistoryLimits defaults();

    // Settings stored before the budget existed kept only these two numbers; the
    // result always passes validated().
    static ClipboardHistoryLimits legacy(std::int64_t retentionDays, std::int64_t maxImageBytes);

    bool isPermanent() const { return retentionDays == 0; }

    // True when any field is more than four times its default; a retention of 0
    // (keep forever) is not a risk.
    bool exceedsDefaultRiskThreshold() const;

    // An unchanged copy, or the first broken rule as ClipboardHistoryLimitsError.
    ClipboardHistoryLimits validated() const;

    friend bool operator==(const ClipboardHistoryLimits&, const ClipboardHistoryLimits&) = default;
};

// All seven keys are written. Reading takes the default for a missing or null key,
// refuses a value of another type and does not validate.
JsonValue toJson(const ClipboardHistoryLimits& limits);
template <>
ClipboardHistoryLimits fromJson<ClipboardHistoryLimits>(const JsonValue& value);

} // namespace tavrilune
