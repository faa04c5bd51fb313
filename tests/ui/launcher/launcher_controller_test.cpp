#include "core/catalog/catalog.h"
#include "core/catalog/store.h"
#include "core/fs/atomic_file.h"
#include "core/state/file_state_store.h"
#include "core/state/hidden_apps.h"
#include "core/state/preferences.h"
#include "core/state/recents.h"
#include "platform/desktop/desktop_appearance.h"
#include "platform/workspace/app_opener.h"
#include "support/inert_services.h"
#include "support/numbered_apps.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/tile_arranger.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/root_view.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>

namespace veyra {
namespace {

class FakeOpener : public AppOpener {
public:
    std::vector<std::string> opened, revealed;
    bool starts = true;
    std::string why;
    bool open(const std::string& path) override
    {
        opened.push_back(path);
        return starts;
    }
    std::string lastError() const override { return starts ? std::string() : why; }
    void reveal(const std::string& path) override { revealed.push_back(path); }
};

// Scans that return what the test queued, one list per call; a scan may be held until released.
struct FakeScans {
    std::mutex lock;
    std::vector<std::vector<std::string>> results;
    std::shared_future<void> gate;
    std::size_t calls = 0;

    std::vector<IndexedApp> next()
    {
        std::shared_future<void> wait;
        std::vector<std::string> paths;
        {
            std::lock_guard guard(lock);
            paths = results.at(calls);
            if (calls == 0 && gate.valid())
                wait = gate;
            ++calls;
        }
        if (wait.valid())
            wait.wait();
        std::vector<IndexedApp> apps;
        for (const auto& p : paths)
            apps.emplace_back(p, p.substr(p.rfind('/') + 1));
        return apps;
    }
};

using testing::NoSources;

struct LauncherControllerTest : ::testing::Test {
    testing::TempUserFolders folders;
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeScans> scans = std::make_shared<FakeScans>();
    AppIndex index { std::make_shared<NoSources>() };
    std::unique_ptr<LauncherController> launcher;
    int applied = 0;

    LauncherControllerTest()
    {
        Preferences::useStore(std::make_shared<MemoryDefaultsStore>());
        Preferences::registerDefaults();
    }
    ~LauncherControllerTest() override { AtomicFile::setFaultHook({}); }

    int saveRetry = LauncherController::saveRetryMs;

    // Paths the file system no longer has, and what the user was told about them.
    std::set<std::string> gone;
    std::vector<QString> toldGone;
    // false: the launcher's own message box tells.
    bool tellsGone = true;

    // Icon renders wait for this gate while it is held.
    std::shared_ptr<std::shared_future<void>> iconGate = std::make_shared<std::shared_future<void>>();
    DesktopAppearance* appearance = nullptr;

    // `fadeOut` absent: as long as the fade in.
    void make(int fade = 0, std::optional<int> fadeOut = {}, bool readStateLater = false)
    {
        LauncherController::Services services;
        services.opener = opener;
        services.renderIcon = [gate = iconGate](const std::string&, int edge) {
            if (gate->valid())
                gate->wait();
            QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            return image;
        };
        services.appearance = appearance;
        services.collect = [scans = scans] { return scans->next(); };
        services.state = std::make_shared<FileStateStore>();
        services.appExists = [this](const std::string& path) { return !gone.count(path); };
        if (tellsGone)
            services.tellAppGone = [this](const QString& name) { toldGone.push_back(name); };
        LauncherController::Options options;
        options.fadeIn = fade;
        options.fadeOut = fadeOut.value_or(fade);
        options.pictureDesktop = false;
        options.saveRetry = saveRetry;
        options.readStateLater = readStateLater;
        launcher = std::make_unique<LauncherController>(std::move(services), options);
        launcher->onRescanApplied = [this] { ++applied; };
    }

    void rescanAndWait(std::vector<std::string> paths)
    {
        scans->results.push_back(std::move(paths));
        const int before = applied;
        launcher->rescan(index, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return applied > before; }, ::veyra::testing::waitTimeoutMs));
    }

    void showAndWait()
    {
        launcher->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher->window()));
    }
};

Layout apps(std::initializer_list<const char*> paths)
{
    Layout nodes;
    for (const char* p : paths)
        nodes.push_back(Node::app(p));
    return nodes;
}

TEST_F(LauncherControllerTest, LaunchRecordsOpensAndHides)
{
    make();
    launcher->setNodes(apps({ "/apps/A.app", "/apps/B.app" }));
    showAndWait();
    EXPECT_TRUE(launcher->isShowing());
    launcher->grid().onLaunch("/apps/B.app");
    EXPECT_EQ(opener->opened, std::vector<std::string> { "/apps/B.app" });
    launcher->flushSaves();
    ASSERT_FALSE(Recents::load().empty());
    EXPECT_EQ(Recents::load().front(), "/apps/B.app");
    EXPECT_FALSE(launcher->isShowing());
    EXPECT_FALSE(launcher->window().isVisible());
}

