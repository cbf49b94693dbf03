#include "service/update/update_ui.h"

int CheckForUpdate(bool) {
    return kUpdateResultNone;
}
