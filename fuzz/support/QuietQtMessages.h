#pragma once

#include <QtGlobal>

// Included once by a target whose reader goes through Qt: damaged pictures make the image
// plug-ins warn once per defect, which would bury the fuzzer's own output. This is the
// target's one-time set-up, which libFuzzer and the replay driver both call.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}
