#include "Lumivane/Keys/HotKeyProbe.h"

#include "Linux/XcbGlobalHotKeys.h"
#include "Simulated/SimulatedGlobalHotKeys.h"
#include "common/PrivateXServer.h"
#include "common/RunUntil.h"

#include <gtest/gtest.h>
#include <memory>

#define XK_LATIN1
#include <X11/keysymdef.h>

namespace Lumivane {
namespace {

// Ctrl+Alt+Super+D.
constexpr KeyCombo darkModeCombo { 2, KeyCombo::control | KeyCombo::option | KeyCombo::command };

TEST(HotKeyProbeTest, OnlyACombinationHeldElsewhereIsTakenAndAFreeOneIsGivenBack)
{
    SimulatedGlobalHotKeys keys;
    EXPECT_FALSE(HotKeyProbe::taken(keys, darkModeCombo));
    EXPECT_TRUE(keys.registered().empty()) << "the probe gives back what it took";

    keys.holdElsewhere({ XK_d, { .alt = true, .control = true, .super = true } });
    EXPECT_TRUE(HotKeyProbe::taken(keys, darkModeCombo));
    // Lock and device flags do not make another combination.
    EXPECT_TRUE(HotKeyProbe::taken(keys, KeyCombo(2, 0x1C0000 | 0x10000 | 0x8)));
    EXPECT_FALSE(HotKeyProbe::taken(keys, KeyCombo(2, KeyCombo::control | KeyCombo::option)));

    // A session without global shortcuts, or a stored key no key types, cannot tell: free.
    keys.setAvailable(false);
    EXPECT_FALSE(HotKeyProbe::taken(keys, darkModeCombo));
    keys.setAvailable(true);
    EXPECT_FALSE(HotKeyProbe::taken(keys, KeyCombo(0xFFFF, KeyCombo::command)));
    EXPECT_TRUE(keys.registered().empty());
}

TEST(HotKeyProbeTest, AGrabHeldByAnotherClientOfTheXServerIsTaken)
{
    if (!PrivateXServer::isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    XcbGlobalHotKeys other(server.displayName());
    XcbGlobalHotKeys keys(server.displayName());
    EXPECT_FALSE(HotKeyProbe::taken(keys, darkModeCombo));

    ASSERT_EQ(other.registerHotKey({ 1, 1 }, XK_d, { .alt = true, .control = true, .super = true }),
        GlobalHotKeys::Registration::registered);
    EXPECT_TRUE(HotKeyProbe::taken(keys, darkModeCombo));
    // The other client's ungrab reaches the server in its own time.
    other.unregisterHotKey({ 1, 1 });
    EXPECT_TRUE(Testing::runUntil([&] { return !HotKeyProbe::taken(keys, darkModeCombo); }));
    // A free answer left nothing behind: the application's own hot key can take the combination.
    EXPECT_EQ(keys.registerHotKey({ 2, 2 }, XK_d, { .alt = true, .control = true, .super = true }),
        GlobalHotKeys::Registration::registered);
}

} // namespace
} // namespace Lumivane
