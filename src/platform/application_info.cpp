/*
 * Hands the program's name and build version, both read as UTF-8, to the running Qt application.
 */
#include "platform/application_info.h"

#include "veyra_version.h"

#include <QCoreApplication>

namespace veyra::ApplicationInfo {

const char* const version = VersionBuild::version;

void applyToApplication()
{
    QCoreApplication::setApplicationName(QString::fromUtf8(name));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(version));
}

} // namespace veyra::ApplicationInfo