// An app that is there but starts nothing (a bundle without its executable): the launcher used to
// close with nothing started, and the launch was recorded all the same.
TEST_F(LauncherControllerTest, AFailedLaunchSaysWhyStaysOpenAndRecordsNothing)
{
    make();
    launcher->setNodes(apps({ "/apps/Broken.app" }));
    rescanAndWait({ "/apps/Broken.app" });
    showAndWait();
    opener->starts = false;
    opener->why = "它没有可执行文件";
    launcher->grid().onLaunch("/apps/Broken.app");
    EXPECT_EQ(opener->opened, std::vector<std::string> { "/apps/Broken.app" });
    EXPECT_TRUE(launcher->isShowing());
    EXPECT_TRUE(toldGone.empty()) << "it is not gone";
    launcher->flushSaves();
    EXPECT_TRUE(Recents::load().empty());
    // The fake scan names an app by its file name.
    EXPECT_EQ(launcher->root().hint()->text(), QStringLiteral("无法打开“Broken.app”：它没有可执行文件"));
}

// A layout.json that cannot be read used to reset the arrangement without a word.
TEST_F(LauncherControllerTest, AnUnreadableLayoutIsToldOnceWithWhereItsCopyIsKept)
{
    const std::filesystem::path file = folders.data() / "layout.json";
    testing::writeText(file, "[{\"app\": broken");
    const QString told
        = QString::fromUtf8(LauncherController::unreadableLayoutHint)
              .arg(QString::fromStdString((folders.data() / "layout.json.unreadable").string()));
    make();
    launcher->tellOfUnreadableLayout();
    rescanAndWait({ "/apps/A.app", "/apps/B.app" });
    showAndWait();
    EXPECT_EQ(launcher->root().hint()->text(), told);
    // Shown once the first icons are prepared (their panel takes the hint's place until then).
    VEYRA_WAIT_UNTIL(launcher->root().hint()->isVisible());
    launcher->flushSaves();
    EXPECT_EQ(testing::readText(folders.data() / "layout.json.unreadable"), "[{\"app\": broken");

    launcher->hide();
    showAndWait();
    EXPECT_TRUE(launcher->root().hint()->text().isEmpty()) << "not at the next show";
    EXPECT_FALSE(launcher->root().hint()->isVisible());

    // The next start finds the readable file the first save left.
    launcher.reset();
    make();
    launcher->tellOfUnreadableLayout();
    showAndWait();
    EXPECT_TRUE(launcher->root().hint()->text().isEmpty()) << "not at the next start";
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/A.app", "/apps/B.app" }));
}

