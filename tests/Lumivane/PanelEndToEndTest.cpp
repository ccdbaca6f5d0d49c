#include "AppTestSupport.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "common/PrivateBus.h"
#include "common/PrivateXServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <xcb/xcb.h>

namespace Lumivane {
namespace {

// The palette's colours the panel is drawn with, by the appearance the application is started with.
struct Scheme
{
    const char* appearance;
    QRgb ink;
    QRgb bezel;
};
constexpr Scheme light { "light", 0x15161A, 0xD7D7D3 };
constexpr Scheme dark { "dark", 0xE9E9E5, 0x232427 };

void PrintTo(const Scheme& scheme, std::ostream* out)
{
    *out << scheme.appearance;
}

bool near(QRgb pixel, QRgb colour, int tolerance)
{
    return std::abs(qRed(pixel) - qRed(colour)) <= tolerance
        && std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance
        && std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

// A level slider as drawn: its thumb's leading edge and the track it stands on, in the picture's pixels.
struct DrawnSlider
{
    int thumbX = 0;
    int thumbY = 0;
    int trackLeft = 0;
    int trackWidth = 0;

    // The level the thumb stands at: its leading edge is (W - 9) × level into the track.
    double level() const { return double(thumbX - trackLeft) / (trackWidth - 9); }
    // Where the pointer takes the thumb to that level: over its centre.
    int pointerFor(double level) const { return trackLeft + int(4.5 + (trackWidth - 9) * level); }
};

// The level sliders in a picture of the panel, top to bottom: a thumb is a block of ink 5 to 10
// pixels wide that stands 14 to 19 rows tall between x and xEnd (past the labels and short of the
// read-outs); its track is the run of pixels other than the panel's surface through its middle.
QList<DrawnSlider> slidersIn(const QImage& picture, const Scheme& scheme, int x, int xEnd)
{
    const QRgb ink = scheme.ink;
    const QRgb bezel = scheme.bezel;
    QList<DrawnSlider> found;
    const auto inkRun = [&](int row, int from) {
        int end = from;
        while (end < xEnd && near(picture.pixel(end, row), ink, 24))
            ++end;
        return end - from;
    };
    for (int row = 0; row + 20 < picture.height(); ++row) {
        for (int column = x; column < xEnd; ++column) {
            if (!near(picture.pixel(column, row), ink, 24)
                || (column > x && near(picture.pixel(column - 1, row), ink, 24)))
                continue;
            const int width = inkRun(row, column);
            if (width < 5 || width > 10)
                continue;
            // Already found from a row above.
            if (row > 0 && near(picture.pixel(column, row - 1), ink, 24))
                continue;
            int height = 1;
            while (row + height < picture.height() && std::abs(inkRun(row + height, column) - width) <= 1)
                ++height;
            if (height < 14 || height > 19)
                continue;
            DrawnSlider slider;
            // The thumb's border (one pixel of the sheet's colour) lies outside the ink.
            slider.thumbX = column - 1;
            slider.thumbY = row - 1;
            const int middle = row + height / 2;
            int left = column;
            while (left > 0 && !near(picture.pixel(left - 1, middle), bezel, 3))
                --left;
            int right = column;
            while (right + 1 < picture.width() && !near(picture.pixel(right + 1, middle), bezel, 3))
                ++right;
            slider.trackLeft = left;
            slider.trackWidth = right - left + 1;
            found.append(slider);
            column += width;
        }
    }
    return found;
}

// A program the test starts and stops.
std::unique_ptr<QProcess> start(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted();
    return process;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The private desktop: the X server, a window manager and a tray host, with xdotool to act on it as a
// person does and an X connection of the test's own to look at it.
class Desktop
{
public:
    static QString missingTools()
    {
        for (const char* tool : { "Xvfb", "openbox", "trayer", "xdotool", "dbus-daemon" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QString::fromLatin1(tool) + QStringLiteral(" is not installed");
        }
        return {};
    }

    // The screen's size comes from LUMIVANE_TEST_SCREEN ("1366x768") when set.
    static QSize screenSize()
    {
        const QStringList parts = qEnvironmentVariable("LUMIVANE_TEST_SCREEN").split(u'x');
        const QSize size = parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
        return size.isValid() && !size.isEmpty() ? size : QSize(1024, 768);
    }

    static constexpr QRgb rootColour = 0x5A7B9C;

    // The tray as the panel test uses it: opaque, in the tray host's own colours.
    static QStringList plainTray() { return { QStringLiteral("--transparent"), QStringLiteral("false") }; }
    // A tray tinted in one colour, as a desktop's panel is.
    static QStringList tintedTray(const char* tint)
    {
        return { QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--tint"),
            QString::fromLatin1(tint), QStringLiteral("--alpha"), QStringLiteral("0") };
    }

    bool start(const QStringList& trayLook = plainTray())
    {
        return startWithoutTray() && startTray(trayLook);
    }

    // The X server and the window manager, as a desktop is before its panel has loaded.
    bool startWithoutTray()
    {
        if (!m_x.isRunning())
            return fail(QStringLiteral("Xvfb: ") + m_x.errorString());
        m_connection = xcb_connect(m_x.displayName().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return fail(QStringLiteral("no connection to the private X server"));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x.displayName()));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        m_environment.insert(QStringLiteral("HOME"), m_home.path());

        // The desktop in one colour, so that what a window leaves uncovered can be told.
        const quint32 background = rootColour & 0xFFFFFF;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXEL, &background);
        xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
        xcb_flush(m_connection);

        m_windowManager
            = Lumivane::start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") }, m_environment);
        if (!waitFor([&] { return rootHasProperty("_NET_SUPPORTING_WM_CHECK"); }))
            return fail(QStringLiteral("openbox did not come up"));
        return true;
    }

    // The tray host, once it holds the tray's selection.
    bool startTray(const QStringList& trayLook = plainTray())
    {
        m_tray = Lumivane::start(QStringLiteral("trayer"),
            QStringList { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                QStringLiteral("true"), QStringLiteral("--SetPartialStrut"), QStringLiteral("true") }
                + trayLook,
            m_environment);
        if (!waitFor([&] { return selectionOwned("_NET_SYSTEM_TRAY_S0"); }))
            return fail(QStringLiteral("trayer took no tray selection"));
        return true;
    }

    // Stops the tray host, as a desktop's panel that quits or restarts does, once the tray's selection is
    // free.
    bool stopTray()
    {
        if (m_tray)
            stop(*m_tray);
        m_tray.reset();
        if (!waitFor([&] { return !selectionOwned("_NET_SYSTEM_TRAY_S0"); }))
            return fail(QStringLiteral("the tray's selection stayed taken"));
        return true;
    }

    ~Desktop()
    {
        if (m_tray)
            stop(*m_tray);
        if (m_windowManager)
            stop(*m_windowManager);
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    QString error() const { return m_error; }
    QProcessEnvironment environment() const { return m_environment; }

    // xdotool's output, or nothing when it failed.
    std::optional<QString> xdotool(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(hangGuardMilliseconds) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    // The visible windows that xdotool finds, with their places on the screen.
    QList<QRect> visibleWindows(const QStringList& search) const
    {
        QList<QRect> found;
        const auto ids
            = xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + search);
        if (!ids)
            return found;
        for (const QString& id : ids->split(u'\n', Qt::SkipEmptyParts)) {
            const auto shell
                = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id });
            if (!shell)
                continue;
            QMap<QString, int> values;
            for (const QString& line : shell->split(u'\n')) {
                const QStringList pair = line.split(u'=');
                if (pair.size() == 2)
                    values.insert(pair.at(0), pair.at(1).toInt());
            }
            found.append(
                QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT")));
        }
        return found;
    }

    // Whether the window manager's active window is one of those that xdotool finds with the search.
    bool isActive(const QStringList& search) const
    {
        const auto active = xdotool({ QStringLiteral("getactivewindow") });
        const auto found
            = xdotool(QStringList { QStringLiteral("search"), QStringLiteral("--onlyvisible") } + search);
        return active && found && found->split(u'\n').contains(*active);
    }

    // What the screen shows in that rectangle.
    QImage grab(const QRect& area) const
    {
        const auto cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(area.x()),
            qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u);
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->depth != 24
            || xcb_get_image_data_length(reply.get()) < area.width() * area.height() * 4)
            return {};
        return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4,
            QImage::Format_RGB32)
            .copy();
    }

