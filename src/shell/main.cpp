#include "shell/app_main.h"
#include "shell/check_mode.h"

#include <iostream>

int main(int argc, char** argv)
{
    // The check mode runs before anything of Qt exists, so it needs no display.
    if (veyra::CheckMode::requested(argc, argv))
        return veyra::CheckMode::run(std::cout);
    return veyra::AppMain::run(argc, argv);
}