// A restore from the menu on a full disk showed the restored folder while layout.json stayed as it was,
// without a word, and nothing was written once space came back.
TEST_F(LauncherControllerTest, ASaveThatFailsIsToldOnceAndWrittenOnceItCan)
{
    const Layout mine = apps({ "/apps/A.app", "/apps/B.app" });
    const Layout kept { Node::folder("F", "Work", { "/apps/A.app", "/apps/B.app" }) };
    struct ComebackCase {
        const char* name;
        int retryMs;
        std::function<void()> notice; // what happens once space is back
    };
    const ComebackCase cases[] = {
        { "the next hide", LauncherController::saveRetryMs, [&] { launcher->hide(); } },
        { "the next change", LauncherController::saveRetryMs,
            [&] { launcher->arrangement().pin("/apps/A.app"); } },
        { "the timer", 10, [] {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.reset();
        ASSERT_TRUE(Store::writeFile(Store::fileURL(), mine));
        ASSERT_TRUE(Store::writeFile(Store::previousURL(), kept));
        saveRetry = c.retryMs;
        make();
        rescanAndWait({ "/apps/A.app", "/apps/B.app" });
        showAndWait();

        AtomicFile::setFaultHook(
            [](AtomicFile::Step step) { return step == AtomicFile::Step::write ? ENOSPC : 0; });
        ASSERT_EQ(launcher->arrangement().restorePrevious(), Arrangement::Restore::restored);
        VEYRA_WAIT_UNTIL(launcher->isTellingOfSaveFailure());
        EXPECT_EQ(launcher->root().hint()->text(), QStringLiteral("无法保存更改：磁盘已满"));
        launcher->flushSaves();
        EXPECT_EQ(Store::load(), mine) << "not on disk yet";
        EXPECT_EQ(launcher->nodes(), kept) << "what the user sees is kept";

        // Hidden and shown again while the disk is still full: tried again, and not told twice.
        launcher->hide();
        launcher->flushSaves();
        showAndWait();
        EXPECT_TRUE(launcher->root().hint()->text().isEmpty())
            << launcher->root().hint()->text().toStdString();
        EXPECT_EQ(Store::load(), mine);

        AtomicFile::setFaultHook({});
        c.notice();
        VEYRA_WAIT_UNTIL(!launcher->isTellingOfSaveFailure());
        launcher->flushSaves();
        EXPECT_EQ(Store::load(), kept);
        EXPECT_EQ(Store::readFile(Store::previousURL()), mine) << "the restore kept the layout it replaced";
    }
}

// The recents of a launch on a full disk failed to save as the launcher hid: the hint was given to the
// hidden window, wiped by the hide, and never given again, so the user was never told.
TEST_F(LauncherControllerTest, ASaveThatFailsWhileHiddenIsToldAtTheNextShow)
{
    struct HiddenCase {
        const char* name;
        std::function<void()> change; // leaves the launcher hidden with a save under way
    };
    const HiddenCase cases[] = {
        { "a launch", [&] { launcher->grid().onLaunch("/apps/B.app"); } },
        { "a change while hidden",
            [&] {
                launcher->hide();
                launcher->arrangement().pin("/apps/A.app");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.reset();
        // A fade that outlasts the test: the save fails while the launcher fades out, as it does with
        // the real fade.
        make(600'000);
        rescanAndWait({ "/apps/A.app", "/apps/B.app" });
        showAndWait();

        AtomicFile::setFaultHook(
            [](AtomicFile::Step step) { return step == AtomicFile::Step::write ? ENOSPC : 0; });
        c.change();
        launcher->flushSaves();
        QCoreApplication::processEvents();
        ASSERT_FALSE(launcher->isShowing());
        EXPECT_FALSE(launcher->isTellingOfSaveFailure()) << "nobody can read it while hidden";

        showAndWait();
        VEYRA_WAIT_UNTIL(launcher->isTellingOfSaveFailure());
        EXPECT_EQ(launcher->root().hint()->text(), QStringLiteral("无法保存更改：磁盘已满"));
        AtomicFile::setFaultHook({});
    }
}

TEST_F(LauncherControllerTest, RevealShowsTheFileAndStepsAside)
{
    make();
    showAndWait();
    launcher->grid().onReveal("/apps/A.app");
    EXPECT_EQ(opener->revealed, std::vector<std::string> { "/apps/A.app" });
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_FALSE(launcher->isShowing());
}

TEST_F(LauncherControllerTest, BackgroundClickAndDismissHide)
{
    make();
    for (auto& ask : { launcher->grid().onBackgroundClick, launcher->grid().onRequestDismiss }) {
        showAndWait();
        ask();
        EXPECT_FALSE(launcher->isShowing());
        EXPECT_FALSE(launcher->window().isVisible());
    }
}

TEST_F(LauncherControllerTest, HideWithAFadeCompletesOnceHidden)
{
    make(40);
    showAndWait();
    // Faded in all the way: a hide straight after the show would turn back from nothing, at once.
    VEYRA_WAIT_EQ(launcher->currentOpacity(), 1.0);
    int done = 0;
    launcher->hide([&] { ++done; });
    EXPECT_FALSE(launcher->isShowing());
    EXPECT_EQ(done, 0) << "still fading";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, ::veyra::testing::waitTimeoutMs));
    EXPECT_FALSE(launcher->window().isVisible());
    launcher->hide([&] { ++done; });
    EXPECT_EQ(done, 2) << "hiding a hidden launcher completes at once";
}

// Counts the times a widget is taken off the screen.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

TEST_F(LauncherControllerTest, AShowWhileTheHideFadesOutTurnsItBackWithoutUnmapping)
{
    // A fade out far longer than the test, so the show surely comes while it runs.
    make(0, 600000);
    showAndWait();
    launcher->search().setText("al");
    HideCounter counter;
    launcher->window().installEventFilter(&counter);
    int done = 0;
    launcher->hide([&] { ++done; });
    ASSERT_FALSE(launcher->isShowing());
    ASSERT_TRUE(launcher->window().isVisible()) << "still fading out";
    launcher->show();
    EXPECT_TRUE(launcher->isShowing());
    EXPECT_TRUE(launcher->window().isVisible());
    EXPECT_EQ(counter.hides, 0) << "the window never left the screen";
    EXPECT_DOUBLE_EQ(launcher->currentOpacity(), 1.0);
    EXPECT_EQ(launcher->search().text(), "al") << "the search of this show goes on";
    EXPECT_EQ(done, 0) << "the launcher was not hidden";
    launcher->window().removeEventFilter(&counter);
}

TEST_F(LauncherControllerTest, FadesThatCannotAdvanceStillEnd)
{
    make(40);
    showAndWait();
    VEYRA_WAIT_EQ(launcher->currentOpacity(), 1.0);
    // Animations stand still while a handler of one of them waits; only a timer can end the fades.
    QVariantAnimation other;
    other.setDuration(1);
    other.setStartValue(0.0);
    other.setEndValue(1.0);
    bool ran = false, hidden = false, shown = false;
    QObject::connect(&other, &QVariantAnimation::finished, [&] {
        launcher->hide();
        hidden = QTest::qWaitFor(
            [&] { return !launcher->window().isVisible(); }, ::veyra::testing::waitTimeoutMs);
        launcher->show();
        shown = QTest::qWaitFor(
            [&] { return launcher->currentOpacity() == 1.0; }, ::veyra::testing::waitTimeoutMs);
        ran = true;
    });
    other.start();
    VEYRA_WAIT_UNTIL(ran);
    EXPECT_TRUE(hidden) << "a hide that cannot animate still unmaps the window";
    EXPECT_TRUE(shown) << "a show that cannot animate still ends opaque";
    EXPECT_TRUE(launcher->isShowing());
}

TEST_F(LauncherControllerTest, ToggleShowsAndHides)
{
    make();
    launcher->toggle();
    EXPECT_TRUE(launcher->isShowing());
    launcher->toggle();
    EXPECT_FALSE(launcher->isShowing());
}

TEST_F(LauncherControllerTest, ShowRemembersTheScreenAndFocusesTheSearch)
{
    make();
    showAndWait();
    EXPECT_NE(Preferences::lastScreenNumber(), 0u);
    EXPECT_EQ(launcher->window().geometry(), QGuiApplication::primaryScreen()->geometry());
    launcher->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher->window()));
    EXPECT_TRUE(launcher->search().lineEdit()->hasFocus());
}

TEST_F(LauncherControllerTest, RescanReconcilesWithTheHiddenListAndSaves)
{
    // The files as a previous run left them: the launcher reads them once, at start.
    HiddenApps::hide("/apps/gone.app");
    HiddenApps::hide("/apps/B.app");
    make();
    launcher->setNodes(apps({ "/apps/C.app", "/apps/old.app" }));
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app" });
    const Layout expected = apps({ "/apps/C.app", "/apps/A.app" });
    EXPECT_EQ(launcher->nodes(), expected);
    EXPECT_EQ(index.apps().size(), 3u);
    launcher->flushSaves();
    EXPECT_EQ(HiddenApps::load(), std::vector<std::string> { "/apps/B.app" }) << "pruned";
    EXPECT_EQ(Store::load(), expected);
}

TEST_F(LauncherControllerTest, OnlyTheNewestRescanIsApplied)
{
    make();
    std::promise<void> release;
    scans->gate = release.get_future().share();
    scans->results = { { "/apps/Stale.app" }, { "/apps/Fresh.app" } };
    launcher->rescan(index, true);
    launcher->rescan(index, true);
    EXPECT_EQ(launcher->rescanGeneration(), 2);
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied == 1; }, ::veyra::testing::waitTimeoutMs));
    // Scans run one after another, so the stale one finished (and was dropped) before the fresh one.
    EXPECT_EQ(scans->calls, 2u);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(launcher->appliedGeneration(), 2);
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/Fresh.app" }));
}

