#include "core/model/ClipboardHistoryLimits.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"

namespace tavrilune {
namespace {

using Field = ClipboardHistoryLimitField;
using Limits = ClipboardHistoryLimits;

constexpr std::int64_t MiB = Limits::MiB;
constexpr std::int64_t GiB = Limits::GiB;
constexpr std::int64_t TiB = Limits::TiB;
using testing::kInt64Max;
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

std::optional<ClipboardHistoryLimitsError> validationError(const Limits& limits) {
    try {
        EXPECT_EQ(limits.validated(), limits);
        return std::nullopt;
    } catch (const ClipboardHistoryLimitsError& error) {
        return error;
    }
}

Limits with(const std::function<void(Limits&)>& change) {
    Limits limits = Limits::defaults();
    change(limits);
    return limits;
}

TEST(ClipboardHistoryLimits, DefaultsAreValidTemporaryAndNoRisk) {
    const Limits limits = Limits::defaults();
    EXPECT_EQ(limits, (Limits{30, 10000, 1048576, 67108864, 10485760, 40000000, 1073741824}));
    EXPECT_FALSE(validationError(limits).has_value());
    EXPECT_FALSE(limits.isPermanent());
    EXPECT_FALSE(limits.exceedsDefaultRiskThreshold());
}

TEST(ClipboardHistoryLimits, ValidationAcceptsEachRangeEdgeAndRefusesOneBeyond) {
    struct Case {
        const char* name;
        std::function<void(Limits&)> change;
        std::optional<Field> outOfRange;
    };
    const Case cases[] = {
        {"records 1", [](Limits& l) { l.maximumRecordCount = 1; }, std::nullopt},
        {"records 100000", [](Limits& l) { l.maximumRecordCount = 100000; }, std::nullopt},
        {"records 0", [](Limits& l) { l.maximumRecordCount = 0; }, Field::recordCount},
        {"records 100001", [](Limits& l) { l.maximumRecordCount = 100001; }, Field::recordCount},
        {"text item 1 MiB", [](Limits& l) { l.maximumTextItemBytes = MiB; }, std::nullopt},
        {"text item 64 MiB", [](Limits& l) { l.maximumTextItemBytes = 64 * MiB; }, std::nullopt},
        {"text item 1 MiB - 1", [](Limits& l) { l.maximumTextItemBytes = MiB - 1; }, Field::textItemBytes},
        {"text item 64 MiB + 1", [](Limits& l) { l.maximumTextItemBytes = 64 * MiB + 1; }, Field::textItemBytes},
        {"total text 16 MiB", [](Limits& l) { l.maximumTotalTextBytes = 16 * MiB; }, std::nullopt},
        {"total text 16 GiB", [](Limits& l) { l.maximumTotalTextBytes = 16 * GiB; }, std::nullopt},
        {"total text 16 MiB - 1", [](Limits& l) { l.maximumTotalTextBytes = 16 * MiB - 1; }, Field::totalTextBytes},
        {"total text 16 GiB + 1", [](Limits& l) { l.maximumTotalTextBytes = 16 * GiB + 1; }, Field::totalTextBytes},
        {"image 1 MiB", [](Limits& l) { l.maximumImageBytes = MiB; }, std::nullopt},
        {"image 512 MiB", [](Limits& l) { l.maximumImageBytes = 512 * MiB; }, std::nullopt},
        {"image 1 MiB - 1", [](Limits& l) { l.maximumImageBytes = MiB - 1; }, Field::imageBytes},
        {"image 512 MiB + 1", [](Limits& l) { l.maximumImageBytes = 512 * MiB + 1; }, Field::imageBytes},
        {"pixels 1000000", [](Limits& l) { l.maximumImagePixels = 1000000; }, std::nullopt},
        {"pixels 250000000", [](Limits& l) { l.maximumImagePixels = 250000000; }, std::nullopt},
        {"pixels 999999", [](Limits& l) { l.maximumImagePixels = 999999; }, Field::imagePixels},
        {"pixels 250000001", [](Limits& l) { l.maximumImagePixels = 250000001; }, Field::imagePixels},
        {"image disk 1 GiB", [](Limits& l) { l.maximumImageDiskBytes = GiB; }, std::nullopt},
        {"image disk 1 TiB", [](Limits& l) { l.maximumImageDiskBytes = TiB; }, std::nullopt},
        {"image disk 1 GiB - 1", [](Limits& l) { l.maximumImageDiskBytes = GiB - 1; }, Field::imageDiskBytes},
        {"image disk 1 TiB + 1", [](Limits& l) { l.maximumImageDiskBytes = TiB + 1; }, Field::imageDiskBytes},
        {"retention 0", [](Limits& l) { l.retentionDays = 0; }, std::nullopt},
        {"retention 3650", [](Limits& l) { l.retentionDays = 3650; }, std::nullopt},
        {"retention -1", [](Limits& l) { l.retentionDays = -1; }, Field::retentionDays},
        {"retention 3651", [](Limits& l) { l.retentionDays = 3651; }, Field::retentionDays},
        {"records int64 min", [](Limits& l) { l.maximumRecordCount = kInt64Min; }, Field::recordCount},
        {"image disk int64 max", [](Limits& l) { l.maximumImageDiskBytes = kInt64Max; }, Field::imageDiskBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ClipboardHistoryLimitsError> error = validationError(with(c.change));
        if (!c.outOfRange) {
            EXPECT_FALSE(error.has_value()) << error->description();
            continue;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, ClipboardHistoryLimitsError::outOfRange(*c.outOfRange));
    }
}

TEST(ClipboardHistoryLimits, ValidationReportsOnlyTheFirstBrokenRule) {
    struct Case {
        const char* name;
        std::function<void(Limits&)> change;
        ClipboardHistoryLimitsError expected;
    };
    const Case cases[] = {
        {"record count before retention",
         [](Limits& l) {
             l.maximumRecordCount = 0;
             l.retentionDays = 5000;
         },
         ClipboardHistoryLimitsError::outOfRange(Field::recordCount)},
        {"record count before text item",
         [](Limits& l) {
             l.maximumTextItemBytes = 0;
             l.maximumRecordCount = 0;
         },
         ClipboardHistoryLimitsError::outOfRange(Field::recordCount)},
        {"image bytes before image disk",
         [](Limits& l) {
             l.maximumImageDiskBytes = 0;
             l.maximumImageBytes = 0;
         },
         ClipboardHistoryLimitsError::outOfRange(Field::imageBytes)},
        {"image disk before retention",
         [](Limits& l) {
             l.retentionDays = -1;
             l.maximumImageDiskBytes = 0;
         },
         ClipboardHistoryLimitsError::outOfRange(Field::imageDiskBytes)},
        {"range of text item before consistency",
         [](Limits& l) {
             l.maximumTextItemBytes = 64 * MiB + 1;
             l.maximumTotalTextBytes = 16 * MiB;
         },
         ClipboardHistoryLimitsError::outOfRange(Field::textItemBytes)},
        {"retention before consistency",
         [](Limits& l) {
             l.retentionDays = 3651;
             l.maximumTextItemBytes = 32 * MiB;
             l.maximumTotalTextBytes = 16 * MiB;
         },
         ClipboardHistoryLimitsError::outOfRange(Field::retentionDays)},
        {"text budgets inconsistent",
         [](Limits& l) {
             l.maximumTextItemBytes = 32 * MiB;
             l.maximumTotalTextBytes = 16 * MiB;
         },
         ClipboardHistoryLimitsError::inconsistent(Field::totalTextBytes)},
        {"total one byte below the item",
         [](Limits& l) {
             l.maximumTextItemBytes = 32 * MiB;
             l.maximumTotalTextBytes = 32 * MiB - 1;
         },
         ClipboardHistoryLimitsError::inconsistent(Field::totalTextBytes)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ClipboardHistoryLimitsError> error = validationError(with(c.change));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, c.expected);
    }
}

TEST(ClipboardHistoryLimits, EqualTextBudgetsAreConsistent) {
    const Limits limits = with([](Limits& l) {
        l.maximumTextItemBytes = 32 * MiB;
        l.maximumTotalTextBytes = 32 * MiB;
    });
    EXPECT_FALSE(validationError(limits).has_value());
}

TEST(ClipboardHistoryLimits, ErrorDescriptionIsTheLabelDirectlyFollowedByTheSentence) {
    struct Case {
        Field field;
        std::string raw;
        std::string label;
    };
    const Case cases[] = {
        {Field::retentionDays, "retentionDays", "保留时间"},
        {Field::recordCount, "recordCount", "历史记录上限"},
        {Field::textItemBytes, "textItemBytes", "单条文本上限"},
        {Field::totalTextBytes, "totalTextBytes", "文本总量上限"},
        {Field::imageBytes, "imageBytes", "单张图片上限"},
        {Field::imagePixels, "imagePixels", "单张图片像素上限"},
        {Field::imageDiskBytes, "imageDiskBytes", "图片磁盘总量"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(label(c.field), c.label);
        EXPECT_EQ(rawValue(c.field), c.raw);
        EXPECT_EQ(fromRawValue<Field>(c.raw), c.field);
        EXPECT_EQ(fromJson<Field>(toJson(c.field)), c.field);
        EXPECT_EQ(ClipboardHistoryLimitsError::outOfRange(c.field).description(), c.label + "超出允许范围。");
        EXPECT_EQ(ClipboardHistoryLimitsError::inconsistent(c.field).description(),
                  c.label + "必须不小于对应的单项预算。");
    }
    EXPECT_EQ(fromRawValue<Field>("RetentionDays"), std::nullopt);
    EXPECT_EQ(fromRawValue<Field>("maximumRecordCount"), std::nullopt);
    EXPECT_THROW(fromJson<Field>(JsonValue("days")), JsonDecodingError);
    EXPECT_NE(ClipboardHistoryLimitsError::outOfRange(Field::imageBytes),
              ClipboardHistoryLimitsError::inconsistent(Field::imageBytes));
    EXPECT_NE(ClipboardHistoryLimitsError::outOfRange(Field::imageBytes),
              ClipboardHistoryLimitsError::outOfRange(Field::imagePixels));
}

TEST(ClipboardHistoryLimits, RetentionZeroIsPermanent) {
    EXPECT_TRUE(with([](Limits& l) { l.retentionDays = 0; }).isPermanent());
    EXPECT_FALSE(with([](Limits& l) { l.retentionDays = 1; }).isPermanent());
}

TEST(ClipboardHistoryLimits, RiskMeansAnyFieldAboveFourTimesItsDefault) {
    struct Case {
        const char* name;
        std::function<void(Limits&)> change;
        bool risky;
    };
    const Case cases[] = {
        {"records 40000", [](Limits& l) { l.maximumRecordCount = 40000; }, false},
        {"records 40001", [](Limits& l) { l.maximumRecordCount = 40001; }, true},
        {"text item 4 MiB", [](Limits& l) { l.maximumTextItemBytes = 4 * MiB; }, false},
        {"text item 4 MiB + 1", [](Limits& l) { l.maximumTextItemBytes = 4 * MiB + 1; }, true},
        {"total text 256 MiB", [](Limits& l) { l.maximumTotalTextBytes = 256 * MiB; }, false},
        {"total text 256 MiB + 1", [](Limits& l) { l.maximumTotalTextBytes = 256 * MiB + 1; }, true},
        {"image 40 MiB", [](Limits& l) { l.maximumImageBytes = 40 * MiB; }, false},
        {"image 40 MiB + 1", [](Limits& l) { l.maximumImageBytes = 40 * MiB + 1; }, true},
        {"pixels 160000000", [](Limits& l) { l.maximumImagePixels = 160000000; }, false},
        {"pixels 160000001", [](Limits& l) { l.maximumImagePixels = 160000001; }, true},
        {"image disk 4 GiB", [](Limits& l) { l.maximumImageDiskBytes = 4 * GiB; }, false},
        {"image disk 4 GiB + 1", [](Limits& l) { l.maximumImageDiskBytes = 4 * GiB + 1; }, true},
        {"retention 120", [](Limits& l) { l.retentionDays = 120; }, false},
        {"retention 121", [](Limits& l) { l.retentionDays = 121; }, true},
        {"retention 0 keeps forever without risk", [](Limits& l) { l.retentionDays = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with(c.change).exceedsDefaultRiskThreshold(), c.risky);
    }
}

TEST(ClipboardHistoryLimits, LegacyClampsBothNumbersAndAlwaysValidates) {
    struct Case {
        std::int64_t days;
        std::int64_t imageBytes;
        std::int64_t expectedDays;
        std::int64_t expectedImageBytes;
    };
    const Case cases[] = {
        {-5, 0, 0, MiB},
        {99999, 2 * GiB, 3650, 512 * MiB},
        {7, 5 * MiB, 7, 5 * MiB},
        {0, MiB, 0, MiB},
        {3650, 512 * MiB, 3650, 512 * MiB},
        {kInt64Min, kInt64Min, 0, MiB},
        {kInt64Max, kInt64Max, 3650, 512 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.days << " days, " << c.imageBytes << " bytes");
        const Limits limits = Limits::legacy(c.days, c.imageBytes);
        Limits expected = Limits::defaults();
        expected.retentionDays = c.expectedDays;
        expected.maximumImageBytes = c.expectedImageBytes;
        EXPECT_EQ(limits, expected);
        EXPECT_FALSE(validationError(limits).has_value());
    }
}

TEST(ClipboardHistoryLimitsJson, WritesAllSevenKeysAsIntegers) {
    const Limits limits{7, 2, 3 * MiB, 17 * MiB, 4 * MiB, 5000000, 2 * GiB};
    EXPECT_EQ(Json::write(toJson(limits)),
              R"({"maximumImageBytes":4194304,"maximumImageDiskBytes":2147483648,"maximumImagePixels":5000000,)"
              R"("maximumRecordCount":2,"maximumTextItemBytes":3145728,"maximumTotalTextBytes":17825792,)"
              R"("retentionDays":7})");
    EXPECT_EQ(fromJson<Limits>(Json::parse(Json::write(toJson(limits)))), limits);
}

TEST(ClipboardHistoryLimitsJson, MissingOrNullKeysTakeTheDefault) {
    EXPECT_EQ(fromJson<Limits>(Json::parse(R"({"retentionDays":7})")), with([](Limits& l) { l.retentionDays = 7; }));
    EXPECT_EQ(fromJson<Limits>(Json::parse("{}")), Limits::defaults());
    EXPECT_EQ(fromJson<Limits>(Json::parse(R"({"retentionDays":null,"maximumRecordCount":5})")),
              with([](Limits& l) { l.maximumRecordCount = 5; }));
    // Unknown keys are passed over.
    EXPECT_EQ(fromJson<Limits>(Json::parse(R"({"maxImageBytes":1})")), Limits::defaults());
}

TEST(ClipboardHistoryLimitsJson, ReadingDoesNotValidate) {
    const Limits read = fromJson<Limits>(Json::parse(R"({"retentionDays":-3,"maximumRecordCount":0})"));
    EXPECT_EQ(read.retentionDays, -3);
    EXPECT_EQ(read.maximumRecordCount, 0);
}

TEST(ClipboardHistoryLimitsJson, WrongTypesAreDecodingErrors) {
    const char* documents[] = {
        R"({"retentionDays":"7"})",
        R"({"maximumRecordCount":7.5})",
        R"({"maximumImageBytes":true})",
        R"({"maximumImagePixels":[1]})",
        R"({"maximumImageDiskBytes":{}})",
        R"({"maximumTotalTextBytes":9223372036854775808})",
        R"([])",
        R"(30)",
        R"(null)",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        EXPECT_THROW(fromJson<Limits>(Json::parse(document)), JsonDecodingError);
    }
}

} // namespace
} // namespace tavrilune
