/*
 * Checks on a real X server that recording a shortcut takes the keyboard and that leaving the
 * recorder releases it. Two clients connect to a private Xvfb: one lends its connection and window
 * to the pane's grab, the other tries a grab of its own to learn whether the keyboard is free. Key
 * and mouse events go straight to the Qt window, so the private server is involved in the grabs
 * alone.
 */
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "Settings/KeyboardGrab.h"
#include "Settings/KeysPane.h"
#include "Settings/SettingsModelFixture.h"
#include "common/PrivateXServer.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <xcb/xcb.h>

namespace Lumivane {
namespace {

using namespace std::chrono_literals;

// One client of the private X server with a mapped window of its own.
struct XClient
{
    explicit XClient(const QByteArray& display)
        : connection(xcb_connect(display.constData(), nullptr))
    {
        // xcb_connect returns an object even on failure, so the error has to be asked for. The
        // window then stays XCB_WINDOW_NONE, and the destructor still frees the connection.
        if (xcb_connection_has_error(connection))
            return;
        const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // X refuses a keyboard grab on a window that is not viewable, so it has to be mapped.
        xcb_map_window(connection, window);
        xcb_flush(connection);
    }
    ~XClient() { xcb_disconnect(connection); }

    // Whether this client could take the keyboard now; it gives it back at once.
    bool canGrab()
    {
        const KeyboardGrab grab(connection, window);
        return grab.held();
    }

    xcb_connection_t* connection;
    xcb_window_t window = XCB_WINDOW_NONE;
};

class KeyCaptureGrabTest : public Testing::SettingsModelFixture
{
public:
    KeyCaptureGrabTest() { platform.virtualClock().setAutoAdvance(false); }
    ~KeyCaptureGrabTest() override
    {
        // The pane goes first because its grab uses the connection in ours. Moving the clock then
        // lets delayed work run out while the toast and the platform still exist.
        pane.reset();
        platform.virtualClock().advance(2s);
        Testing::drainEvents();
    }

    void SetUp() override
    {
        // Skipping leaves the pointers below null; the destructor's reset of a null pane does
        // nothing.
        if (!PrivateXServer::isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server->isRunning()) << qPrintable(server->errorString());
        ours = std::make_unique<XClient>(server->displayName());
        other = std::make_unique<XClient>(server->displayName());
        ASSERT_FALSE(xcb_connection_has_error(ours->connection));
        ASSERT_FALSE(xcb_connection_has_error(other->connection));
        platform.simulatedInputAccess().setGranted(true);
        // The recorder's window stands for ours on the X server.
        pane = std::make_unique<KeysPane>(model, toast, platform, platform.virtualClock(), notifications,
            recorder, KeysPane::Services { .grabKeyboard = [this](QWindow*) {
                // The grab is made for the X client's window, not for the QWindow passed in. One
                // that was not obtained becomes null, so the pane is never handed a grab that
                // holds nothing.
                auto grab = std::make_unique<KeyboardGrab>(ours->connection, ours->window);
                return grab->held() ? std::move(grab) : nullptr;
            } });
        window.resize(600, 400);
        // The field covers x 100 to 284 and y 100 to 130, so the click at (20, 300) below lands
        // outside it.
        field->setPosition({ 100, 100 });
        field->setSize({ 184, 30 });
        window.show();
        pane->capture()->setArea(field);
    }

    SavedToast toast { platform.virtualClock() };
    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<XClient> ours;
    std::unique_ptr<XClient> other;
    QQuickWindow window;
    QQuickItem* field = new QQuickItem(window.contentItem());
    std::unique_ptr<KeysPane> pane;
};

TEST_F(KeyCaptureGrabTest, RecordingHoldsTheKeyboardAndEveryWayOutGivesItBack)
{
    const struct
    {
        const char* name;
        std::function<void(KeyCaptureGrabTest&)> leave;
    } cases[] = {
        { "Escape",
            [](KeyCaptureGrabTest& t) {
                // Scan code 9 is Escape as X counts it: kernel code 1 plus 8.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0);
                QCoreApplication::sendEvent(&t.window, &escape);
            } },
        { "a click away",
            [](KeyCaptureGrabTest& t) {
                QTest::mousePress(&t.window, Qt::LeftButton, {}, QPoint(20, 300));
                QTest::mouseRelease(&t.window, Qt::LeftButton, {}, QPoint(20, 300));
            } },
        { "the application in the background",
            [](KeyCaptureGrabTest&) { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive); } },
        { "leaving the pane", [](KeyCaptureGrabTest& t) { t.pane->disappear(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also proves that the previous way out left the keyboard free, as the cases share one
        // pane.
        EXPECT_TRUE(other->canGrab());
        pane->beginRecording();
        EXPECT_TRUE(pane->capture()->holdsKeyboard());
        EXPECT_FALSE(other->canGrab());
        c.leave(*this);
        EXPECT_FALSE(pane->recording());
        EXPECT_FALSE(pane->capture()->holdsKeyboard());
        EXPECT_TRUE(other->canGrab());
    }
}

TEST_F(KeyCaptureGrabTest, WithoutTheGrantTheKeyboardIsLeftAlone)
{
    platform.simulatedInputAccess().setGranted(false);
    pane->beginRecording();
    // Recording goes on without the grant; just the grab is left out.
    EXPECT_TRUE(pane->capture()->isActive());
    EXPECT_FALSE(pane->capture()->holdsKeyboard());
    EXPECT_TRUE(other->canGrab());
    pane->cancelRecording();
}

} // namespace
} // namespace Lumivane
