/*
 * Exercises a lock, kept in a folder, that lets one holder run and passes the request of a later
 * start to that holder through a local socket. The later start usually runs on a second thread
 * while the test thread's event loop serves the holder, so both ends live in one process.
 * Timeouts, the clock and the pause between retries are set on the lock object, which lets the
 * tests fix the order of events instead of hoping for it. Planted files, folders and links show
 * which places a start refuses and that it leaves them as they were.
 */
#include "platform/desktop/instance_lock.h"

#include "core/state/data_folder.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QtCore/QThread>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <latch>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

// GoogleTest finds this through the namespace of the argument's type, so it has to stand in veyra
// itself and not in the unnamed namespace below. The outcome's value is the index, so the names
// must follow the enum's order.
void PrintTo(InstanceLock::Outcome outcome, std::ostream* out)
{
    constexpr const char* names[] = { "owner", "handedOver", "unanswered", "unsafe" };
    *out << names[int(outcome)];
}

namespace {

using Outcome = InstanceLock::Outcome;
using testing::TempDir;

// Someone else, as far as a lock told to belong to this uid can tell.
const uid_t otherUser = ::geteuid() + 1;

// Runs `body` on a thread of its own, as a second process would, while this thread's event loop
// serves whatever holder lives here.
class Elsewhere {
public:
    explicit Elsewhere(std::function<void()> body)
        : thread(QThread::create(std::move(body)))
    {
        thread->start();
    }
    // Joins even when a test leaves early, because the body usually captures the test's locals by
    // reference and must not outlive them.
    ~Elsewhere() { finish(); }
    // Runs the event loop while waiting, since the body may itself be waiting for an answer from a
    // holder on this thread; a plain join would leave the two waiting for each other. A second
    // call, such as the destructor's, returns at once because the thread has ended.
    bool finish()
    {
        const bool finished
            = QTest::qWaitFor([this] { return thread->isFinished(); }, 4 * testing::waitTimeoutMs);
        // Reached after a timeout too: the result then says false, but the thread is still joined
        // before its captured data can go away.
        thread->wait();
        return finished;
    }

private:
    std::unique_ptr<QThread> thread;
};

// Plain copies of the results, so they can be checked after the lock that produced them is gone.
struct Attempt {
    Outcome outcome = Outcome::owner;
    std::string problem;
};

// What `veyra` started as `user` with `folder` as its lock folder would do.
Attempt startElsewhere(const std::filesystem::path& folder, uid_t user = ::geteuid())
{
    Attempt attempt;
    // The lock is made, used and destroyed on the other thread. A start that became owner has
    // therefore let go again by the time the caller sees the outcome.
    Elsewhere other([&] {
        InstanceLock lock(folder, nullptr, user);
        attempt.outcome = lock.start(HandOverRequest::Action::show);
        attempt.problem = lock.problem();
    });
    // Joining comes before the return, so the attempt needs no lock or atomic although another
    // thread fills it.
    EXPECT_TRUE(other.finish());
    return attempt;
}

// Uses lstat so that a link is reported as itself and not as its target. The mask drops the file
// type and keeps the permission, set-id and sticky bits, so 0100644 becomes 0644; a path that
// cannot be examined gives 0.
mode_t modeOf(const std::filesystem::path& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void makeFolder(const std::filesystem::path& folder, mode_t mode)
{
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The mode given to mkdir is cut by the umask, so 0777 under a umask of 022 would come out as
    // 0755. The chmod sets the exact mode a case asks for.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

// A lock taken by a process that is not (yet) listening.
int holdLock(const std::filesystem::path& folder)
{
    // The caller owns the descriptor and releases the lock by closing it.
    const int fd = ::open((folder / InstanceLock::lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    // A flock belongs to the open file, not to the process, so a second open of the same file
    // conflicts even within this process. That is what lets one test program play both sides.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    return fd;
}

// Finds out by trying to take the lock, which the close then drops again. A file that cannot be
// opened counts as free, since nothing was locked through it.
bool lockIsFree(const std::filesystem::path& folder)
{
    const int fd = ::open((folder / InstanceLock::lockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(InstanceLockTest, OneHolderAtATimeAndTheLockGoesWithIt)
{
    TempDir dir;
    const auto folder = dir / "veyra";
    auto first = std::make_unique<InstanceLock>(folder);
    ASSERT_EQ(first->tryTake(), Outcome::owner);
    EXPECT_EQ(first->holder(), static_cast<long>(::getpid()));
    EXPECT_EQ(modeOf(folder), 0700u) << "the folder is private";
    EXPECT_TRUE(std::filesystem::exists(folder / InstanceLock::socketName));

    InstanceLock second(folder);
    // Both locks live in this process, so the second one reads back this process's own id as the
    // holder's.
    EXPECT_EQ(second.tryTake(), Outcome::unanswered);
    EXPECT_EQ(second.holder(), static_cast<long>(::getpid()));

    first.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / InstanceLock::socketName));
    EXPECT_EQ(second.tryTake(), Outcome::owner) << "free again once the holder is gone";
}

// In a runtime folder others could write, each of these was trusted as found: a start handed its
// request to another user's holder, ran without any lock (two at once), or made a folder of the
// planter's choosing private and put its lock there.
TEST(InstanceLockTest, OnlyAFolderOfTheUsersOwnIsUsed)
{
    struct Case {
        const char* name;
        // Plants in the runtime folder; answers a holder that must live through the start, if any.
        std::function<std::unique_ptr<InstanceLock>(const TempDir&)> plant;
        uid_t user;
        Outcome expected;
        // What must be as planted afterwards.
        std::function<void(const TempDir&)> untouched;
    };
    const std::vector<Case> cases = {
        { "nothing there", [](const TempDir&) { return nullptr; }, ::geteuid(), Outcome::owner,
            [](const TempDir& dir) { EXPECT_EQ(modeOf(dir / "veyra"), 0700u); } },
        { "another user's folder, its lock held and answering",
            [](const TempDir& dir) {
                // The folder really is this user's. The start is told to act for a different uid,
                // so the folder looks foreign to it, and the case needs no root.
                auto holder = std::make_unique<InstanceLock>(dir / "veyra");
                EXPECT_EQ(holder->tryTake(), Outcome::owner);
                return holder;
            },
            otherUser, Outcome::unsafe, [](const TempDir&) {} },
        { "a folder of ours open to all (0755)",
            [](const TempDir& dir) {
                makeFolder(dir / "veyra", 0755);
                return nullptr;
            },
            ::geteuid(), Outcome::unsafe,
            [](const TempDir& dir) {
                EXPECT_EQ(modeOf(dir / "veyra"), 0755u);
                EXPECT_TRUE(std::filesystem::is_empty(dir / "veyra"));
            } },
        { "a folder anyone may write (0777)",
            [](const TempDir& dir) {
                makeFolder(dir / "veyra", 0777);
                return nullptr;
            },
            ::geteuid(), Outcome::unsafe,
            [](const TempDir& dir) {
                EXPECT_EQ(modeOf(dir / "veyra"), 0777u);
                EXPECT_TRUE(std::filesystem::is_empty(dir / "veyra"));
            } },
        { "a plain file",
            [](const TempDir& dir) {
                testing::writeText(dir / "veyra", "theirs");
                ::chmod((dir / "veyra").c_str(), 0644);
                return nullptr;
            },
            ::geteuid(), Outcome::unsafe,
            [](const TempDir& dir) {
                EXPECT_EQ(testing::readText(dir / "veyra"), "theirs");
                EXPECT_EQ(modeOf(dir / "veyra"), 0644u);
            } },
        { "a link to a folder elsewhere",
            [](const TempDir& dir) {
                // Left at 0755 on purpose: a start that followed the link and made the folder
                // private would turn it into 0700, and a lock file put there would make it
                // non-empty.
                makeFolder(dir / "victim", 0755);
                std::filesystem::create_directory_symlink(dir / "victim", dir / "veyra");
                return nullptr;
            },
            ::geteuid(), Outcome::unsafe,
            [](const TempDir& dir) {
                EXPECT_EQ(modeOf(dir / "victim"), 0755u);
                EXPECT_TRUE(std::filesystem::is_empty(dir / "victim"));
            } },
        { "a link at the lock's name",
            [](const TempDir& dir) {
                // The folder itself passes at 0700, so only the link at the lock's name can be the
                // ground for refusing.
                makeFolder(dir / "veyra", 0700);
                testing::writeText(dir / "target", "theirs");
                std::filesystem::create_symlink(dir / "target", dir / "veyra" / InstanceLock::lockName);
                return nullptr;
            },
            ::geteuid(), Outcome::unsafe,
            [](const TempDir& dir) { EXPECT_EQ(testing::readText(dir / "target"), "theirs"); } },
        { "a folder at the socket's name",
            [](const TempDir& dir) {
                makeFolder(dir / "veyra", 0700);
                // The lock can still be taken here, but the socket cannot be put at its name. The
                // start must then give the lock back, which the check below tries out.
                makeFolder(dir / "veyra" / InstanceLock::socketName, 0700);
                return nullptr;
            },
            ::geteuid(), Outcome::unsafe,
            [](const TempDir& dir) {
                EXPECT_TRUE(std::filesystem::is_directory(dir / "veyra" / InstanceLock::socketName));
                EXPECT_TRUE(lockIsFree(dir / "veyra")) << "a start that does not run keeps no lock";
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Kept in scope until the end of the round, so a planted holder still has its lock and
        // socket while the start runs.
        const auto holder = c.plant(dir);
        const Attempt attempt = startElsewhere(dir / "veyra", c.user);
        EXPECT_EQ(attempt.outcome, c.expected);
        if (c.expected == Outcome::unsafe) {
            // The message must name the place it complains about, and every planted path lies
            // under the temporary folder.
            EXPECT_NE(attempt.problem.find(dir.path().string()), std::string::npos) << attempt.problem;
        }
        c.untouched(dir);
    }
}

// A holder that has the lock but whose socket's name is taken by something else is told of plainly,
// not reported as a holder that does not answer.
TEST(InstanceLockTest, SomethingElseAtTheSocketsNameIsReported)
{
    TempDir dir;
    makeFolder(dir / "veyra", 0700);
    makeFolder(dir / "veyra" / InstanceLock::socketName, 0700);
    // With the lock already taken, the start has to look for a holder at the socket's name. The
    // similar case in the table above leaves the lock free and fails when setting up its own
    // socket.
    const int held = holdLock(dir / "veyra");
    const Attempt attempt = startElsewhere(dir / "veyra");
    ::close(held);
    EXPECT_EQ(attempt.outcome, Outcome::unsafe);
    EXPECT_NE(attempt.problem.find("is not a socket"), std::string::npos) << attempt.problem;
}

TEST(InstanceLockTest, ALockThatCannotBeMadeStopsTheStart)
{
    TempDir dir;
    testing::writeText(dir / "file", "not a folder");
    // The parent is a plain file, so the folder cannot be created at all. The start must report
    // that instead of running without a lock.
    InstanceLock lock(dir / "file" / "veyra");
    EXPECT_EQ(lock.start(HandOverRequest::Action::show), Outcome::unsafe);
    EXPECT_FALSE(lock.problem().empty());
}

TEST(InstanceLockTest, TheRuntimeFolderHoldsItOnlyWhenItIsTheUsersOwn)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> prepare;
        uid_t user;
        bool used;
    };
    const auto withMode = [](mode_t mode) {
        return [mode](const std::filesystem::path& runtime) { makeFolder(runtime, mode); };
    };
    // Ownership and write access decide. 0755 is accepted because others can only read, while 0770
    // is refused because the group could write, and the sticky bit does not make 01777 acceptable.
    const std::vector<Case> cases = {
        { "ours, private", withMode(0700), ::geteuid(), true },
        { "ours, readable by others", withMode(0755), ::geteuid(), true },
        { "ours, the group may write", withMode(0770), ::geteuid(), false },
        { "open to all", withMode(0777), ::geteuid(), false },
        { "shared with the sticky bit", withMode(01777), ::geteuid(), false },
        { "another user's", withMode(0700), otherUser, false },
        { "a link to a folder of ours",
            [](const std::filesystem::path& runtime) {
                // The target would pass by itself, being ours and 0700, so the refusal comes from
                // the link alone.
                makeFolder(runtime.parent_path() / "real", 0700);
                std::filesystem::create_directory_symlink(runtime.parent_path() / "real", runtime);
            },
            ::geteuid(), false },
        { "missing", [](const std::filesystem::path&) {}, ::geteuid(), false },
    };
    testing::TempUserFolders folders;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto runtime = dir / "runtime";
        c.prepare(runtime);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // A refused runtime folder is no error: the lock moves to a folder under the user's data
        // folder instead.
        EXPECT_EQ(
            InstanceLock::defaultFolder(c.user), c.used ? runtime / "veyra" : dataFolder() / "veyra-run");
    }
    ::setenv("XDG_RUNTIME_DIR", "run/user/1234", 1);
    EXPECT_EQ(InstanceLock::defaultFolder(), dataFolder() / "veyra-run")
        << "a relative path counts for nothing";
    ::unsetenv("XDG_RUNTIME_DIR");
}

// Connecting succeeds as soon as the listening socket has queued the connection, before the holder
// on this same thread has accepted it. Tests must therefore wait for the holder's client count
// instead of reading it right away.
std::unique_ptr<QLocalSocket> connectIdle(const InstanceLock& holder)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(holder.socketFile().string()));
    EXPECT_TRUE(socket->waitForConnected(testing::waitTimeoutMs));
    return socket;
}

// A socket learns that the other end closed it only while the event loop runs, so this is meant to
// be polled by a waiting macro. An empty list counts as closed.
bool allClosed(const std::vector<std::unique_ptr<QLocalSocket>>& sockets)
{
    return std::all_of(sockets.begin(), sockets.end(),
        [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; });
}

// 1,100 connections that never sent anything were all kept, until Veyra ran out of descriptors.
TEST(InstanceLockTest, ClientsThatSendNothingAreDropped)
{
    TempDir dir;
    InstanceLock holder(dir / "veyra");
    // Short enough that silent clients are dropped almost at once; it is raised below so that a
    // slow machine cannot lose the real request the same way.
    holder.requestTimeoutMs = 1;
    ASSERT_EQ(holder.tryTake(), Outcome::owner);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(connectIdle(holder));
    VEYRA_WAIT_UNTIL(allClosed(idle));
    VEYRA_WAIT_EQ(holder.clients(), 0);

    int shows = 0;
    holder.onRequest
        = [&](HandOverRequest::Action request) { shows += request == HandOverRequest::Action::show; };
    holder.requestTimeoutMs = 3600 * 1000;
    EXPECT_EQ(startElsewhere(dir / "veyra").outcome, Outcome::handedOver);
    EXPECT_EQ(shows, 1);
}

TEST(InstanceLockTest, ClientsBeyondTheCapAreClosedAtOnce)
{
    TempDir dir;
    InstanceLock holder(dir / "veyra");
    // An hour keeps the timeout out of this test, so a closed connection can only be the cap's
    // doing.
    holder.requestTimeoutMs = 3600 * 1000;
    ASSERT_EQ(holder.tryTake(), Outcome::owner);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < InstanceLock::maxClients; ++i)
        idle.push_back(connectIdle(holder));
    VEYRA_WAIT_EQ(holder.clients(), InstanceLock::maxClients);

    std::vector<std::unique_ptr<QLocalSocket>> extra;
    // Even the connection beyond the cap is established first; it is closed when the holder gets
    // to it, hence the wait that follows.
    extra.push_back(connectIdle(holder));
    VEYRA_WAIT_UNTIL(allClosed(extra));
    EXPECT_EQ(holder.clients(), InstanceLock::maxClients);
    EXPECT_TRUE(std::none_of(idle.begin(), idle.end(), [](const auto& s) {
        return s->state() == QLocalSocket::UnconnectedState;
    })) << "the ones served are kept";

    // The cap counts connections open now: one gone leaves room for a request.
    idle.front()->abort();
    VEYRA_WAIT_EQ(holder.clients(), InstanceLock::maxClients - 1);
    int shows = 0;
    holder.onRequest
        = [&](HandOverRequest::Action request) { shows += request == HandOverRequest::Action::show; };
    EXPECT_EQ(startElsewhere(dir / "veyra").outcome, Outcome::handedOver);
    EXPECT_EQ(shows, 1);
}

// Each end checks with the kernel whom the other end runs as. A folder given to another user stands in
// for a session of theirs; only root can give it.
TEST(InstanceLockTest, AProcessOfAnotherUserIsNotTalkedTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user takes root";
    const uid_t someoneElse = 65534;
    {
        SCOPED_TRACE("a holder drops a client of another user");
        TempDir dir;
        makeFolder(dir / "veyra", 0700);
        // A group of -1 leaves the group as it is, so only the owner changes.
        ASSERT_EQ(::chown((dir / "veyra").c_str(), someoneElse, static_cast<gid_t>(-1)), 0);
        // The folder's owner matches the uid this holder is told to act for, so it starts
        // normally. The client still runs as root, and that mismatch is what gets it dropped.
        InstanceLock holder(dir / "veyra", nullptr, someoneElse);
        int requests = 0;
        holder.onRequest = [&](HandOverRequest::Action) { ++requests; };
        ASSERT_EQ(holder.tryTake(), Outcome::owner);
        std::vector<std::unique_ptr<QLocalSocket>> client;
        client.push_back(connectIdle(holder));
        QByteArray answer;
        QObject::connect(
            client.front().get(), &QLocalSocket::readyRead, [&] { answer += client.front()->readAll(); });
        client.front()->write("show\n");
        VEYRA_WAIT_UNTIL(allClosed(client));
        EXPECT_EQ(requests, 0);
        EXPECT_TRUE(answer.isEmpty()) << answer.toStdString();
    }
    {
        SCOPED_TRACE("a start does not hand over to a holder of another user");
        TempDir dir;
        InstanceLock holder(dir / "veyra");
        int requests = 0;
        holder.onRequest = [&](HandOverRequest::Action) { ++requests; };
        ASSERT_EQ(holder.tryTake(), Outcome::owner);
        // The owner is changed only after the holder has taken the lock, as the holder itself
        // expects a folder of its own. The start, acting for the new owner, then finds the folder
        // in order and has to refuse because of who is at the other end of the socket.
        ASSERT_EQ(::chown((dir / "veyra").c_str(), someoneElse, static_cast<gid_t>(-1)), 0);
        const Attempt attempt = startElsewhere(dir / "veyra", someoneElse);
        EXPECT_EQ(attempt.outcome, Outcome::unsafe);
        EXPECT_NE(attempt.problem.find("another user"), std::string::npos) << attempt.problem;
        EXPECT_EQ(requests, 0);
    }
}

// With no bus, of two starts at once the loser found the lock taken before the winner's socket
// listened, and gave up with "does not answer", losing its request.
TEST(InstanceLockTest, AHolderStillStartingIsWaitedFor)
{
    TempDir dir;
    const auto folder = dir / "veyra";
    makeFolder(folder, 0700);
    // Stands for the winner in the moment between taking the lock and listening: the lock is held,
    // but there is no socket to connect to.
    const int starting = holdLock(folder);
    InstanceLock winner(folder);
    int shows = 0;
    winner.onRequest
        = [&](HandOverRequest::Action request) { shows += request == HandOverRequest::Action::show; };

    // Parks the loser in its retry pause until the winner listens, so the order does not depend on
    // timing. Once counted down, any later pause passes straight through.
    std::latch listening(1);
    std::atomic<int> pauses { 0 };
    Outcome outcome = Outcome::unsafe;
    Elsewhere loser([&] {
        InstanceLock lock(folder);
        // Not the product's deadline under test here, only that it waits at all.
        lock.answerTimeoutMs = 3600 * 1000;
        lock.pauseBeforeRetry = [&] {
            ++pauses;
            listening.wait();
        };
        outcome = lock.start(HandOverRequest::Action::show);
    });
    // Only noted here and checked at the end. An assertion that left the test now would never open
    // the latch, and the loser's destructor would wait for it forever.
    const bool paused = QTest::qWaitFor([&] { return pauses.load() > 0; }, testing::waitTimeoutMs);
    // The winner's socket listens now.
    ::close(starting);
    // The loser is still parked, so it cannot grab the lock that was just released.
    const Outcome won = winner.tryTake();
    listening.count_down();
    // Waiting here also runs the event loop that lets the winner answer the loser's request.
    EXPECT_TRUE(loser.finish());
    EXPECT_TRUE(paused) << "the loser never waited";
    EXPECT_EQ(won, Outcome::owner);
    EXPECT_EQ(outcome, Outcome::handedOver);
    EXPECT_EQ(shows, 1);
}

// A stopped holder, woken after its clients had given up, carried out what they had reported as not
// done. A request read after its deadline is dropped and answered as late; one without a deadline (from
// an older Veyra) is carried out whenever it is read.
TEST(InstanceLockTest, ARequestReadAfterItsDeadlineIsDropped)
{
    using Action = HandOverRequest::Action;
    const auto readAt = HandOverRequest::fromWire(5'000'000'000);
    struct LateCase {
        const char* line;
        bool carriedOut;
        const char* answer;
    };
    // The holder's clock stands at 5000000000 throughout. A deadline of 4999999999 is late, while
    // one equal to the clock still counts as in time. A deadline that is not a number gets no
    // answer and is not carried out.
    const LateCase cases[] = {
        { "toggle 4999999999\n", false, "late\n" },
        { "show 1000\n", false, "late\n" },
        { "toggle 5000000000\n", true, "ok\n" },
        { "show 5000000001\n", true, "ok\n" },
        { "toggle\n", true, "ok\n" },
        { "show\n", true, "ok\n" },
        { "toggle soon\n", false, "" },
    };
    TempDir dir;
    InstanceLock holder(dir / "veyra");
    holder.now = [&] { return readAt; };
    std::vector<Action> carried;
    holder.onRequest = [&](Action action) { carried.push_back(action); };
    ASSERT_EQ(holder.tryTake(), Outcome::owner);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        carried.clear();
        std::vector<std::unique_ptr<QLocalSocket>> client;
        client.push_back(connectIdle(holder));
        QByteArray answer;
        QObject::connect(
            client.front().get(), &QLocalSocket::readyRead, [&] { answer += client.front()->readAll(); });
        client.front()->write(c.line);
        VEYRA_WAIT_UNTIL(allClosed(client));
        // Picks up what may still be buffered when the connection closed, in addition to what the
        // handler has collected.
        answer += client.front()->readAll();
        EXPECT_EQ(answer.toStdString(), c.answer);
        const std::string_view line(c.line);
        const auto action = line.rfind("toggle", 0) == 0 ? Action::toggle : Action::show;
        // Compares the whole list, so a request carried out twice fails as well as one carried out
        // wrongly.
        EXPECT_EQ(carried, c.carriedOut ? std::vector<Action> { action } : std::vector<Action> {});
    }

    // A second process hears that its request came too late, and says it was not answered.
    holder.now = [] { return HandOverRequest::Clock::now() + std::chrono::hours(1); };
    // With the holder's clock an hour ahead, the deadline sent by a start that reads the real
    // clock has passed when it is read.
    carried.clear();
    EXPECT_EQ(startElsewhere(dir / "veyra").outcome, Outcome::unanswered);
    EXPECT_TRUE(carried.empty());
}

} // namespace
} // namespace veyra