TEST_F(LauncherControllerTest, LayoutChangesAreSaved)
{
    make();
    launcher->setNodes(apps({ "/apps/A.app", "/apps/B.app" }));
    ASSERT_TRUE(launcher->arrangement().reorder(appKey("/apps/B.app"), 0));
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), apps({ "/apps/B.app", "/apps/A.app" }));
    EXPECT_EQ(launcher->grid().nodes(), launcher->nodes()) << "the grid shows it";
}

TEST_F(LauncherControllerTest, UndoTypedIntoTheEmptySearchUndoesTheArrangement)
{
    make();
    const Layout before = apps({ "/apps/A.app", "/apps/B.app" });
    launcher->setNodes(before);
    showAndWait();
    launcher->grid().arranger().perform({ TileMenu::hideTitle, TileMenuAction::hide, "/apps/B.app" });
    ASSERT_EQ(launcher->grid().nodes(), apps({ "/apps/A.app" }));

    // The search field has the keyboard whenever the launcher shows.
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(launcher->grid().nodes(), before);
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), before);
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(launcher->grid().nodes(), apps({ "/apps/A.app" }));
}

TEST_F(LauncherControllerTest, SearchDrivesTheGridAndEscapeDismisses)
{
    make();
    showAndWait();
    launcher->search().setText("ab");
    EXPECT_EQ(launcher->grid().query(), "ab");
    // Escape with a query clears it first; with none it dismisses.
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(launcher->search().text(), QString());
    EXPECT_EQ(launcher->grid().query(), "");
    EXPECT_TRUE(launcher->isShowing());
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(launcher->isShowing());
}

TEST_F(LauncherControllerTest, PageKeysTypedIntoTheSearchTurnPages)
{
    make();
    Layout many;
    for (int i = 0; i < 300; ++i)
        many.push_back(Node::app("/apps/App " + std::to_string(i) + ".app"));
    launcher->setNodes(many);
    showAndWait();
    VEYRA_WAIT_UNTIL(!launcher->grid().isLoadingIcons()); // the overlay takes no keys but Esc
    ASSERT_GT(launcher->grid().pageCount(), 2);
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_PageDown);
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_PageDown);
    EXPECT_EQ(launcher->grid().page(), 2);
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_PageUp);
    EXPECT_EQ(launcher->grid().page(), 1);
}

