// The stored forms of one record, todo or QR code (the first byte picks which, the rest
// is the JSON text): refused with JsonDecodingError or read into a value that writes
// back, reads back as itself, and keeps its domain value through storing.

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/QRCodeRecord.h"
#include "core/storage/PersistentModels.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/JsonForms.h"

using namespace tavrilune;
using tavrilune::fuzz::checkJsonForm;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t form = input.byte() % 4;
    const std::string text = input.restText();
    switch (form) {
    case 0:
        if (const auto record = checkJsonForm<PersistentClipboardRecord>(text)) {
            const ClipboardRecord domain = record->domainRecord();
            require(PersistentClipboardRecord(domain).domainRecord() == domain, "a record's value survives storing");
        }
        break;
    case 1:
        if (const auto todo = checkJsonForm<PersistentTodoItem>(text)) {
            const TodoItem domain = todo->domainTodo();
            require(PersistentTodoItem(domain).domainTodo() == domain, "a todo's value survives storing");
        }
        break;
    case 2:
        if (const auto code = checkJsonForm<PersistentQRCodeRecord>(text)) {
            const QRCodeRecord domain = code->domainRecord();
            require(PersistentQRCodeRecord(domain).domainRecord() == domain, "a QR code's value survives storing");
        }
        break;
    default: checkJsonForm<QRCodeRecord>(text); break;
    }
    return 0;
}
