#include "shell/check_mode.h"

#include <cstdio>
#include <iostream>

namespace {
constexpr const char* usage = "usage: veyra [--check]";
}

int main(int argc, char** argv)
{
    // The check mode runs before anything of Qt exists, so it needs no display.
    if (veyra::CheckMode::requested(argc, argv))
        return veyra::CheckMode::run(std::cout);
    std::puts(usage);
    return 0;
}
