#pragma once

#include "core/support/Uuid.h"

namespace tavrilune {

// Which form the history inspector shows.
struct HistoryInspectorMode {
    enum class Case { todo, qrCode, newGroup, editGroup };

    Case modeCase = Case::todo;
    // The folder an editGroup form renames and recolours; nil for the other cases.
    Uuid groupID;

    static HistoryInspectorMode todo() { return {Case::todo, {}}; }
    static HistoryInspectorMode qrCode() { return {Case::qrCode, {}}; }
    static HistoryInspectorMode newGroup() { return {Case::newGroup, {}}; }
    static HistoryInspectorMode editGroup(Uuid id) { return {Case::editGroup, id}; }

    friend bool operator==(const HistoryInspectorMode&, const HistoryInspectorMode&) = default;
};

} // namespace tavrilune