TEST_F(LauncherControllerTest, TypingOnTheGridContinuesInTheSearch)
{
    make();
    showAndWait();
    launcher->grid().onFocusSearch(QString("we"));
    EXPECT_EQ(launcher->search().text(), QString("we"));
    EXPECT_EQ(launcher->grid().query(), "we");
    launcher->grid().onFocusSearch(std::nullopt);
    EXPECT_EQ(launcher->search().text(), QString("we"));
}

TEST_F(LauncherControllerTest, HidingClearsTheSearch)
{
    make();
    showAndWait();
    launcher->search().setText("abc");
    launcher->hide();
    EXPECT_EQ(launcher->search().text(), QString());
    EXPECT_EQ(launcher->grid().query(), "");
}

TEST_F(LauncherControllerTest, FirstIconPreparationShowsAsAPanel)
{
    std::promise<void> release;
    *iconGate = release.get_future().share();
    // Renders held at a failed check would keep the rasterizer from ever finishing.
    struct OpenGate {
        std::promise<void>& gate;
        ~OpenGate()
        {
            try {
                gate.set_value();
            } catch (const std::future_error&) {
            }
        }
    } openGate { release };
    make();
    launcher->setNodes(apps({ "/apps/A.app", "/apps/B.app" }));
    showAndWait();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return launcher->root().isIconLoadPanel(); }, ::veyra::testing::waitTimeoutMs));
    EXPECT_FALSE(launcher->search().isVisible());
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !launcher->root().isIconLoadPanel(); }, ::veyra::testing::waitTimeoutMs));
    EXPECT_TRUE(launcher->search().isVisible());

    // Later preparations happen inside the full launcher.
    launcher->hide();
    launcher->grid().rasters().clear();
    launcher->show();
    EXPECT_FALSE(launcher->root().isIconLoadPanel());
}

TEST_F(LauncherControllerTest, ADesktopSwitchRecoloursTheOpenLauncher)
{
    DesktopAppearance desktop;
    appearance = &desktop;
    make();
    showAndWait();
    Q_EMIT desktop.changed(true);
    EXPECT_TRUE(launcher->grid().theme().isDark);
    Q_EMIT desktop.changed(false);
    EXPECT_FALSE(launcher->grid().theme().isDark);
    EXPECT_FALSE(launcher->root().theme().isDark);
    EXPECT_TRUE(launcher->isShowing()) << "without reopening";
    Preferences::setAppearanceMode(AppearanceMode::dark);
    launcher->applyAppearance();
    Q_EMIT desktop.changed(false);
    EXPECT_TRUE(launcher->grid().theme().isDark) << "a fixed mode ignores the desktop";
}

