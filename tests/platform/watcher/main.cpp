/*
 * Hands the program's arguments to runQtTests, with QCoreApplication as the application type.
 */
#include "support/qt_test_main.h"

#include <QtCore/QCoreApplication>

int main(int argc, char** argv)
{
    return veyra::testing::runQtTests<QCoreApplication>(argc, argv);
}
