// The recording-length box: whatever is typed, a value it applies or commits is a whole
// number of seconds in 1...1800, and the text it shows afterwards is that value's label.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/recording/RecordDurationSecondsFieldLogic.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

namespace {

bool isAllowedValue(double value) { return value >= 1 && value <= 1800 && std::trunc(value) == value; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The bound value is a stored setting, which the settings reader keeps in range.
    const double bound = static_cast<double>(input.integerInRange(1, 1800));
    const bool isFocused = input.flag();
    const std::string draft = input.restText();
    using namespace RecordDurationSecondsFieldLogic;

    if (const std::optional<double> applied = applyDraftIfValid(draft, bound)) {
        require(isAllowedValue(*applied) && *applied != bound, "a typed value is a new whole number in range");
    }
    const Commit committed = commit(draft, bound);
    const double inForce = committed.value.value_or(bound);
    require(isAllowedValue(inForce), "a committed value is a whole number in range");
    require(committed.draft == label(inForce), "after a commit the box shows the value in force");
    const std::string after = draftAfterBoundChange(draft, isFocused, inForce);
    require(after == draft || after == label(inForce), "a bound change keeps the text or shows the new value");
    return 0;
}