    // Waits for a state. The bound only guards against a hang: a sanitizer build on a loaded machine
    // takes tens of seconds to show a window, so no wait here measures time.
    static constexpr std::chrono::seconds hangGuard { 180 };
    static constexpr int hangGuardMilliseconds = int(std::chrono::milliseconds(hangGuard).count());
    static bool waitFor(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(hangGuard);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

private:
    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }

    xcb_atom_t atom(const char* name) const
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool rootHasProperty(const char* name) const
    {
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, m_root, atom(name), XCB_ATOM_ANY, 0, 1), nullptr),
            &std::free);
        return reply && reply->type != XCB_ATOM_NONE;
    }

    bool selectionOwned(const char* name) const
    {
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, atom(name)), nullptr),
            &std::free);
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    PrivateXServer m_x { screenSize() };
    QTemporaryDir m_home;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_tray;
    QString m_error;
};

// The panel's thumbs stand between the label column and the read-outs.
constexpr int trackAreaStart = 100;
constexpr int trackAreaEnd = 274;

// Pictures of what the test saw, for a person to look at, when LUMIVANE_TEST_PICTURES names a folder.
void keep(const QImage& picture, const QString& name, const Scheme& scheme)
{
    const QString folder = qEnvironmentVariable("LUMIVANE_TEST_PICTURES");
    if (!folder.isEmpty())
        picture.save(
            QStringLiteral("%1/%2-%3.png").arg(folder, name, QString::fromLatin1(scheme.appearance)));
}

