#include "support/qt_test_main.h"
#include "support/xvfb.h"

#include <QtGui/QGuiApplication>

namespace veyra::testing {
// The program's X server; every test types its keys there.
Xvfb* server = nullptr;
} // namespace veyra::testing

int main(int argc, char** argv)
{
    // Test discovery only lists the tests; it needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0;
    std::unique_ptr<veyra::testing::Xvfb> xvfb;
    if (!listing) {
        xvfb = std::make_unique<veyra::testing::Xvfb>();
        veyra::testing::server = xvfb.get();
    }
    return veyra::testing::runQtTests<QGuiApplication>(argc, argv);
}
