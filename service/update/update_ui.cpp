#include "service/update/update_ui.h"

#include <utility>

namespace {

UpdateUiHooks& Hooks() {
    static UpdateUiHooks hooks;
    return hooks;
}

}  // namespace

UpdateUiHooks InstallUpdateUi(UpdateUiHooks hooks) {
    return std::exchange(Hooks(), std::move(hooks));
}

const UpdateUiHooks& CurrentUpdateUi() {
    return Hooks();
}