class PanelEndToEnd : public testing::TestWithParam<Scheme>
{
};

// Clicked open from the tray, dragged, set by a preset and closed with Escape, on the simulated
// machine, as a person would; what the thumbs show is read from the screen's pixels.
TEST_P(PanelEndToEnd, ASliderDraggedOrSetByAPresetShowsItsLevelAndEscapeClosesThePanel)
{
    const Scheme& scheme = GetParam();
    const QRgb ink = scheme.ink;
    if (const QString missing = Desktop::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    Testing::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();

    QTemporaryDir support;
    QProcessEnvironment environment = desktop.environment();
    environment.insert(QStringLiteral("LUMIVANE_PLATFORM"), QStringLiteral("simulated"));
    environment.remove(QStringLiteral("LUMIVANE_SIMULATION"));
    environment.insert(QStringLiteral("LUMIVANE_SUPPORT_DIR"), support.path());
    // Its preferences go there too, not into the user's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), support.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const std::unique_ptr<QProcess> app = start(QStringLiteral(LUMIVANE_EXECUTABLE),
        { QStringLiteral("--appearance"), QString::fromLatin1(scheme.appearance) }, environment);
    ASSERT_EQ(app->state(), QProcess::Running);

    // The tray icon: the application's small window inside the tray host.
    QRect icon;
    ASSERT_TRUE(Desktop::waitFor([&] {
        for (const QRect& window :
            desktop.visibleWindows({ QStringLiteral("--classname"), QStringLiteral("lumivane") }))
            if (window.width() <= 64 && window.height() <= 64 && window.width() > 0)
                icon = window;
        return icon.isValid();
    })) << "no tray icon";
    // A first launch opens the welcome, which the window manager makes the active window. The panel closes
    // when another window takes the focus, so it is opened once the welcome has taken it.
    ASSERT_TRUE(Desktop::waitFor([&] {
        return desktop.isActive({ QStringLiteral("--name"), QStringLiteral("^Welcome to") });
    })) << "the welcome never became the active window";
    // The panel and the on-screen display both carry the product's name; the panel is the wider.
    const QStringList titled { QStringLiteral("--name"), QStringLiteral("^Lumivane$") };
    const auto panelWindow = [&] {
        for (const QRect& window : desktop.visibleWindows(titled))
            if (window.width() >= 300)
                return window;
        return QRect();
    };
    // The on-screen display is as large as its card: 236 wide, and a level's card is square.
    const auto onScreenDisplay = [&] {
        for (const QRect& window : desktop.visibleWindows(titled))
            if (window.size() == QSize(236, 236))
                return window;
        return QRect();
    };
    const auto click = [&](QPoint at) {
        desktop.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
    };
    // Every refresh records each display it measured at its end; the panel starts one each time it opens.
    // A reading still on its way when a slider is dragged can bring its old level back (on screen, for a
    // moment at least), so the drag waits until the panel's refresh has ended.
    const QJsonObject scene = SimulatedScene::defaultScene();
    const qsizetype displays = scene.value(QStringLiteral("monitors")).toArray().size()
        + (scene.contains(QStringLiteral("builtIn")) ? 1 : 0);
    const auto measured = [&] {
        return Testing::eventNames(Testing::diagnostics(support.path())).count(QStringLiteral("probed"));
    };
    ASSERT_TRUE(Desktop::waitFor([&] { return measured() >= displays; })) << "the launch measured no display";
    const qsizetype launchMeasured = measured();

    click(icon.center());
    ASSERT_TRUE(Desktop::waitFor([&] { return panelWindow().isValid(); })) << "the panel did not open";
    ASSERT_TRUE(Desktop::waitFor([&] { return measured() >= launchMeasured + displays; }))
        << "the panel's refresh did not end";
    // Where the panel stands once its rows are in: it may have grown with them.
    const QRect panel = panelWindow();
    ASSERT_TRUE(panel.isValid()) << "the panel closed";
    // 320 wide, and wider only where the dark-mode row's key caps need it.
    EXPECT_GE(panel.width(), 320);
    EXPECT_LE(panel.width(), 360);
    // Out of the way of the rows: over the header.
    const QPoint parked = panel.topLeft() + QPoint(200, 22);
    const auto park = [&] {
        desktop.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(parked.x()),
            QString::number(parked.y()) });
    };
    park();
    const auto sliders = [&] { return slidersIn(desktop.grab(panel), scheme, trackAreaStart, trackAreaEnd); };
    QList<DrawnSlider> drawn;
    ASSERT_TRUE(Desktop::waitFor([&] { return !(drawn = sliders()).isEmpty(); })) << "no slider on the panel";
    const DrawnSlider first = drawn.first();
    ASSERT_GT(first.trackWidth, 100);

    // Drag the first display's brightness to 80: the thumb stays where the pointer left it.
    const int y = panel.y() + first.thumbY + 9;
    const QPoint from(panel.x() + first.thumbX + 4, y);
    const QPoint to(panel.x() + first.pointerFor(0.8), y);
    desktop.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
        QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1") });
    for (int step = 1; step <= 4; ++step)
        desktop.xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QString::number(from.x() + (to.x() - from.x()) * step / 4), QString::number(y) });
    desktop.xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    park();
    const auto firstAt = [&](double level) {
        const QList<DrawnSlider> now = sliders();
        return !now.isEmpty() && std::abs(now.first().level() - level) < 0.02;
    };
    EXPECT_TRUE(Desktop::waitFor([&] { return firstAt(0.8); }))
        << "the thumb stands at " << (sliders().isEmpty() ? -1 : sliders().first().level());
    keep(desktop.grab(panelWindow()), QStringLiteral("panel-after-drag"), scheme);

    // The starter preset "Evening" (the second of three, in one row under the list) sets every
    // display's brightness to 45. Its button: the second box of ink outline 46 high below the list.
    const QImage picture = desktop.grab(panel);
    std::optional<QPoint> evening;
    int boxes = 0;
    for (int row = first.thumbY + 30; row + 46 < picture.height() && !evening; ++row) {
        for (int column = 14; column < 300; ++column) {
            if (!near(picture.pixel(column, row), ink, 24) || !near(picture.pixel(column, row + 45), ink, 24)
                || near(picture.pixel(column, row - 1), ink, 24))
                continue;
            int width = 0;
            while (column + width < 306 && near(picture.pixel(column + width, row), ink, 24)
                && near(picture.pixel(column + width, row + 45), ink, 24))
                ++width;
            if (width >= 40 && width <= 110) {
                if (++boxes == 2)
                    evening = panel.topLeft() + QPoint(column + width / 2, row + 23);
                column += width;
            }
        }
    }
    ASSERT_TRUE(evening.has_value()) << "no preset buttons found";
    click(*evening);
    park();
    // The preset's reading shows on the on-screen display: centred, its bottom a tenth of the screen up.
    QRect reading;
    EXPECT_TRUE(Desktop::waitFor([&] { return (reading = onScreenDisplay()).isValid(); }))
        << "no on-screen display";
    if (reading.isValid()) {
        const QSize screen = Desktop::screenSize();
        EXPECT_NEAR(reading.x() + reading.width() / 2.0, screen.width() / 2.0, 2);
        EXPECT_NEAR(reading.y() + reading.height(), 0.9 * screen.height(), 2);
        keep(desktop.grab(reading), QStringLiteral("on-screen-display"), scheme);
    }
    EXPECT_TRUE(Desktop::waitFor([&] { return firstAt(0.45); }))
        << "the thumb stands at " << (sliders().isEmpty() ? -1 : sliders().first().level());
    keep(desktop.grab(panelWindow()), QStringLiteral("panel-after-preset"), scheme);
    keep(desktop.grab(QRect(QPoint(0, 0), Desktop::screenSize())), QStringLiteral("screen-with-panel"),
        scheme);

    // The keyboard: the first control takes the focus and shows it.
    desktop.xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    QThread::msleep(300);
    keep(desktop.grab(panelWindow()), QStringLiteral("panel-first-focus"), scheme);

    // Escape closes the panel.
    desktop.xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(Desktop::waitFor([&] { return !panelWindow().isValid(); })) << "Escape left the panel open";

    ::kill(pid_t(app->processId()), SIGTERM);
    EXPECT_TRUE(app->waitForFinished(Desktop::hangGuardMilliseconds));
}