TEST_F(LauncherControllerTest, SettingsChangedThroughTheArrangementApplyToTheOpenLauncher)
{
    make();
    showAndWait();
    launcher->arrangement().setAppearanceMode(AppearanceMode::dark);
    EXPECT_TRUE(launcher->root().theme().isDark);
    EXPECT_TRUE(launcher->grid().theme().isDark);
    launcher->arrangement().setAppearanceMode(AppearanceMode::light);
    EXPECT_FALSE(launcher->grid().theme().isDark);
    EXPECT_EQ(Preferences::appearanceMode(), AppearanceMode::light) << "and stored";
    launcher->arrangement().setShowInDock(false);
    EXPECT_TRUE(launcher->window().windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(launcher->isShowing());

    launcher->arrangement().setGridDensity(GridDensity::spacious);
    EXPECT_EQ(launcher->grid().gridSettings().density, GridDensity::spacious) << "the grid too";
}

TEST_F(LauncherControllerTest, FilesChangedByAnotherProgramReachTheOpenLauncher)
{
    make();
    launcher->setNodes(apps({ "/apps/A.app", "/apps/B.app" }));
    launcher->flushSaves(); // the data folder exists now
    showAndWait();
    EXPECT_FALSE(launcher->grid().isRecentBandShown());
    // Another Veyra, or the user with an editor: a pin written straight into the file.
    Recents::pin("/apps/B.app");
    VEYRA_WAIT_UNTIL(launcher->arrangement().isPinned("/apps/B.app"));
    EXPECT_TRUE(launcher->grid().isRecentBandShown()) << "the band follows at once";
    EXPECT_TRUE(launcher->isShowing());
}

TEST_F(LauncherControllerTest, AppearanceAndTaskbarSettingsApply)
{
    make();
    Preferences::setAppearanceMode(AppearanceMode::dark);
    launcher->applyAppearance();
    EXPECT_TRUE(launcher->root().theme().isDark);
    EXPECT_TRUE(launcher->grid().theme().isDark);
    Preferences::setAppearanceMode(AppearanceMode::light);
    launcher->applyAppearance();
    EXPECT_FALSE(launcher->grid().theme().isDark);

    EXPECT_TRUE(launcher->window().showsInTaskbar());
    Preferences::setShowInDock(false);
    launcher->applyTaskbarSetting();
    EXPECT_TRUE(launcher->window().windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(launcher->window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(launcher->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// MARK: rescans that reach an open launcher

std::vector<std::string> pathsOf(const Layout& nodes)
{
    return Catalog::apps(nodes);
}

std::vector<std::string> tileKeys(const std::vector<Tile>& tiles)
{
    std::vector<std::string> keys;
    for (const auto& tile : tiles)
        keys.push_back(tile.key);
    return keys;
}

std::vector<std::string> numberedPaths(int count, int from = 0)
{
    return pathsOf(testing::numberedApps(count, from));
}

TEST_F(LauncherControllerTest, ASearchInProgressKeepsItsQueryAndRanksTheNewApp)
{
    make();
    const std::vector<std::string> before { "/apps/Alpha.app", "/apps/Beta.app" };
    rescanAndWait(before);
    showAndWait();
    QTest::keyClicks(launcher->search().lineEdit(), "Be");
    ASSERT_EQ(tileKeys(launcher->grid().currentTiles()), std::vector<std::string> { "app:/apps/Beta.app" });
    rescanAndWait({ "/apps/Alpha.app", "/apps/Beta.app", "/apps/Bezier.app" });
    EXPECT_EQ(launcher->search().text(), "Be");
    EXPECT_EQ(launcher->grid().query(), "Be");
    EXPECT_EQ(tileKeys(launcher->grid().currentTiles()),
        (std::vector<std::string> { "app:/apps/Beta.app", "app:/apps/Bezier.app" }));
    // The best match stays selected for Return.
    EXPECT_EQ(launcher->grid().selectedKey(), std::optional<std::string>("app:/apps/Beta.app"));
    // The best match removed: the next one takes its place, so Return still opens something.
    rescanAndWait({ "/apps/Alpha.app", "/apps/Bezier.app" });
    EXPECT_EQ(tileKeys(launcher->grid().currentTiles()), std::vector<std::string> { "app:/apps/Bezier.app" });
    EXPECT_EQ(launcher->grid().selectedKey(), std::optional<std::string>("app:/apps/Bezier.app"));
    EXPECT_TRUE(launcher->grid().keyboardHighlight());
}

TEST_F(LauncherControllerTest, AnOpenFolderStaysOpenWhileItHasTwoAppsAndClosesWhenItDissolves)
{
    make();
    launcher->setNodes({ Node::folder("F", "文件夹", { "/apps/A.app", "/apps/B.app", "/apps/C.app" }),
        Node::app("/apps/D.app") });
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app", "/apps/D.app" });
    showAndWait();
    launcher->grid().openFolder("folder:F");
    ASSERT_EQ(launcher->grid().openFolderKey(), std::optional<std::string>("folder:F"));

    rescanAndWait({ "/apps/A.app", "/apps/C.app", "/apps/D.app" }); // B removed
    EXPECT_EQ(launcher->grid().openFolderKey(), std::optional<std::string>("folder:F"));
    EXPECT_EQ(tileKeys(launcher->grid().currentTiles()),
        (std::vector<std::string> { "app:/apps/A.app", "app:/apps/C.app" }));

    rescanAndWait({ "/apps/A.app", "/apps/D.app" }); // C removed: the folder dissolves into A
    EXPECT_FALSE(launcher->grid().openFolderKey());
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/A.app", "/apps/D.app" }));
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), launcher->nodes());
}

TEST_F(LauncherControllerTest, ARescanIntoAnOpenLauncherIsOneLayoutPass)
{
    struct Case {
        const char* what;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases {
        { "an app installed", { "/apps/A.app", "/apps/B.app", "/apps/C.app", "/apps/N.app" } },
        { "an app removed", { "/apps/A.app", "/apps/C.app", "/apps/N.app" } },
        { "nothing changed but the names", { "/apps/A.app", "/apps/C.app", "/apps/N.app" } },
    };
    make();
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app" });
    showAndWait();
    GridView& grid = launcher->grid();
    VEYRA_WAIT_UNTIL(!grid.isLoadingIcons() && grid.rasters().queuedCount() == 0);
    // Passes from the moment the fit went to the worker to the moment the scan was applied: the main
    // thread only takes the result in between.
    long fitting = -1;
    long passes = -1;
    launcher->onFitting = [&] { fitting = grid.layoutPasses(); };
    launcher->onRescanApplied = [&] {
        ++applied;
        passes = grid.layoutPasses() - fitting;
    };
    for (const Case& c : cases) {
        rescanAndWait(c.paths);
        EXPECT_EQ(passes, 1) << c.what;
        EXPECT_EQ(pathsOf(grid.nodes()), c.paths) << c.what;
    }
}

TEST_F(LauncherControllerTest, ARescanThatRemovesAnAppDuringADragWaitsForTheDrop)
{
    make();
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app" });
    showAndWait();
    GridView& grid = launcher->grid();
    VEYRA_WAIT_UNTIL(!grid.isLoadingIcons()); // the loading card takes no gestures
    const auto iconPoint = [&grid](long i) {
        const Rect icon = grid.metrics().iconFrame(grid.metrics().cellFrame(i));
        return QPointF(icon.midX() - grid.scrollX(), icon.midY()).toPoint();
    };
    const Layout original = launcher->nodes();
    const QPoint from = iconPoint(0);
    // Past the last tile, so the drop is a reorder to the end rather than a merge.
    const QPoint to = iconPoint(3);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.viewport(), from + QPoint(4, 0));
    QTest::mouseMove(grid.viewport(), from + QPoint(12, 4));
    QTest::mouseMove(grid.viewport(), to);
    ASSERT_TRUE(grid.arranger().drag().isLifted());

    // The scan finishes under the finger: B was removed, N installed.
    scans->results.push_back({ "/apps/A.app", "/apps/C.app", "/apps/N.app" });
    const int before = applied;
    launcher->rescan(index, true);
    VEYRA_WAIT_UNTIL(applied == before + 1);
    EXPECT_EQ(grid.nodes(), original) << "the grid under the finger is what the drag started with";
    EXPECT_TRUE(grid.arranger().drag().isLifted());

    // The drop is the user's, made on what is installed now: B gone, N at the end.
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/C.app", "/apps/A.app", "/apps/N.app" }));
    EXPECT_EQ(grid.nodes(), launcher->nodes());
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), launcher->nodes());
}

TEST_F(LauncherControllerTest, ThePageAndTheSelectionStayWhileTheyStillExist)
{
    make();
    const auto all = numberedPaths(80);
    rescanAndWait(all);
    showAndWait();
    GridView& grid = launcher->grid();
    VEYRA_WAIT_UNTIL(!grid.isLoadingIcons()); // the loading card takes no keys
    ASSERT_GE(grid.pageCount(), 2);
    grid.turnToPage(1, false);
    const long perPage = grid.metrics().slotsPerPage();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    ASSERT_TRUE(grid.handleKey(&right));
    ASSERT_TRUE(grid.selectedKey());
    const std::string selected = *grid.selectedKey();

    // An app on the first page goes, another comes: the selected app moves one place, the page stays.
    auto changed = all;
    changed.erase(changed.begin());
    changed.push_back(testing::appPath(500));
    rescanAndWait(changed);
    EXPECT_EQ(grid.page(), 1);
    EXPECT_EQ(grid.selectedKey(), std::optional<std::string>(selected));

    // So few apps are left that the second page is gone.
    rescanAndWait(numberedPaths(int(perPage / 2), 1));
    EXPECT_EQ(grid.pageCount(), 1);
    EXPECT_EQ(grid.page(), 0);
}

// The reconcile runs on the scan's worker from a copy of the arrangement: a step the user takes
// before its result arrives is kept, and the scan is fitted again around it.
TEST_F(LauncherControllerTest, AnArrangingStepTakenWhileTheScanIsFittedSurvivesIt)
{
    make();
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app" });
    int fits = 0;
    launcher->onFitting = [&] {
        if (++fits == 1)
            launcher->arrangement().reorder(appKey("/apps/C.app"), 0);
    };
    rescanAndWait({ "/apps/A.app", "/apps/C.app", "/apps/D.app" });
    EXPECT_EQ(fits, 2) << "fitted again after the step";
    const Layout after = apps({ "/apps/C.app", "/apps/A.app", "/apps/D.app" });
    EXPECT_EQ(launcher->nodes(), after);
    EXPECT_EQ(launcher->grid().nodes(), after);
    EXPECT_EQ(index.apps().size(), 3u);
    EXPECT_TRUE(launcher->arrangement().history().canUndo()) << "the step is still an undo step";
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), after);
}

