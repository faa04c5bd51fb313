#include "core/launcher/launch_environment.h"
#include "shell/app_main.h"
#include "shell/check_mode.h"

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Before anything sets a variable: the apps Veyra opens get the environment it was started with.
    veyra::LaunchEnvironment::rememberStart(environ);
    // The check mode runs before anything of Qt exists, so it needs no display.
    if (veyra::CheckMode::requested(argc, argv))
        return veyra::CheckMode::run(std::cout);
    return veyra::AppMain::run(argc, argv);
}