INSTANTIATE_TEST_SUITE_P(Appearances, PanelEndToEnd, testing::Values(light, dark),
    [](const testing::TestParamInfo<Scheme>& info) { return std::string(info.param.appearance); });

// The application on a private desktop, on the simulated machine, with a support folder and a session
// bus of its own.
class RunningApp
{
public:
    RunningApp(const Desktop& desktop, const QStringList& arguments)
    {
        if (!m_bus.start()) {
            m_error = m_bus.error();
            return;
        }
        QProcessEnvironment environment = desktop.environment();
        environment.insert(QStringLiteral("LUMIVANE_PLATFORM"), QStringLiteral("simulated"));
        environment.remove(QStringLiteral("LUMIVANE_SIMULATION"));
        environment.insert(QStringLiteral("LUMIVANE_SUPPORT_DIR"), m_support.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_support.path());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_process = Lumivane::start(QStringLiteral(LUMIVANE_EXECUTABLE), arguments, environment);
        if (m_process->state() != QProcess::Running)
            m_error = QStringLiteral("lumivane did not start");
    }

    ~RunningApp()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process->processId()), SIGTERM);
            if (!m_process->waitForFinished(60000))
                stop(*m_process);
        }
    }

    QString error() const { return m_error; }
    QProcess& process() { return *m_process; }
    QString support() const { return m_support.path(); }

