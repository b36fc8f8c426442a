#pragma once

#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace tavrilune {

class Scheduler;
class ScreenshotCaptureController;

// The overlay's view: the root `ScreenshotOverlayView.qml` of the module Tavrilune.Capture
// with a view model of its own, made anew for every session from one compiled component.
namespace CaptureOverlayContent {

// Lets `engine` import Tavrilune.Capture and Tavrilune.Design from the program's resources.
void install(QQmlEngine& engine);
// The root's component, compiled at once; an error shows in its status.
std::unique_ptr<QQmlComponent> component(QQmlEngine& engine);
// A new root over the controller whose selection pulse runs on `scheduler`; none when the
// component has errors.
std::unique_ptr<QQuickItem> create(QQmlComponent& component, ScreenshotCaptureController& controller,
                                   std::shared_ptr<Scheduler> scheduler);

} // namespace CaptureOverlayContent
} // namespace tavrilune
