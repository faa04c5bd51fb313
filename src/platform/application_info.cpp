#include "platform/application_info.h"

#include <QCoreApplication>

namespace veyra::ApplicationInfo {

void applyToApplication()
{
    QCoreApplication::setApplicationName(QString::fromUtf8(name));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(version));
}

} // namespace veyra::ApplicationInfo