private:
    Testing::PrivateBus m_bus;
    QTemporaryDir m_support;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

// The Settings window as the desktop shows it: its title names the application once.
TEST(SettingsWindowEndToEnd, TitledOnce)
{
    if (const QString missing = Desktop::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    RunningApp app(desktop, { QStringLiteral("--open-settings"), QStringLiteral("general") });
    ASSERT_TRUE(app.error().isEmpty()) << app.error().toStdString();
    QString window;
    ASSERT_TRUE(Desktop::waitFor([&] {
        const auto found = desktop.xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QStringLiteral("Settings") });
        window = found ? found->section(u'\n', 0, 0) : QString();
        return !window.isEmpty();
    })) << "no Settings window";
    const auto title = desktop.xdotool({ QStringLiteral("getwindowname"), window });
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(*title, QStringLiteral("Settings \u2014 Lumivane"));
    EXPECT_EQ(title->count(QStringLiteral("Lumivane")), 1);
}

// The application's keys that the panel shows work in Settings: Ctrl+, keeps the window, Ctrl+Q quits as
// the tray's Quit does, through the quit that puts the displays back and closes the log.
TEST(SettingsWindowEndToEnd, CtrlCommaKeepsTheWindowAndCtrlQQuits)
{
    if (const QString missing = Desktop::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    RunningApp app(desktop, { QStringLiteral("--open-settings"), QStringLiteral("about") });
    ASSERT_TRUE(app.error().isEmpty()) << app.error().toStdString();
    const auto settingsWindow = [&] {
        const auto found = desktop.xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), QStringLiteral("Settings") });
        return found ? found->section(u'\n', 0, 0) : QString();
    };
    QString window;
    ASSERT_TRUE(Desktop::waitFor([&] {
        window = settingsWindow();
        return !window.isEmpty();
    })) << "no Settings window";
    ASSERT_TRUE(desktop.xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window }));

    desktop.xdotool(
        { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+comma") });
    EXPECT_FALSE(app.process().waitForFinished(1000));
    EXPECT_EQ(settingsWindow(), window);

    desktop.xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q") });
    ASSERT_TRUE(app.process().waitForFinished(Desktop::hangGuardMilliseconds)) << "Ctrl+Q did not quit";
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);
    QFile diagnostics(QDir(app.support()).filePath(QStringLiteral("diagnostics.jsonl")));
    ASSERT_TRUE(diagnostics.open(QIODevice::ReadOnly));
    EXPECT_TRUE(diagnostics.readAll().contains("\"terminated\"")) << "the quit did not run its last steps";
}

