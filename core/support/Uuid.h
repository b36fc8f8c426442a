#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrilune {

// A 128-bit identifier. Its text is the 36-character upper-case form
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"; parsing accepts either case.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    std::string uuidString() const;
    static std::optional<Uuid> fromString(std::string_view text);

    friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

// Where new identifiers come from, so tests can hand out predictable ones.
class UuidSource {
public:
    virtual ~UuidSource() = default;
    virtual Uuid next() = 0;
};

// Random version-4 identifiers from the operating system's random source.
class RandomUuidSource final : public UuidSource {
public:
    Uuid next() override;
};

} // namespace tavrilune

template <>
struct std::hash<tavrilune::Uuid> {
    std::size_t operator()(const tavrilune::Uuid& uuid) const noexcept;
};
