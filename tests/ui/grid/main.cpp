#include "core/state/preferences.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Headless everywhere, also when the test list is read at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Settings stay in memory: the tests never touch the user's settings file.
    veyra::Preferences::useStore(std::make_shared<veyra::MemoryDefaultsStore>());
    return RUN_ALL_TESTS();
}