// The tray icon's window inside the tray host, when it is there now.
QRect trayIconNow(const Desktop& desktop)
{
    QRect icon;
    for (const QRect& window :
        desktop.visibleWindows({ QStringLiteral("--classname"), QStringLiteral("lumivane") }))
        if (window.width() <= 64 && window.height() <= 64 && window.width() > 0)
            icon = window;
    return icon;
}

// The tray icon's window inside the tray host, once it is there.
QRect trayIconOf(const Desktop& desktop)
{
    QRect icon;
    Desktop::waitFor([&] { return (icon = trayIconNow(desktop)).isValid(); });
    return icon;
}

// The caps the panel's footer shows work in the application as it runs, where a QShortcut on the panel's
// window never matched: Ctrl+, opens Settings, and Ctrl+Q quits as the tray's Quit does.
TEST(PanelKeysEndToEnd, CtrlCommaOpensSettingsAndCtrlQQuits)
{
    if (const QString missing = Desktop::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.start()) << desktop.error().toStdString();
    RunningApp app(desktop, {});
    ASSERT_TRUE(app.error().isEmpty()) << app.error().toStdString();
    const QRect icon = trayIconOf(desktop);
    ASSERT_TRUE(icon.isValid()) << "no tray icon";
    const auto panelOpen = [&] {
        for (const QRect& window :
            desktop.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Lumivane$") }))
            if (window.width() >= 300)
                return true;
        return false;
    };
    // A key reaches the panel only once the window manager has made it the active window, which on a
    // loaded machine can come well after it shows.
    const auto panelActive = [&] {
        return desktop.isActive({ QStringLiteral("--name"), QStringLiteral("^Lumivane$") });
    };
    const auto openPanel = [&] {
        desktop.xdotool(
            { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(icon.center().x()),
                QString::number(icon.center().y()), QStringLiteral("click"), QStringLiteral("1") });
        return Desktop::waitFor([&] { return panelOpen() && panelActive(); });
    };
    const auto press = [&](const QString& keys) {
        desktop.xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
    };

    const auto notOpened = [&] {
        return panelOpen() ? "the panel showed but never became the active window" : "the panel did not open";
    };
    ASSERT_TRUE(openPanel()) << notOpened();
    press(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(Desktop::waitFor([&] {
        return !desktop.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Settings") }).isEmpty();
    })) << "Ctrl+, opened no Settings";
    EXPECT_TRUE(Desktop::waitFor([&] { return !panelOpen(); })) << "the panel stayed open";
    // The panel closes when another window takes the focus: it opens again once Settings has taken it.
    ASSERT_TRUE(Desktop::waitFor([&] {
        return desktop.isActive({ QStringLiteral("--name"), QStringLiteral("^Settings") });
    })) << "Settings never became the active window";

    ASSERT_TRUE(openPanel()) << notOpened() << " (again)";
    press(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(app.process().waitForFinished(Desktop::hangGuardMilliseconds)) << "Ctrl+Q did not quit";
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);
}

// At login the desktop's panel may load after the programs it starts: the icon comes when the tray does,
// and comes back when the tray starts again.
TEST(TrayIconEndToEnd, ComesWhenTheTrayStartsAfterTheApplicationAndAgainWhenItRestarts)
{
    if (const QString missing = Desktop::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.startWithoutTray()) << desktop.error().toStdString();
    RunningApp app(desktop, {});
    ASSERT_TRUE(app.error().isEmpty()) << app.error().toStdString();
    // The launch has found no tray once it says so.
    ASSERT_TRUE(Desktop::waitFor([&] {
        return Testing::eventNames(Testing::diagnostics(app.support()))
            .contains(QStringLiteral("tray-unavailable"));
    })) << "the launch did not get as far as the tray";

    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    const QRect icon = trayIconOf(desktop);
    ASSERT_TRUE(icon.isValid()) << "no tray icon once the tray started";
    const QString folder = qEnvironmentVariable("LUMIVANE_TEST_PICTURES");
    if (!folder.isEmpty())
        desktop.grab(QRect(QPoint(0, 0), QSize(Desktop::screenSize().width(), icon.bottom() + 8)))
            .save(QStringLiteral("%1/tray-after-the-application.png").arg(folder));

    ASSERT_TRUE(desktop.stopTray()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.startTray()) << desktop.error().toStdString();
    EXPECT_TRUE(trayIconOf(desktop).isValid()) << "no tray icon once the tray started again";
    EXPECT_EQ(app.process().state(), QProcess::Running);
}

int luminance(QRgb pixel)
{
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
}

struct TrayTint
{
    const char* name;
    const char* tint;
    bool dark;
};

void PrintTo(const TrayTint& tint, std::ostream* out)
{
    *out << tint.name;
}

class TrayIconOnXEmbed : public testing::TestWithParam<TrayTint>
{
};

// On an XEmbed tray that publishes no colours, dark or light, the mark stands out: enough of the
// icon's pixels differ from the tray by more than 80 in luminance. The tray's colour is read where
// the mark leaves it (the icon's corners).
TEST_P(TrayIconOnXEmbed, TheMarkStandsOutOnTheTray)
{
    const TrayTint& tint = GetParam();
    if (const QString missing = Desktop::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.start(Desktop::tintedTray(tint.tint))) << desktop.error().toStdString();
    RunningApp app(desktop, {});
    ASSERT_TRUE(app.error().isEmpty()) << app.error().toStdString();
    const QRect icon = trayIconOf(desktop);
    ASSERT_TRUE(icon.isValid()) << "no tray icon";

    int tray = -1;
    int standingOut = 0;
    const auto look = [&] {
        const QImage picture = desktop.grab(icon);
        if (picture.isNull())
            return false;
        tray = luminance(picture.pixel(0, 0));
        standingOut = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                standingOut += std::abs(luminance(picture.pixel(x, y)) - tray) > 80 ? 1 : 0;
        // A tenth of the icon: the mark's arcs, not a stray pixel.
        return standingOut >= icon.width() * icon.height() / 10;
    };
    EXPECT_TRUE(Desktop::waitFor(look)) << standingOut << " of " << icon.width() * icon.height()
                                        << " pixels stand out from a tray of " << tray;
    // The tray is as tinted.
    if (tint.dark)
        EXPECT_LT(tray, 60);
    else
        EXPECT_GT(tray, 190);
    const QString folder = qEnvironmentVariable("LUMIVANE_TEST_PICTURES");
    if (!folder.isEmpty())
        desktop.grab(icon.adjusted(-8, -4, 8, 4))
            .scaled(icon.width() * 8 + 128, icon.height() * 8 + 64)
            .save(QStringLiteral("%1/tray-icon-%2.png").arg(folder, QString::fromLatin1(tint.name)));
}

INSTANTIATE_TEST_SUITE_P(Tints, TrayIconOnXEmbed,
    testing::Values(TrayTint { "dark", "0x1f1f1f", true }, TrayTint { "light", "0xececec", false }),
    [](const testing::TestParamInfo<TrayTint>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lumivane
