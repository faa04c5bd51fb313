/*
 * Checks the reading and writing of the desktop file that starts the program at login. All of it
 * works on file content held in strings, with nullopt for a file that does not exist, so no test
 * touches the disk. state() sorts content into absent, enabled, switched off or foreign.
 * execValue() quotes a command that execProgram() and execWords() take apart again.
 * enabledContent() and disabledContent() give the content to write next, and their results are fed
 * back to state().
 */
#include "core/shell/autostart_entry.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using AutostartEntry::State;

TEST(AutostartEntryTest, StatesOfTheFilesADesktopMayHold)
{
    struct Case {
        const char* name;
        // nullopt is a missing file and differs from an empty one: the first is absent, the second
        // exists but does not start this program, so it is foreign.
        std::optional<std::string> content;
        State state;
    };
    // A file counts as ours if the program in Exec has exactly the right name, whatever its
    // folder, or if the marker key is set. That is why veyra-helper is foreign and the marked
    // start-veyra is not. Keys count only inside the [Desktop Entry] group. Either Hidden=true or
    // the GNOME key set to false is enough to switch the entry off. The last row needs its
    // explicit length of 10 to keep the two zero bytes at the end.
    const std::vector<Case> cases = {
        { "no file", std::nullopt, State::absent },
        { "ours", "[Desktop Entry]\nType=Application\nExec=/usr/bin/veyra --login\n", State::enabled },
        { "quoted path with a space", "[Desktop Entry]\nExec=\"/home/a/My Apps/veyra\" --login\n",
            State::enabled },
        { "bundle executable", "[Desktop Entry]\nExec=/home/a/Applications/Veyra.app/Contents/MacOS/Veyra\n",
            State::enabled },
        { "spaces around =", "[Desktop Entry]\nExec = veyra --login\n", State::enabled },
        { "hidden", "[Desktop Entry]\nExec=veyra --login\nHidden=true\n", State::switchedOff },
        { "gnome switch off", "[Desktop Entry]\nExec=veyra\nX-GNOME-Autostart-enabled=false\n",
            State::switchedOff },
        { "gnome switch on", "[Desktop Entry]\nExec=veyra\nX-GNOME-Autostart-enabled=true\nHidden=false\n",
            State::enabled },
        { "another program", "[Desktop Entry]\nExec=/usr/bin/veyra-helper --login\n", State::foreign },
        { "marked", "[Desktop Entry]\nExec=/opt/x/start-veyra\nX-Veyra-Autostart=true\n", State::enabled },
        { "marked in another group", "[Desktop Entry]\nExec=/opt/x/start\n[X]\nX-Veyra-Autostart=true\n",
            State::foreign },
        { "no exec", "[Desktop Entry]\nType=Application\n", State::foreign },
        { "exec in another group", "[Desktop Action x]\nExec=veyra\n", State::foreign },
        { "keys of another group do not count",
            "[Desktop Entry]\nExec=veyra\n[Desktop Action x]\nHidden=true\n", State::enabled },
        { "empty", "", State::foreign },
        { "not a desktop entry", std::string("\x89PNG\r\n\x1a\n\0\0", 10), State::foreign },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartEntry::state(c.content), c.state) << c.name;
}

