#include "app/state/AppStatePersistenceError.h"

namespace tavrilune {

AppStatePersistenceError::AppStatePersistenceError(Case errorCase)
    : std::runtime_error("数据库保存失败。"), case_(errorCase) {}

} // namespace tavrilune
