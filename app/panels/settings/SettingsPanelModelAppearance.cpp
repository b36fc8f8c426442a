#include <cmath>

#include "app/panels/settings/SettingsPanelModel.h"
#include "app/panels/settings/SettingsPanelModelSupport.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

// The slider stores multiples of 0.05.
double quantizedSolidity(double solidity) { return std::round(solidity * 20) / 20; }

} // namespace

double SettingsPanelModel::surfaceSolidity() const { return settings().surfaceSolidity(); }

QString SettingsPanelModel::surfaceSolidityDetail() const {
    const double solidity = surfaceSolidity();
    if (solidity == 0) {
        return QStringLiteral("主题原样");
    }
    return QStringLiteral("调实 %1%").arg(std::lround(solidity * 100));
}

void SettingsPanelModel::setSurfaceSolidity(double solidity) {
    if (!std::isfinite(solidity)) {
        return;
    }
    // A drag reports every pixel; only a new step is worth a write.
    const double quantized = quantizedSolidity(solidity);
    if (quantized == surfaceSolidity()) {
        return;
    }
    updateSettings([quantized](AppSettings& settings) { settings.setSurfaceSolidity(quantized); });
}

void SettingsPanelModel::resetSurfaceSolidity() {
    updateSettings([](AppSettings& settings) { settings.setSurfaceSolidity(0); });
}

} // namespace tavrilune
