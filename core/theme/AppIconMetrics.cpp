#include "core/theme/AppIconMetrics.h"

namespace tavrilune {

AppIconMetrics AppIconSize::metrics() const {
    switch (kind) {
    case Kind::xs: return {10, 16, 4};
    case Kind::sm: return {12, 20, 5};
    case Kind::md: return {13, 24, 6};
    case Kind::lg: return {15, 30, 8};
    case Kind::xl: return {22, 44, 12};
    case Kind::custom: break;
    }
    return customMetrics;
}

std::optional<AppIconSize> standardAppIconSize(std::string_view name) {
    if (name == "xs") {
        return AppIconSize::xs();
    }
    if (name == "sm") {
        return AppIconSize::sm();
    }
    if (name == "md") {
        return AppIconSize::md();
    }
    if (name == "lg") {
        return AppIconSize::lg();
    }
    if (name == "xl") {
        return AppIconSize::xl();
    }
    return std::nullopt;
}

} // namespace tavrilune
