#include <cmath>

#include <QPointer>
#include <fmt/format.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/settings/SettingsPanelModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/platform/FileDialogs.h"
#include "app/state/AppState.h"
#include "app/state/DetachedAwait.h"
#include "core/recording/ScreenRecordExporter.h"
#include "core/recording/ScreenRecordSettings.h"
#include "core/support/Text.h"

namespace tavrilune {

using SettingsPanelSupport::option;

namespace {

const ScreenRecordSettings& recording(const AppSettings& settings) { return settings.screenRecordSettings; }

} // namespace

// MARK: Recording parameters

int SettingsPanelModel::recordDuration() const {
    return static_cast<int>(std::lround(recording(settings()).durationSeconds));
}

void SettingsPanelModel::setRecordDuration(int seconds) {
    writeSetting(&ScreenRecordSettings::durationSeconds, ScreenRecordSettings::clampDuration(seconds));
}

QVariantList SettingsPanelModel::recordFPSOptions() const {
    QVariantList options;
    for (const std::int64_t rate : ScreenRecordSettings::allowedFrameRates) {
        options.append(QVariantMap{{QStringLiteral("value"), static_cast<int>(rate)},
                                   {QStringLiteral("title"), QString::fromStdString(fmt::format("{} fps", rate))}});
    }
    return options;
}

int SettingsPanelModel::recordFPS() const { return static_cast<int>(recording(settings()).framesPerSecond); }

QString SettingsPanelModel::recordFPSTitle() const {
    return QString::fromStdString(fmt::format("{} fps", recording(settings()).framesPerSecond));
}

void SettingsPanelModel::setRecordFPS(int framesPerSecond) {
    writeSetting(&ScreenRecordSettings::framesPerSecond, ScreenRecordSettings::clampFPS(framesPerSecond));
}

QVariantList SettingsPanelModel::recordFormatOptions() const { return {option("mp4", "MP4"), option("gif", "GIF")}; }

QVariantList SettingsPanelModel::recordQualityOptions() const { return {option("high", "高"), option("low", "低")}; }

// MARK: Saving

bool SettingsPanelModel::hasCustomRecordOutputDirectory() const {
    // Untrimmed: a path of blanks still offers the way back to the default.
    return !recording(settings()).outputDirectoryPath.empty();
}

QString SettingsPanelModel::recordPathDetail() const {
    if (recordFolderRefusal_) {
        return QString::fromStdString(*recordFolderRefusal_ + "保存位置未更改。");
    }
    const std::string path = Text::trimmed(recording(settings()).outputDirectoryPath);
    if (!path.empty()) {
        return QString::fromStdString(path);
    }
    const std::filesystem::path folder =
        ScreenRecordExporter::resolvedOutputDirectory(ScreenRecordSettings::defaults(), dependencies_.moviesFolder);
    return QString::fromStdString("默认使用「" + folder.parent_path().filename().string() + "/Tavrilune」。");
}

void SettingsPanelModel::chooseRecordOutputDirectory() {
    if (!dependencies_.fileDialogs) {
        return;
    }
    ChooseFolderRequest request;
    // Qt's folder dialog has no line for the message, so its title carries it.
    request.title = "选择录屏文件默认保存目录";
    request.prompt = "选择";
    request.message = "选择录屏文件默认保存目录";
    const std::string stored = Text::trimmed(recording(settings()).outputDirectoryPath);
    if (!stored.empty()) {
        request.startFolder = std::filesystem::path(stored);
    }
    request.parent = dialogParent_;
    folderDialog_ = dependencies_.fileDialogs->chooseFolder(
        std::move(request), [self = QPointer<SettingsPanelModel>(this)](std::optional<std::filesystem::path> folder) {
            if (self && folder) {
                (void)self->acceptRecordOutputDirectory(std::move(*folder));
            }
        });
}

QCoro::Task<> SettingsPanelModel::acceptRecordOutputDirectory(std::filesystem::path folder) {
    const QPointer<SettingsPanelModel> self(this);
    std::function<std::optional<std::string>()> check = [files = dependencies_.fileSystem, uuids = dependencies_.uuids,
                                                         folder] {
        return ScreenRecordExporter::outputFolderProblem(*files, *uuids, folder);
    };
    auto checking = awaitDetached<std::optional<std::string>>(dependencies_.runDetached, dependencies_.mainExecutor,
                                                              std::move(check));
    PersistenceResult<std::optional<std::string>> problem = co_await checking;
    if (!self) {
        co_return;
    }
    recordFolderRefusal_ = std::move(problem).value();
    if (recordFolderRefusal_) {
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::settings,
            "record folder refused path=" + DiagnosticLogger::pathForLog(folder));
        Q_EMIT settingsChanged();
        co_return;
    }
    writeSetting(&ScreenRecordSettings::outputDirectoryPath, folder.string());
}

void SettingsPanelModel::resetRecordOutputDirectory() {
    recordFolderRefusal_.reset();
    writeSetting(&ScreenRecordSettings::outputDirectoryPath, std::string());
}

// MARK: Sound

void SettingsPanelModel::setRecordMicrophone(bool records) {
    if (!records) {
        writeSetting(&ScreenRecordSettings::recordMicrophone, false);
        return;
    }
    (void)requestMicrophone();
}

// Each answer is stored as it arrives, so two quick requests both land, in the order
// they answer.
QCoro::Task<> SettingsPanelModel::requestMicrophone() {
    const QPointer<SettingsPanelModel> self(this);
    bool granted = false;
    if (dependencies_.requestMicrophoneAccess) {
        granted = co_await dependencies_.requestMicrophoneAccess();
    }
    if (!self) {
        co_return;
    }
    set(microphoneDenied_, !granted, &SettingsPanelModel::microphoneDeniedChanged);
    writeSetting(&ScreenRecordSettings::recordMicrophone, granted);
}

QString SettingsPanelModel::microphoneDetail() const {
    if (!microphoneSupported()) {
        return QStringLiteral("当前构建不支持录制麦克风。");
    }
    if (microphoneDenied_) {
        return QStringLiteral("没有可用的麦克风，请在系统的声音设置中检查输入设备。");
    }
    return QStringLiteral("把你的讲解录进视频，使用系统默认的输入设备。");
}

// MARK: Automatic zoom

void SettingsPanelModel::setRecordAutoZoom(bool enabled) {
    updateSettings([enabled](AppSettings& settings) {
        settings.screenRecordSettings.autoZoomEnabled = enabled;
        if (enabled) {
            settings.screenRecordSettings.autoZoomTipDismissed = true;
        }
    });
}

QVariantList SettingsPanelModel::recordAutoZoomIntensityOptions() const {
    return {option("light", "远"), option("standard", "标准"), option("strong", "近")};
}

QVariantList SettingsPanelModel::recordAutoZoomSensitivityOptions() const {
    return {option("low", "低"), option("standard", "标准"), option("high", "高")};
}

} // namespace tavrilune
