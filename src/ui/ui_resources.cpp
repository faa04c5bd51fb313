/*
 * Registers the UI's compiled-in resources on the first call; later calls do nothing.
 */
#include "ui/ui_resources.h"

#include <QtCore/qresource.h>

// Q_INIT_RESOURCE declares a function of its own, so it must expand outside any namespace.
static void initResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(veyra_ui);
}

namespace veyra {

void initUiResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        initResourcesOutsideNamespace();
    }
}

} // namespace veyra