TEST_F(LauncherControllerTest, UndoGoesOnAcrossARescan)
{
    make();
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app" });
    showAndWait();
    launcher->grid().arranger().perform({ TileMenu::hideTitle, TileMenuAction::hide, "/apps/B.app" });
    ASSERT_EQ(launcher->nodes(), apps({ "/apps/A.app", "/apps/C.app" }));

    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/C.app", "/apps/N.app" });
    ASSERT_EQ(launcher->nodes(), apps({ "/apps/A.app", "/apps/C.app", "/apps/N.app" }));
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/A.app", "/apps/B.app", "/apps/C.app", "/apps/N.app" }))
        << "B comes back, N stays";
    EXPECT_TRUE(launcher->arrangement().hidden().empty());

    // A removal reaches the history too: redoing the hide does not bring back the removed C.
    rescanAndWait({ "/apps/A.app", "/apps/B.app", "/apps/N.app" });
    QTest::keyClick(launcher->search().lineEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/A.app", "/apps/N.app" }));
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), launcher->nodes());
}

TEST_F(LauncherControllerTest, OpeningAnAppRemovedMeanwhileSaysSoAndTakesItsTileAway)
{
    make();
    rescanAndWait({ "/apps/A.app", "/apps/B.app" });
    showAndWait();
    gone.insert("/apps/B.app");
    scans->results.push_back({ "/apps/A.app" });
    const int before = applied;
    launcher->grid().onLaunch("/apps/B.app");
    EXPECT_EQ(toldGone, std::vector<QString> { "B.app" });
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_TRUE(launcher->arrangement().recents().empty()) << "nothing was opened, so nothing is recent";
    EXPECT_TRUE(launcher->isShowing());
    VEYRA_WAIT_UNTIL(applied == before + 1);
    EXPECT_EQ(launcher->nodes(), apps({ "/apps/A.app" }));
    EXPECT_EQ(LauncherController::appGoneMessage("B"), QString::fromUtf8("“B”已经不在这台电脑上了"));
}

