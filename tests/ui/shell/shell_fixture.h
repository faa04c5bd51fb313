#pragma once
// A launcher on fake scans and icons, with the resident app's pieces around it (alerts, login item,
// status actions), all on temporary user folders and settings in memory. Helpers find the items
// of a built menu by their path of titles and answer alerts from inside their event loop.

#include "core/catalog/store.h"
#include "core/discovery/app_sources.h"
#include "core/shell/login_item.h"
#include "core/state/file_state_store.h"
#include "core/state/preferences.h"
#include "platform/workspace/app_opener.h"
#include "support/inert_services.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "ui/grid/grid_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/shell/alert_runner.h"
#include "ui/shell/status_actions.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <mutex>

namespace veyra::testing {

class NullOpener : public AppOpener {
public:
    std::vector<std::string> revealed;
    bool open(const std::string&) override { return true; }
    void reveal(const std::string& path) override { revealed.push_back(path); }
};

// What an alert showed, and the button the test pressed.
struct SeenAlert {
    QString message, informative;
    QStringList buttons; // in their order
    bool onTop = false;
    bool presenting = false;
};

inline QStringList orderedButtons(QMessageBox& box)
{
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->property("veyra.order").toInt() < b->property("veyra.order").toInt();
    });
    QStringList texts;
    for (auto* b : buttons)
        texts << b->text();
    return texts;
}

class ShellFixture : public ::testing::Test {
protected:
    TempUserFolders folders;
    std::shared_ptr<NullOpener> opener = std::make_shared<NullOpener>();
    AppIndex index { std::make_shared<NoSources>() };
    std::mutex scanLock;
    std::vector<std::string> installed = { "/apps/Alpha.app", "/apps/Beta.app", "/apps/Gamma.app",
        "/apps/Delta.app", "/apps/Epsilon.app", "/apps/Zeta.app", "/apps/Eta.app" };
    std::unique_ptr<LauncherController> launcher;
    AlertRunner alerts;
    std::filesystem::path autostart = folders.root() / "config" / "autostart" / "local.qol.vorela.desktop";
    // The program the entry starts; it must be there, so the fixture puts one in place.
    std::string program = makeExecutable(folders.root() / "opt" / "veyra");
    LoginItem loginItem { autostart, program };
    std::unique_ptr<StatusActions> actions;
    int applied = 0;
    int finished = 0;
    int quits = 0;
    int welcomes = 0;
    // What the menu's "显示欢迎信息" does besides counting.
    std::function<void()> onWelcomeAgain;
    // Length of the launcher's fades; 0 shows and hides at once.
    int fadeMs = 0;
    // Answers each alert in turn with the button of this text; records what was shown.
    std::vector<QString> answers;
    std::vector<SeenAlert> seen;

    ShellFixture()
    {
        Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
        Preferences::registerDefaults();
    }

    void make(std::string feedback = {}, std::string qq = {})
    {
        LauncherController::Services services;
        services.opener = opener;
        services.renderIcon = [](const std::string&, int edge) {
            QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            return image;
        };
        // The user's files in the temporary folders, as the program keeps them.
        services.state = std::make_shared<FileStateStore>();
        services.collect = [this] {
            std::lock_guard guard(scanLock);
            std::vector<IndexedApp> apps;
            for (const auto& p : installed)
                apps.emplace_back(p, p.substr(6, p.size() - 10));
            return apps;
        };
        LauncherController::Options options;
        options.fadeIn = options.fadeOut = fadeMs;
        options.pictureDesktop = false;
        launcher = std::make_unique<LauncherController>(std::move(services), options);
        launcher->onRescanApplied = [this] { ++applied; };
        alerts.onClickOutside = [this] { launcher->hide(); };
        alerts.onFinished = [this] {
            ++finished;
            launcher->applyTaskbarSetting();
        };
        alerts.onShown = [this](QDialog& dialog) { answer(dialog); };

        StatusActions::Services s;
        s.launcher = launcher.get();
        s.index = &index;
        s.loginItem = &loginItem;
        s.alerts = &alerts;
        s.feedbackAddress = std::move(feedback);
        s.qqGroup = std::move(qq);
        s.showWelcomeAgain = [this] {
            ++welcomes;
            if (onWelcomeAgain)
                onWelcomeAgain();
        };
        s.quit = [this] { ++quits; };
        actions = std::make_unique<StatusActions>(std::move(s));
    }

    void answer(QDialog& dialog)
    {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        SeenAlert a { box->text(), box->informativeText(), orderedButtons(*box),
            box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), alerts.isPresenting() };
        seen.push_back(a);
        const QString pick = seen.size() <= answers.size() ? answers[seen.size() - 1] : a.buttons.last();
        for (auto* b : box->buttons())
            if (b->text() == pick) {
                // Pressed from the alert's own loop, as a person would.
                QMetaObject::invokeMethod(
                    b, [b] { QTest::mouseClick(b, Qt::LeftButton); }, Qt::QueuedConnection);
                return;
            }
        ADD_FAILURE() << "no button " << pick.toStdString();
        QMetaObject::invokeMethod(
            box, [box] { box->reject(); }, Qt::QueuedConnection);
    }

    // Alerts are answered from the event loop: runs it until none is up.
    void waitForAlerts() { VEYRA_WAIT_UNTIL(!alerts.isPresenting()); }

    void rescanAndWait()
    {
        const int before = applied;
        launcher->rescan(index, true);
        VEYRA_WAIT_UNTIL(applied > before);
    }

    void showAndWait()
    {
        launcher->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher->window()));
    }

    // The action reached through these titles in a freshly built menu; null when there is none.
    static QAction* find(QMenu& menu, const QStringList& path)
    {
        QMenu* at = &menu;
        for (qsizetype i = 0; i < path.size(); ++i) {
            QAction* hit = nullptr;
            for (QAction* a : at->actions())
                if (!a->isSeparator() && a->text() == path[i])
                    hit = a;
            if (!hit)
                return nullptr;
            if (i + 1 == path.size())
                return hit;
            if (!hit->menu())
                return nullptr;
            at = hit->menu();
        }
        return nullptr;
    }

    // Builds the menu, chooses the item at `path` as a click would, and lets its action run.
    void choose(const QStringList& path)
    {
        QMenu menu;
        actions->populate(menu);
        QAction* action = find(menu, path);
        ASSERT_NE(action, nullptr) << path.join(" > ").toStdString();
        ASSERT_TRUE(action->isEnabled()) << path.join(" > ").toStdString();
        action->trigger();
        QCoreApplication::processEvents();
    }

    std::vector<std::string> layoutPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& n : launcher->nodes())
            if (const auto* app = n.asApp())
                paths.push_back(app->path);
        return paths;
    }
};

} // namespace veyra::testing
