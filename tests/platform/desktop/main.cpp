/*
 * Runs the tests under a QGuiApplication, which the palette checks need.
 */
#include "support/qt_test_main.h"

#include <QtGui/QGuiApplication>

int main(int argc, char** argv)
{
    return veyra::testing::runQtTests<QGuiApplication>(argc, argv);
}
