/*
 * Checks the X11 backend of Hotkey on a private X server, with real key events typed by xdotool
 * and a second xcb client that competes for the key. A passive grab matches its modifiers exactly,
 * so Ctrl+Alt+Space with NumLock on is a different combination from the same keys without it; much
 * of what is tested follows from that. Each test first passes through SetUp, which needs the
 * server that main has started. Presses are counted with a QSignalSpy on Hotkey::pressed.
 */
#include "platform/shell/hotkey.h"

#include "support/wait.h"
#include "support/xvfb.h"

#include <QtCore/QProcess>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace veyra::testing {
// Set in main before the tests run; it stays null when the program only lists its tests.
extern Xvfb* server;
}

namespace veyra {
namespace {

// Latin-1 keysyms equal their character codes, so the space key is 0x20.
constexpr xcb_keysym_t spaceKeysym = 0x20;

// Types keys on the test's X server the way a user would, through XTEST.
void type(const QStringList& keys)
{
    QProcess p;
    // All chords go to one xdotool process, which presses them in the order given.
    p.start(QStringLiteral("xdotool"), QStringList { QStringLiteral("key") } + keys);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Another client on the same server: holds grabs and reads the lock state.
class OtherClient {
public:
    OtherClient()
    {
        connection = xcb_connect(testing::server->name().constData(), nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, spaceKeysym);
        // The returned list is allocated for the caller and is null when no key carries the
        // keysym; the first code is enough here.
        space = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherClient() { xcb_disconnect(connection); }

    bool grab(std::uint16_t modifiers)
    {
        // The checked request waits for the server's verdict. An error comes back when another
        // client already holds this key with these exact modifiers, and null means the grab is
        // ours.
        xcb_generic_error_t* error = xcb_request_check(connection,
            xcb_grab_key_checked(
                connection, 1, root, modifiers, space, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }
    void ungrab(std::uint16_t modifiers)
    {
        xcb_ungrab_key(connection, space, root, modifiers);
        // An ungrab has no reply to wait for, so without the flush it could stay in the output
        // buffer.
        xcb_flush(connection);
    }
    // Whether a key press reached this client.
    bool sawPress()
    {
        bool press = false;
        // Empties the queue without blocking, so a later call reports only newer presses. Masking
        // out 0x80 drops the bit that marks events sent by another client.
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection)) {
            press = press || (e->response_type & ~0x80) == XCB_KEY_PRESS;
            std::free(e);
        }
        return press;
    }
    std::uint16_t modifierState()
    {
        // The pointer reply also carries the modifier and lock bits, which makes it a simple way
        // to read the keyboard state.
        xcb_query_pointer_reply_t* r
            = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        const std::uint16_t mask = r ? r->mask : 0;
        std::free(r);
        return mask;
    }

private:
    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_keycode_t space = 0;
};

constexpr std::uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

class HotkeyX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the bodies may use the
        // server unchecked.
        ASSERT_TRUE(testing::server && testing::server->running()) << "Xvfb did not start";
    }
};

TEST_F(HotkeyX11Test, APressTogglesWhateverLockIsOn)
{
    Hotkey hotkey;
    ASSERT_TRUE(hotkey.registerX11(testing::server->name()));
    EXPECT_EQ(hotkey.backend(), Hotkey::Backend::x11);
    QSignalSpy presses(&hotkey, &Hotkey::pressed);
    OtherClient probe;
    struct Case {
        const char* name;
        QStringList locks; // typed before, and again after, to switch them back off
        std::uint16_t state; // the lock bits that must be on meanwhile
    };
    const Case cases[] = {
        { "no lock", {}, 0 },
        { "NumLock", { "Num_Lock" }, XCB_MOD_MASK_2 },
        { "CapsLock", { "Caps_Lock" }, XCB_MOD_MASK_LOCK },
        { "NumLock and CapsLock", { "Num_Lock", "Caps_Lock" }, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK },
    };
    // Runs on across the cases, since the spy is never cleared: 1 to 4 in the loop, then 5 after
    // the mixed keys.
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.locks.isEmpty())
            type(c.locks);
        // Without this check, a lock key that had no effect would let the case pass while testing
        // the unlocked state again.
        ASSERT_EQ(probe.modifierState() & (XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK), c.state);
        type({ "ctrl+alt+space" });
        ++expected;
        VEYRA_WAIT_UNTIL(presses.count() == expected);
        // Lock keys toggle, so typing them again clears the state for the next case.
        if (!c.locks.isEmpty())
            type(c.locks);
    }
    // Other keys and other modifiers are not the hot key.
    type({ "ctrl+space", "alt+space", "space", "ctrl+alt+shift+space", "ctrl+alt+space" });
    // Only the last of the five chords counts. Because it is typed last, its arrival shows that
    // the four before it have been passed over.
    ++expected;
    VEYRA_WAIT_UNTIL(presses.count() == expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.count(), expected);
}

TEST_F(HotkeyX11Test, TwoQuickPressesAreTwoToggles)
{
    Hotkey hotkey;
    ASSERT_TRUE(hotkey.registerX11(testing::server->name()));
    QSignalSpy presses(&hotkey, &Hotkey::pressed);
    type({ "ctrl+alt+space", "ctrl+alt+space" });
    VEYRA_WAIT_UNTIL(presses.count() == 2);
}

TEST_F(HotkeyX11Test, AKeyTakenByAnotherClientIsNotRegistered)
{
    OtherClient holder;
    // Only the NumLock variant is taken: the whole registration is refused and nothing stays grabbed.
    ASSERT_TRUE(holder.grab(ctrlAlt | XCB_MOD_MASK_2));
    {
        Hotkey hotkey;
        EXPECT_FALSE(hotkey.registerX11(testing::server->name()));
        EXPECT_EQ(hotkey.backend(), Hotkey::Backend::none);
    }
    // Succeeds only if the refused registration left no grab on the plain combination. From here
    // the holder owns both variants.
    ASSERT_TRUE(holder.grab(ctrlAlt));
    Hotkey refused;
    EXPECT_FALSE(refused.registerX11(testing::server->name()));
    QSignalSpy presses(&refused, &Hotkey::pressed);
    type({ "ctrl+alt+space" });
    // The press went to the holder; once it is there, the refused key has had its chance.
    VEYRA_WAIT_UNTIL(holder.sawPress());
    QCoreApplication::processEvents();
    EXPECT_EQ(presses.count(), 0);

    // Both variants must go, because one that is still held is enough to refuse the registration
    // below.
    holder.ungrab(ctrlAlt);
    holder.ungrab(ctrlAlt | XCB_MOD_MASK_2);
    Hotkey later;
    EXPECT_TRUE(later.registerX11(testing::server->name()));
}

TEST_F(HotkeyX11Test, NoDisplayMeansNoKey)
{
    Hotkey hotkey;
    EXPECT_FALSE(hotkey.registerX11(":999"));
    EXPECT_EQ(hotkey.backend(), Hotkey::Backend::none);
}

} // namespace
} // namespace veyra
