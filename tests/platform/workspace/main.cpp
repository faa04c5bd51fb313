#include "core/launcher/launch_environment.h"
#include "support/qt_test_main.h"

#include <QtCore/QCoreApplication>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // As veyra's main does: what the tests set later counts as set by this process, and the probe set
    // here as the user's own.
    ::setenv("VEYRA_START_PROBE", "kept", 1);
    veyra::LaunchEnvironment::rememberStart(environ);
    return veyra::testing::runQtTests<QCoreApplication>(argc, argv);
}
