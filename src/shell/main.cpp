#include <cstdio>

namespace {
constexpr const char* usage = "usage: veyra [--check]";
}

int main()
{
    std::puts(usage);
    return 0;
}
