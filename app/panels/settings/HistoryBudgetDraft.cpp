#include "app/panels/settings/HistoryBudgetDraft.h"

#include <algorithm>
#include <limits>

#include "core/model/HistoryBudgetInput.h"

namespace tavrilune {

namespace {

std::string describe(BudgetInputError::Case errorCase, const std::string& label) {
    return label + (errorCase == BudgetInputError::Case::overflow
                        ? "数值过大，已拒绝应用。"
                        : "必须是有效的非负整数（仅允许数字和正确的分组符）。");
}

constexpr std::int64_t kMegapixel = 1000000;

std::string digits(std::int64_t value) { return std::to_string(value); }

// The field's value in stored units. The product is checked right here, so that a
// field whose conversion overflows stops the reading before the next field.
std::int64_t scaledField(std::string_view text, std::string_view label, std::int64_t factor,
                         std::string_view separator) {
    const std::int64_t value = HistoryBudgetDraft::parseBudgetInt(text, label, separator);
    try {
        return HistoryBudgetInputParser::scaled(value, factor);
    } catch (const HistoryBudgetInputError&) {
        throw BudgetInputError(BudgetInputError::Case::overflow, std::string(label));
    }
}

} // namespace

BudgetInputError::BudgetInputError(Case errorCase, std::string label)
    : std::runtime_error(describe(errorCase, label)), case_(errorCase), label_(std::move(label)) {}

namespace HistoryBudgetDraft {

HistoryBudgetTexts texts(const ClipboardHistoryLimits& limits) {
    using Limits = ClipboardHistoryLimits;
    return HistoryBudgetTexts{
        digits(limits.maximumRecordCount),
        digits(std::max<std::int64_t>(1, limits.maximumTextItemBytes / Limits::MiB)),
        digits(std::max<std::int64_t>(16, limits.maximumTotalTextBytes / Limits::MiB)),
        digits(std::max<std::int64_t>(1, limits.maximumImageBytes / Limits::MiB)),
        digits(std::max<std::int64_t>(1, limits.maximumImagePixels / kMegapixel)),
        digits(std::max<std::int64_t>(1, limits.maximumImageDiskBytes / Limits::GiB)),
        digits(limits.retentionDays),
    };
}

std::int64_t parseBudgetInt(std::string_view text, std::string_view label, std::string_view groupingSeparator) {
    try {
        return HistoryBudgetInputParser::parseUnsignedInteger(text, {0, std::numeric_limits<std::int64_t>::max()},
                                                              groupingSeparator);
    } catch (const HistoryBudgetInputError& error) {
        const bool overflow = error.errorCase() == HistoryBudgetInputError::Case::overflow;
        throw BudgetInputError(overflow ? BudgetInputError::Case::overflow : BudgetInputError::Case::invalid,
                               std::string(label));
    }
}

ClipboardHistoryLimits limits(const HistoryBudgetTexts& texts, std::string_view separator) {
    using Limits = ClipboardHistoryLimits;
    Limits budget;
    budget.retentionDays = parseBudgetInt(texts.retention, "保留时间", separator);
    budget.maximumRecordCount = parseBudgetInt(texts.count, "记录条数", separator);
    budget.maximumTextItemBytes = scaledField(texts.textItem, "单条文本", Limits::MiB, separator);
    budget.maximumTotalTextBytes = scaledField(texts.total, "文本总量", Limits::MiB, separator);
    budget.maximumImageBytes = scaledField(texts.image, "单张图片", Limits::MiB, separator);
    budget.maximumImagePixels = scaledField(texts.pixels, "图片像素", kMegapixel, separator);
    budget.maximumImageDiskBytes = scaledField(texts.disk, "图片磁盘总量", Limits::GiB, separator);
    return budget.validated();
}

} // namespace HistoryBudgetDraft

} // namespace tavrilune
