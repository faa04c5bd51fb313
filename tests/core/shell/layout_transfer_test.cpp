/*
 * Runs the command line's layout import and export against temporary user folders and checks the
 * exit status, the error text and what is left on disk. Failures are provoked in two ways: a fault
 * hook in AtomicFile that makes one step of a write fail, and environment variables that lead to
 * places where no folder can be made. Both belong to the whole process, so they are set just
 * before a run and cleared after it. A refused transfer has to leave the earlier layout, or
 * whatever stands at the export's target, as it was.
 */
#include "core/shell/layout_transfer.h"

#include "core/catalog/store.h"
#include "core/fs/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace veyra {
namespace {

using testing::readText;
using testing::writeText;

// The hook and TMPDIR outlive a test object, so TearDown clears them even when an ASSERT has left
// the test early; otherwise the next test's writes would fail too.
class LayoutTransferTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        AtomicFile::setFaultHook({});
        ::unsetenv("TMPDIR");
    }
    testing::TempUserFolders folders;
};

CommandLine importing(const std::filesystem::path& file)
{
    CommandLine line;
    line.importLayout = file.string();
    return line;
}

CommandLine exporting(const std::filesystem::path& file)
{
    CommandLine line;
    line.exportLayout = file.string();
    return line;
}

// A write that failed used to be reported as a file that holds no layout; the line gives the reason.
TEST_F(LayoutTransferTest, AFailureSaysWhatFailedAndWhy)
{
    // The layout in place names /A.app and the one to import /B.app, so a partial or wrong import
    // shows up as a difference in the text. The bad file is valid JSON whose app lacks a path: it
    // has to be refused for its content, not its syntax.
    const std::string mine = R"([{"app":{"path":"/A.app"}}])";
    const auto good = folders.root() / "good.json";
    const auto bad = folders.root() / "bad.json";
    const auto plainFile = folders.root() / "a-file";
    writeText(good, R"([{"app":{"path":"/B.app"}}])");
    writeText(bad, R"([{"app":{}}])");
    writeText(plainFile, "not a folder");
    // The hook is asked at each step of a write. Returning an errno makes that step fail with it,
    // and 0 lets the step go on, so here the other steps run normally.
    const auto fullDisk = [] {
        AtomicFile::setFaultHook(
            [](AtomicFile::Step step) { return step == AtomicFile::Step::write ? ENOSPC : 0; });
    };
    struct TransferCase {
        const char* name;
        std::function<void()> prepare;
        CommandLine line;
        int status;
        std::string err; // contained in the standard error
    };
    // In the second case the data folder would lie below a regular file, a-file/Vorela, which the
    // system refuses with "Not a directory". The third has neither XDG_DATA_HOME nor a usable
    // HOME, and its TMPDIR is that same file, so the last resort fails as well.
    const TransferCase cases[] = {
        { "import on a full disk", fullDisk, importing(good), 1,
            "cannot write " + (folders.data() / "layout.json").string() + ": No space left on device" },
        { "import into a data folder under a file", [&] { ::setenv("XDG_DATA_HOME", plainFile.c_str(), 1); },
            importing(good), 1, "/Vorela/layout.json: Not a directory" },
        { "import without a home or a temporary folder",
            [&] {
                ::unsetenv("XDG_DATA_HOME");
                ::setenv("HOME", "", 1);
                ::setenv("TMPDIR", plainFile.c_str(), 1);
            },
            importing(good), 1, ": Not a directory" },
        { "import of a file that holds no layout", [] {}, importing(bad), 1,
            bad.string() + " is no layout file that can be imported" },
        { "export on a full disk", fullDisk, exporting(folders.root() / "out.json"), 1,
            "cannot export the layout to " + (folders.root() / "out.json").string()
                + ": No space left on device" },
        { "import", [] {}, importing(good), 0, "" },
    };
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const char* homeNow = std::getenv("HOME");
    const std::optional<std::string> home = homeNow ? std::optional<std::string>(homeNow) : std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("XDG_DATA_HOME", (folders.root() / "data").c_str(), 1);
        if (home)
            ::setenv("HOME", home->c_str(), 1);
        else
            ::unsetenv("HOME");
        // Each case starts from the same layout and variables, whatever the one before it changed.
        writeText(folders.data() / "layout.json", mine);
        c.prepare();
        const LayoutTransfer::Outcome outcome = LayoutTransfer::run(c.line);
        AtomicFile::setFaultHook({});
        ::unsetenv("TMPDIR");
        EXPECT_EQ(outcome.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(outcome.err, "");
            EXPECT_NE(outcome.out.find("layout imported"), std::string::npos) << outcome.out;
            continue;
        }
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        // The first line break has to be the last character: in "abc\n" it is at 3, and the size
        // less one is 3. An empty text would pass here, as both sides become npos, but the search
        // above has already failed on it.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
        ::setenv("XDG_DATA_HOME", (folders.root() / "data").c_str(), 1);
        EXPECT_EQ(readText(folders.data() / "layout.json"), mine) << "nothing changed";
    }
}

// An export names a file to replace. A FIFO, a device or a socket in its place is not one: a rename put a
// plain file where it was (as root, `--export-layout /dev/full` took the device away).
TEST_F(LayoutTransferTest, AnExportReplacesOnlyAFile)
{
    const std::string mine = R"([{"app":{"path":"/A.app"}}])";
    writeText(folders.data() / "layout.json", mine);
    const auto fifo = folders.root() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A link must not hide what it leads to: the export has to look at the link's target and
    // refuse this one as well.
    const auto linkToFifo = folders.root() / "pipe-link.json";
    std::filesystem::create_symlink(fifo, linkToFifo);
    const auto plain = folders.root() / "old.json";
    writeText(plain, "an older export");
    struct ExportCase {
        std::filesystem::path file;
        int status;
    };
    for (const auto& c : { ExportCase { fifo, 1 }, ExportCase { linkToFifo, 1 }, ExportCase { plain, 0 } }) {
        SCOPED_TRACE(c.file.string());
        const LayoutTransfer::Outcome outcome = LayoutTransfer::run(exporting(c.file));
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.status != 0) {
            EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
        }
    }
    // lstat looks at the entry itself without following a link or opening it. Reading the FIFO
    // instead would wait for a writer that never comes.
    struct stat info { };
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is still there";
    EXPECT_TRUE(std::filesystem::is_symlink(linkToFifo));
    EXPECT_NE(readText(plain).find("/A.app"), std::string::npos) << "a file is replaced by the export";
}

} // namespace
} // namespace veyra
