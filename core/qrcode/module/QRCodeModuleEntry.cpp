// The QR module: symbols from the QR encoder library.

#include <limits>
#include <memory>

#include <qrencode.h>

#include "core/qrcode/module/QRCodeModule.h"

namespace tavrilune::qrcode_module {

namespace {

struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// 8-bit mode: the automatic mode choice could pick Kanji mode, which reinterprets the
// bytes as Shift-JIS.
std::optional<Symbol> encodeSymbol(std::string_view message) {
    if (message.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const std::unique_ptr<QRcode, QRcodeDeleter> code(QRcode_encodeData(
        static_cast<int>(message.size()), reinterpret_cast<const unsigned char*>(message.data()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0) {
        return std::nullopt;
    }
    Symbol symbol;
    symbol.width = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    symbol.dark.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        // Bit 0 of each module byte is its colour; the others describe its role.
        symbol.dark[index] = (code->data[index] & 1) != 0;
    }
    return symbol;
}

const Module kQRCodeModule{interfaceVersion, encodeSymbol};

} // namespace

} // namespace tavrilune::qrcode_module

extern "C" __attribute__((visibility("default"))) const void* tavrilune_qrcode_module() {
    return &tavrilune::qrcode_module::kQRCodeModule;
}
