#include "ui/shell/status_item.h"

#include "core/shell/shell_texts.h"
#include "ui/shell/status_actions.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

namespace veyra {

StatusItem::StatusItem(StatusActions& a, QObject* parent)
    : QObject(parent)
    , actions(a)
    , trayMenu(std::make_unique<QMenu>())
    , tray(new QSystemTrayIcon(this))
{
    tray->setIcon(QIcon(QStringLiteral(":/veyra/tray-icon.svg")));
    tray->setToolTip(QString::fromUtf8(ShellTexts::trayToolTip));
    tray->setContextMenu(trayMenu.get());
    // Built when it opens, so check marks and the hidden apps are those of this moment.
    connect(trayMenu.get(), &QMenu::aboutToShow, this, [this] { actions.populate(*trayMenu); });
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && onToggle)
            onToggle();
    });
    // A menu with no items does not open on some trays; the first build gives it its items.
    actions.populate(*trayMenu);
}

StatusItem::~StatusItem()
{
    tray->hide();
}

bool StatusItem::install()
{
    tray->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace veyra
