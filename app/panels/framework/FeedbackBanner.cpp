#include "app/panels/framework/FeedbackBanner.h"

namespace tavrilune {

void FeedbackBannerState::setLook(FeedbackLook look) {
    if (look == look_) {
        return;
    }
    look_ = std::move(look);
    Q_EMIT changed();
}

} // namespace tavrilune
