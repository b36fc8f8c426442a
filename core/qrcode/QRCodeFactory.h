#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/ClipboardRecord.h"
#include "core/model/QRCodeRecord.h"
#include "core/support/Date.h"
#include "core/support/Uuid.h"

// What a history entry proposes as a QR code's content, and how a code's record is built.
// "Trimmed" throughout means Text::trimmed: outer white space and line breaks removed.
namespace tavrilune::QRCodeFactory {

// The trimmed text a record would encode: a text entry's text, else its preview; a link
// entry's URL, else its text, else its preview. The first field that is present decides,
// even when it is blank, so a blank text never falls back to the preview. Nothing for
// image and file entries and when the chosen field trims to nothing.
std::optional<std::string> defaultContent(const ClipboardRecord& record);

std::string normalizedContent(std::string_view content);

// A record of the trimmed content; the image path is kept as given. Throws
// QRCodeError::emptyContent when the content trims to nothing.
QRCodeRecord record(std::string_view content, std::string imagePath, std::optional<Uuid> sourceRecordID, Uuid id,
                    Date now);

} // namespace tavrilune::QRCodeFactory
