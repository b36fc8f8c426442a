#include "app/platform/linux/QtColorDialogs.h"

#include <utility>

#include <QColorDialog>

#include "app/platform/linux/QtDialogs.h"

namespace tavrilune {

std::unique_ptr<DialogHandle> QtColorDialogs::chooseColor(ColorRequest request, ColorCompletion completion) {
    auto* dialog = new QColorDialog(request.initial);
    dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    dialog->setWindowTitle(QString::fromStdString(request.title));
    return QtDialogs::present(dialog, DialogModality::over(request.parent),
                              [completion = std::move(completion)](QDialog& shown, bool accepted) {
                                  if (!accepted) {
                                      completion(std::nullopt);
                                      return;
                                  }
                                  completion(static_cast<QColorDialog&>(shown).selectedColor());
                              });
}

} // namespace tavrilune
