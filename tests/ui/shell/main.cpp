/*
 * Runs these tests under a QApplication, which their widgets need.
 */
#include "support/qt_test_main.h"

#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    return veyra::testing::runQtTests<QApplication>(argc, argv);
}
