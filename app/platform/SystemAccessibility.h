#pragma once

namespace tavrilune {

// The desktop's accessibility wishes that change how panels draw.
class SystemAccessibility {
public:
    virtual ~SystemAccessibility() = default;
    // The user asked for as little animation as possible.
    virtual bool reduceMotion() const = 0;
    // The user asked for opaque surfaces instead of translucent ones.
    virtual bool reduceTransparency() const = 0;
};

} // namespace tavrilune