TEST(AutostartEntryTest, ExecValuesRoundTripThroughQuoting)
{
    // These paths hold what the Exec syntax treats specially: a space, a percent sign, and the
    // quote, dollar, backtick and backslash that need escaping inside quotes. The last one has
    // characters beyond ASCII.
    const std::vector<std::string> programs = { "/usr/bin/veyra", "/home/a/My Apps/veyra", "/tmp/100%/veyra",
        "/tmp/a\"b$c`d\\e/veyra", "/tmp/中文/veyra" };
    for (const auto& p : programs) {
        const auto exec = AutostartEntry::execValue(p, { "--login" });
        // Asserted, since the next lines read the value and an empty optional must not be
        // dereferenced.
        ASSERT_TRUE(exec) << p;
        EXPECT_EQ(AutostartEntry::execProgram(*exec), p) << *exec;
        // The same value must also survive being read back out of a whole file, not just out of
        // the bare command.
        EXPECT_EQ(AutostartEntry::state("[Desktop Entry]\nExec=" + *exec + "\n"), State::enabled) << *exec;
    }
    EXPECT_EQ(AutostartEntry::execValue("/usr/bin/veyra", { "--login" }), "/usr/bin/veyra --login");
    // Quotes are added only where the path needs them; the plain path in the line before stays
    // bare.
    EXPECT_EQ(AutostartEntry::execValue("/a b/veyra", { "--login" }), "\"/a b/veyra\" --login");
    // A line break cannot be written into a desktop entry.
    EXPECT_EQ(AutostartEntry::execValue("/tmp/a\nb/veyra", { "--login" }), std::nullopt);
    EXPECT_EQ(AutostartEntry::execProgram(""), "");
    // Two spaces part words just as one does, a pair of quotes is an empty word that still counts,
    // and a doubled percent sign stands for one.
    EXPECT_EQ(AutostartEntry::execWords("\"/a b/veyra\" --login  \"\" x%%y"),
        (std::vector<std::string> { "/a b/veyra", "--login", "", "x%y" }));
}

TEST(AutostartEntryTest, SwitchingOnAndOff)
{
    const std::string exec = "/usr/bin/veyra --login";
    // A fresh entry starts the program with the marker.
    const std::string fresh = AutostartEntry::enabledContent(std::nullopt, exec);
    EXPECT_NE(fresh.find("Exec=/usr/bin/veyra --login\n"), std::string::npos);
    EXPECT_NE(fresh.find("X-Veyra-Autostart=true\n"), std::string::npos);
    EXPECT_EQ(AutostartEntry::state(fresh), State::enabled);
    // Our own file without the desktop's switch is removed.
    EXPECT_EQ(AutostartEntry::disabledContent(fresh), std::nullopt);
    // nullopt as a result means that no file should be left, so switching off what is not there
    // changes nothing.
    EXPECT_EQ(AutostartEntry::disabledContent(std::nullopt), std::nullopt);

    // Where the desktop wrote its switch, it is flipped and the rest of the file stays.
    const std::string gnome = "# kept\n[Desktop Entry]\nName=Veyra\nExec=/old/veyra --login\n"
                              "X-GNOME-Autostart-enabled=true\nX-Other=1\n";
    // This file carries the desktop's own switch, so it is edited and not removed. Its comment
    // line and the unknown key must come through.
    const auto off = AutostartEntry::disabledContent(gnome);
    ASSERT_TRUE(off);
    EXPECT_EQ(AutostartEntry::state(*off), State::switchedOff);
    EXPECT_NE(off->find("# kept\n"), std::string::npos);
    EXPECT_NE(off->find("X-Other=1\n"), std::string::npos);
    // The appended line falls into [Desktop Entry], the only group here, so the entry is now
    // switched off in two ways. Switching on must undo both, drop the Hidden key and replace the
    // old path in Exec, while the unknown key stays.
    const std::string on = AutostartEntry::enabledContent(*off + "Hidden=true\n", exec);
    EXPECT_EQ(AutostartEntry::state(on), State::enabled);
    EXPECT_NE(on.find("Exec=/usr/bin/veyra --login\n"), std::string::npos);
    EXPECT_EQ(on.find("Hidden"), std::string::npos);
    EXPECT_NE(on.find("X-Other=1\n"), std::string::npos);

    // A switched-off file of ours without the desktop's key, and a foreign one, are replaced afresh.
    EXPECT_EQ(AutostartEntry::enabledContent("[Desktop Entry]\nExec=veyra\nHidden=true\n", exec), fresh);
    // The foreign file has the desktop's switch, but that does not save it: its Exec starts
    // another program, so none of its content is kept.
    EXPECT_EQ(AutostartEntry::enabledContent(
                  "[Desktop Entry]\nExec=other\nX-GNOME-Autostart-enabled=false\n", exec),
        fresh);
}

} // namespace
} // namespace veyra
