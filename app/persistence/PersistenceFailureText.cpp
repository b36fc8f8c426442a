#include "app/persistence/PersistenceFailureText.h"

#include "core/storage/JSONDatabaseStore.h"
#include "core/storage/PersistentDatabaseError.h"
#include "core/support/Json.h"

namespace tavrilune {

std::string describeFailure(const std::exception_ptr& failure) {
    if (!failure) {
        return "未知错误。";
    }
    try {
        std::rethrow_exception(failure);
    } catch (const PersistentDatabaseError&) {
        return JSONDatabaseStore::describe(failure);
    } catch (const JsonDecodingError&) {
        return JSONDatabaseStore::describe(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "未知错误。";
    }
}

} // namespace tavrilune
