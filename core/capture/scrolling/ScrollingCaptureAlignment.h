#pragma once

#include <cstdint>

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

// Where a new frame sits against its reference. Two cases carry the number of new rows
// (at least 1): the bottom rows of a frame that continues the reference downwards, or its
// top rows when it continues it upwards.
class ScrollingCaptureAlignment {
public:
    enum class Kind { extendDown, extendUp, identical, contained, unmatched };

    static ScrollingCaptureAlignment extendDown(std::int64_t novelRows) { return {Kind::extendDown, novelRows}; }
    static ScrollingCaptureAlignment extendUp(std::int64_t novelRows) { return {Kind::extendUp, novelRows}; }
    // The same picture as the reference.
    static ScrollingCaptureAlignment identical() { return {Kind::identical, 0}; }
    // Within the reference, or moved by less than the smallest accepted step: nothing new.
    static ScrollingCaptureAlignment contained() { return {Kind::contained, 0}; }
    // No trustworthy placement.
    static ScrollingCaptureAlignment unmatched() { return {Kind::unmatched, 0}; }

    Kind kind() const { return kind_; }
    // The new rows of extendDown and extendUp; 0 for the other cases.
    std::int64_t novelRows() const { return novelRows_; }

    friend bool operator==(const ScrollingCaptureAlignment&, const ScrollingCaptureAlignment&) = default;

private:
    ScrollingCaptureAlignment(Kind kind, std::int64_t novelRows) : kind_(kind), novelRows_(novelRows) {
        ScrollingCapturePrecondition::require((kind != Kind::extendDown && kind != Kind::extendUp) || novelRows >= 1,
                                              "an extension adds rows");
    }

    Kind kind_;
    std::int64_t novelRows_;
};

} // namespace tavrilune
