#pragma once

#include <functional>
#include <memory>

#include "app/platform/DialogPresentation.h"

class QDialog;
class QWindow;

namespace tavrilune::QtDialogs {

// How a window is given the keyboard; false when that could not be asked for. The
// program hands the window manager's activation here (panels take the keyboard the same
// way); until then, and when it fails, Qt's own request serves.
using WindowActivation = std::function<bool(QWindow& window)>;
void useWindowActivation(WindowActivation activation);

// Shows `dialog`, which has no parent and is owned from now on, as `modality` asks:
// window-modal with open(), or free-standing with show(), transient for the window
// given. The dialog takes the keyboard once it is on screen, and the window given gets
// it back when the dialog closes. `answered` runs once, after the dialog has closed,
// with whether it was accepted; the dialog is deleted afterwards. The handle closes it
// without an answer, and so does the end of the program, which closes every window.
std::unique_ptr<DialogHandle> present(QDialog* dialog, const DialogModality& modality,
                                      std::function<void(QDialog& dialog, bool accepted)> answered);

// Gives `dialog` the keyboard as soon as it is on screen: for dialogs that a dialog
// opens over itself.
void takeKeyboardWhenShown(QDialog& dialog);

} // namespace tavrilune::QtDialogs
