#include "app/platform/UpdateControls.h"

namespace tavrilune {

UpdateControls::UpdateControls(QObject* parent) : QObject(parent) {}

UpdateControls::~UpdateControls() = default;

} // namespace tavrilune