TEST_F(LauncherControllerTest, TheBoxSayingAnAppIsGoneReturnsWhileItIsUp)
{
    tellsGone = false;
    make();
    rescanAndWait({ "/apps/A.app", "/apps/B.app" });
    showAndWait();
    gone.insert("/apps/B.app");
    scans->results.push_back({ "/apps/A.app" });
    bool returned = false;
    bool upAfterReturn = false;
    // Answered from the event loop: after the launch returned, unless the box ran a loop of its own.
    QMetaObject::invokeMethod(
        &launcher->window(),
        [&] {
            auto* box = launcher->window().findChild<QMessageBox*>();
            upAfterReturn = returned && box && box->isVisible();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), LauncherController::appGoneMessage("B.app"));
            EXPECT_TRUE(launcher->grid().suspendDismiss) << "the launcher stays while it is up";
            box->accept();
        },
        Qt::QueuedConnection);
    launcher->grid().onLaunch("/apps/B.app");
    returned = true;
    VEYRA_WAIT_UNTIL(!launcher->grid().suspendDismiss);
    EXPECT_TRUE(upAfterReturn);
    EXPECT_TRUE(launcher->isShowing());
}

TEST_F(LauncherControllerTest, EachShowOfAHiddenLauncherIsAnnouncedFirst)
{
    make();
    int announced = 0;
    bool visibleWhenAnnounced = true;
    launcher->onWillShow = [&] {
        ++announced;
        visibleWhenAnnounced = launcher->window().isVisible();
    };
    showAndWait();
    launcher->show(); // already showing: raised only
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(visibleWhenAnnounced);
    launcher->hide();
    showAndWait();
    EXPECT_EQ(announced, 2);
}

// The files read on a worker: until they are in, what is asked of the launcher waits. A rescan fitted
// to the empty arrangement would have saved a layout of the scan alone over the user's folders.
TEST_F(LauncherControllerTest, UntilTheFilesAreInShowsAndRescansWaitAndAddUp)
{
    Store::save({ Node::folder("F", "Work", { "/a.app", "/b.app" }) });
    make(0, {}, true);
    EXPECT_FALSE(launcher->isReady());
    EXPECT_TRUE(launcher->nodes().empty());
    scans->results.push_back({ "/a.app", "/b.app", "/c.app" });
    launcher->rescan(index, true);
    // The start's show, then a toggle and a toggle back.
    launcher->show();
    launcher->toggle();
    launcher->toggle();
    EXPECT_FALSE(launcher->isShowing());
    EXPECT_EQ(scans->calls, 0u) << "no scan before the files are in";

    bool arrived = false;
    launcher->readState([&] { arrived = true; });
    VEYRA_WAIT_UNTIL(arrived);
    EXPECT_TRUE(launcher->isReady());
    EXPECT_EQ(launcher->nodes(), (Layout { Node::folder("F", "Work", { "/a.app", "/b.app" }) }));
    EXPECT_FALSE(launcher->isShowing()) << "held until they are served";

    // The start's own rescan comes first and stands for the held one.
    scans->results.push_back({ "/a.app", "/b.app", "/c.app" });
    launcher->rescan(index, true);
    launcher->serveHeldRequests();
    EXPECT_TRUE(launcher->isShowing());
    VEYRA_WAIT_EQ(applied, 1);
    EXPECT_EQ(scans->calls, 1u);
    EXPECT_EQ(launcher->nodes(),
        (Layout { Node::folder("F", "Work", { "/a.app", "/b.app" }), Node::app("/c.app") }));
    launcher->flushSaves();
    EXPECT_EQ(Store::load(), launcher->nodes());
}

} // namespace
} // namespace veyra
