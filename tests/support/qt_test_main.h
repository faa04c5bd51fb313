#pragma once
// The main of a test program that needs a Qt application object: headless unless told otherwise (test
// discovery runs the program outside ctest's environment too), and the settings in memory, so no test
// touches the user's settings file.

#include "core/state/preferences.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <gtest/gtest.h>

#include <memory>

namespace veyra::testing {

template <class Application> int runQtTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
    return RUN_ALL_TESTS();
}

} // namespace veyra::testing
