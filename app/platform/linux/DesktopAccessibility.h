#pragma once

#include <mutex>
#include <optional>

#include <QString>
#include <QVariant>

#include "app/platform/SystemAccessibility.h"

namespace tavrilune {

// Reads the desktop's animation switch once, when it is first asked: through the
// settings portal when one runs, else through `gsettings`, each bounded by a short
// timeout so that a missing service cannot stall start-up. Desktops that publish no
// such switch get animations. No Linux desktop publishes a transparency wish, so
// surfaces stay translucent. Any thread may ask: the program reads it on a background
// thread at launch, and a caller that comes while that read runs waits for its answer.
class DesktopAccessibility final : public SystemAccessibility {
public:
    bool reduceMotion() const override;
    bool reduceTransparency() const override { return false; }

    // "true" or "false" as gsettings prints a Boolean; anything else is no answer.
    static std::optional<bool> parseGSettingsBoolean(const QString& output);
    // The Boolean inside a portal reply, which wraps its value in one or two variants.
    static std::optional<bool> portalBoolean(const QVariant& reply);

private:
    mutable std::mutex mutex_;
    mutable std::optional<bool> animationsEnabled_;
};

} // namespace tavrilune
