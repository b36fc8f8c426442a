#pragma once

#include "core/settings/SettingColumns.h"

// Every recording setting, declared once, in the order of the fields of
// ScreenRecordSettings:
//
//   X(type, name, default, written, popover, panel)
//
// - `name` is at once the field, the initialiser's argument and the key of the stored form;
// - `default` is the factory value;
// - `written` is when an edit of the record popover's draft reaches the stored settings:
//   `atOnce`, or `atStart`, with the whole draft when the recording starts;
// - `popover` is how the record popover shows the draft's value, and `panel` how the
//   settings window's recording page shows the stored one (see SettingColumns.h).
//
// ScreenRecordSettings, its initialiser, its stored form and the properties of both
// windows expand this list, so a row added here is stored, read back and shown by each
// window that names it, without another edit but the window's QML.
#define TAVRILUNE_SCREEN_RECORD_SETTINGS(X)                                                                            \
    X(double, durationSeconds, 5.0, atStart, own, own)                                                                 \
    X(std::int64_t, framesPerSecond, 15, atStart, own, own)                                                            \
    X(bool, showsCursor, true, atStart, flag(showsCursor, setShowsCursor),                                             \
      flag(recordShowsCursor, setRecordShowsCursor))                                                                   \
    X(bool, showClickEffects, true, atStart, flag(showClickEffects, setShowClickEffects),                              \
      flag(recordClickEffects, setRecordClickEffects))                                                                 \
    X(bool, showKeyHUD, true, atStart, flag(showKeyHUD, setShowKeyHUD), flag(recordKeyHUD, setRecordKeyHUD))           \
    X(ScreenRecordFileFormat, exportFormat, ScreenRecordFileFormat::mp4, atStart, own,                                 \
      choice(recordFormat, setRecordFormat))                                                                           \
    X(std::string, outputDirectoryPath, {}, atStart, none, own)                                                        \
    X(bool, askOutputPathEveryTime, true, atStart, none, flag(recordAskPath, setRecordAskPath))                        \
    X(bool, countdownEnabled, true, atStart, flag(countdownEnabled, setCountdownEnabled),                              \
      flag(recordCountdown, setRecordCountdown))                                                                       \
    X(ScreenRecordQuality, quality, ScreenRecordQuality::high, atStart, own, choice(recordQuality, setRecordQuality))  \
    X(bool, autoZoomEnabled, false, atOnce, readFlag(autoZoomEnabled), readFlag(recordAutoZoom))                       \
    X(ScreenRecordAutoZoomIntensity, autoZoomIntensity, ScreenRecordAutoZoomIntensity::standard, atOnce,               \
      choice(intensity, setIntensity), choice(recordAutoZoomIntensity, setRecordAutoZoomIntensity))                    \
    X(ScreenRecordAutoZoomSensitivity, autoZoomSensitivity, ScreenRecordAutoZoomSensitivity::standard, atOnce,         \
      choice(sensitivity, setSensitivity), choice(recordAutoZoomSensitivity, setRecordAutoZoomSensitivity))            \
    X(bool, autoZoomTipDismissed, false, atOnce, none, none)                                                           \
    X(bool, recordSystemAudio, false, atOnce, flag(recordSystemAudio, setRecordSystemAudio),                           \
      flag(recordSystemAudio, setRecordSystemAudio))                                                                   \
    X(bool, recordMicrophone, false, atOnce, readFlag(recordMicrophone), readFlag(recordMicrophone))

namespace tavrilune {

// The `written` column.
enum class RecordDraftWrite { atOnce, atStart };

} // namespace tavrilune
