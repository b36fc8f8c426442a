// The legacy JSON database document: a newer version is refused with
// PersistentDatabaseError, every other defect with JsonDecodingError; a document that
// is read encodes and decodes to itself, and each of its records, todos and QR codes
// turns into its domain value and back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/PersistentModels.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<PersistentDatabase> document;
    try {
        document = PersistentDatabase::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (...) {
        isDocumented<JsonDecodingError, PersistentDatabaseError>(std::current_exception());
        return 0;
    }
    const std::string encoded = document->encode();
    const PersistentDatabase again = PersistentDatabase::decode(encoded);
    require(again == *document, "a decoded document decodes as itself from its encoding");
    require(again.encode() == encoded, "a document encodes the same bytes twice");

    for (const PersistentClipboardRecord& record : document->records) {
        const ClipboardRecord domain = record.domainRecord();
        require(PersistentClipboardRecord(domain).domainRecord() == domain, "a stored record's value survives storing");
    }
    for (const PersistentTodoItem& todo : document->todos) {
        const TodoItem domain = todo.domainTodo();
        require(PersistentTodoItem(domain).domainTodo() == domain, "a stored todo's value survives storing");
    }
    for (const PersistentQRCodeRecord& code : document->qrCodes) {
        const QRCodeRecord domain = code.domainRecord();
        require(PersistentQRCodeRecord(domain).domainRecord() == domain, "a stored QR code's value survives storing");
    }
    return 0;
}
