#include "app/program/TextRecognition.h"

#include <utility>

#include <QCoreApplication>
#include <QDir>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/linux/TesseractTextRecognizer.h"
#include "app/state/AppState.h"

namespace tavrilune {

std::shared_ptr<TextRecognizer> makeTextRecognizer(std::shared_ptr<MainExecutor> executor,
                                                   std::shared_ptr<Scheduler> scheduler) {
    TesseractTextRecognizer::Dependencies dependencies;
    dependencies.enginePath = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral(TAVRILUNE_TESSERACT_ENGINE_NAME))
                                  .toStdString();
    dependencies.mainExecutor = std::move(executor);
    dependencies.scheduler = std::move(scheduler);
    dependencies.runDetached = AppState::threadPoolRunner();
    dependencies.log = [](DiagnosticLogLevel level, std::string_view message) {
        DiagnosticLogger::log(level, DiagnosticLogCategory::screenshot, message);
    };
    return std::make_shared<TesseractTextRecognizer>(std::move(dependencies));
}

} // namespace tavrilune
