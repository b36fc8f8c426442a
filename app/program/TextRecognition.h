#pragma once

#include <memory>

#include "app/platform/Scheduler.h"
#include "app/platform/TextRecognizer.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// The program's text recognizer: tesseract from the module beside the executable, on the
// thread pool, logging in the screenshot category.
std::shared_ptr<TextRecognizer> makeTextRecognizer(std::shared_ptr<MainExecutor> executor,
                                                   std::shared_ptr<Scheduler> scheduler);

} // namespace tavrilune
