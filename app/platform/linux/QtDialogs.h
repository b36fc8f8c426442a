#pragma once

#include <functional>
#include <memory>

#include "app/platform/DialogPresentation.h"

class QDialog;

namespace tavrilune::QtDialogs {

// Shows `dialog`, which has no parent and is owned from now on, as `modality` asks:
// window-modal with open(), or free-standing with show(), transient for the window
// given. `answered` runs once, after the dialog has closed, with whether it was
// accepted; the dialog is deleted afterwards. The handle closes it without an answer.
std::unique_ptr<DialogHandle> present(QDialog* dialog, const DialogModality& modality,
                                      std::function<void(QDialog& dialog, bool accepted)> answered);

} // namespace tavrilune::QtDialogs
