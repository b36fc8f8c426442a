#pragma once

#include <optional>

#include <QIcon>

namespace tavrilune::TavriluneBrandAssets {

// The status item's template image (22 points, with its double-resolution twin), loaded
// on first use and kept for the life of the process; none when the resource is missing.
// It is marked as a mask, so whoever shows it tints it for the panel behind it.
const std::optional<QIcon>& menuBarTemplateImage();

} // namespace tavrilune::TavriluneBrandAssets
