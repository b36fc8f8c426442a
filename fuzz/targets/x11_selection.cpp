// The X11 clipboard reader's conversions, replayed from bytes without a server (the
// first byte picks one): a TARGETS reply reads as whole atoms or not at all; an INCR
// transfer keeps the owner's pieces in order within its cap and ends on the empty piece
// or at the cap; text of every accepted target becomes UTF-8 only as its encoding says;
// and a URI list gives absolute paths that the program's own lists give back.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11SelectionData.h"
#include "core/clipboard/PasteboardTypes.h"
#include "core/support/Text.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;
using Transfer = X11SelectionData::IncrementalTransfer;

namespace {

void targets(const std::vector<std::uint8_t>& bytes) {
    const auto atoms = X11SelectionData::targetAtoms(bytes);
    require(atoms.has_value() == (bytes.size() % 4 == 0), "a TARGETS reply reads exactly when it is whole atoms");
    if (atoms && !atoms->empty()) {
        require(atoms->size() * 4 == bytes.size() && std::memcmp(atoms->data(), bytes.data(), bytes.size()) == 0,
                "the atoms are the reply's items");
    }
}

void incrementalTransfer(FuzzInput& input) {
    const auto cap = static_cast<std::size_t>(input.integerInRange(1, 4096));
    Transfer transfer(cap);
    std::vector<std::uint8_t> sent;
    for (;;) {
        const std::size_t room = transfer.room();
        const std::uint32_t asked = X11SelectionData::propertyLongLength(room);
        require(std::size_t{asked} * 4 >= room && std::size_t{asked} * 4 < room + 4, "a read asks for the room left");
        // The server answers with at most what was asked, in whole units.
        std::vector<std::uint8_t> piece = input.sizedBytes();
        piece.resize(std::min<std::size_t>(piece.size(), std::size_t{asked} * 4));
        sent.insert(sent.end(), piece.begin(), piece.end());
        const Transfer::Progress progress = transfer.append(piece);
        const std::vector<std::uint8_t>& kept = transfer.bytes();
        require(kept.size() <= cap, "a transfer keeps within its cap");
        require(std::equal(kept.begin(), kept.end(), sent.begin()), "a transfer keeps the pieces in order");
        if (progress == Transfer::Progress::complete) {
            require(piece.empty() && kept == sent, "a transfer ends whole on the empty piece");
            return;
        }
        if (progress == Transfer::Progress::full) {
            require(kept.size() == cap, "a transfer stops at its cap");
            return;
        }
        require(!piece.empty() && kept == sent, "a transfer goes on while pieces fit");
        if (input.empty()) {
            return;
        }
    }
}

void text(FuzzInput& input) {
    std::vector<std::string_view> types = PasteboardTypes::textTypes();
    const std::string_view type = types[input.byte() % types.size()];
    const std::vector<std::uint8_t> bytes = input.restBytes();
    const std::string text = PasteboardTypes::textFromBytes(type, bytes);
    const std::vector<std::uint8_t> cut = X11SelectionData::cappedValue(bytes, bytes.size() / 2);
    require(std::equal(cut.begin(), cut.end(), bytes.begin()) && cut.size() == bytes.size() / 2,
            "a property value is cut to the cap");
    if (type != "STRING") {
        require(text == std::string(bytes.begin(), bytes.end()), "UTF-8 targets come as they are");
        return;
    }
    require(Text::isValidUtf8(text), "Latin-1 text becomes UTF-8");
    const std::u32string codePoints = Text::toUtf32(text);
    require(std::equal(codePoints.begin(), codePoints.end(), bytes.begin(), bytes.end()),
            "each Latin-1 byte becomes its own code point");
}

void uriList(const std::string& list) {
    const std::vector<std::string> paths = X11Pasteboard::filePathsFromURIList(list);
    std::string written;
    std::string copiedFiles = "copy";
    for (const std::string& path : paths) {
        require(path.starts_with('/') && path.find('\0') == std::string::npos,
                "a listed file is an absolute path without a zero byte");
        written += X11Pasteboard::fileURI(path) + "\r\n";
        copiedFiles += "\n" + X11Pasteboard::fileURI(path);
    }
    require(X11Pasteboard::filePathsFromURIList(written) == paths, "the paths read back from the list we write");
    require(X11Pasteboard::filePathsFromURIList(copiedFiles) == paths,
            "the paths read back from the copied-files form we write");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    switch (input.byte() % 4) {
    case 0: targets(input.restBytes()); break;
    case 1: incrementalTransfer(input); break;
    case 2: text(input); break;
    default: uriList(input.restText()); break;
    }
    return 0;
}
