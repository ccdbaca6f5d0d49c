#include "Updates/UpdateWindow.h"

#include "../common/QtWarnings.h"
#include "Printers.h"
#include "Updates/UpdateDriver.h"
#include "Updates/UpdateSession.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Stage = UpdateSession::Stage;

struct WindowCase
{
    const char* name;
    Stage stage;
    bool notes;
};

class UpdateWindowTest : public testing::TestWithParam<WindowCase>
{
};

// Every stage loads without a QML warning, 600 wide and as tall as its content.
TEST_P(UpdateWindowTest, DrawsEveryStage)
{
    Testing::QtWarnings warnings;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    UpdateSession session(QStringLiteral("2.3"), nullptr);
    session.setVersion(QStringLiteral("2.4"));
    session.setReleased(QDateTime(QDate(2026, 3, 6), QTime(3, 0), QTimeZone::utc()));
    session.setNotesURL(QUrl(QStringLiteral("https://example.org/notes.html")));
    if (GetParam().notes)
        session.setNotes({ { "New", { "Faster **sync**", "Fixes" } }, { "", { "More" } } });
    session.setExpected(100);
    session.setReceived(40);
    if (GetParam().stage == Stage::failed)
        session.fail(QStringLiteral("The download stopped part way."));
    else
        session.setStage(GetParam().stage);
    int closes = 0;
    UpdateWindow window(engine, session, {}, [&] { ++closes; });
    window.show();
    ASSERT_NE(window.window(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.window()->width(), UpdateWindow::width);
    EXPECT_GT(window.window()->height(), 150);
    window.window()->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(window.visible());
    // Made once: showing again keeps the same window.
    QQuickWindow* made = window.window();
    window.hide();
    window.show();
    EXPECT_EQ(window.window(), made);
    EXPECT_TRUE(warnings.list().isEmpty()) << qPrintable(warnings.list().join(QLatin1Char('\n')));
}

// The window refuses its close box, but not the application's quit, which closes every window and gives
// up when one refuses: after the window had been shown once the application could never quit.
TEST(UpdateWindowQuitTest, TheApplicationQuitsWhetherTheWindowIsShownOrHidden)
{
    for (const bool shown : { true, false }) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        UpdateSession session(QStringLiteral("2.3"), nullptr);
        session.setStage(Stage::installing);
        int closes = 0;
        UpdateWindow window(engine, session, {}, [&] { ++closes; });
        window.show();
        ASSERT_NE(window.window(), nullptr);
        if (!shown)
            window.hide();
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        // A quit that is refused leaves the loop running: end it another way and fail.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(closes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, UpdateWindowTest,
    testing::Values(WindowCase { "checking", Stage::checking, false },
        WindowCase { "found", Stage::found, true }, WindowCase { "foundWithoutNotes", Stage::found, false },
        WindowCase { "downloading", Stage::downloading, true },
        WindowCase { "extracting", Stage::extracting, true },
        WindowCase { "installing", Stage::installing, false },
        WindowCase { "upToDate", Stage::upToDate, false }, WindowCase { "failed", Stage::failed, false }),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

} // namespace
} // namespace Lumivane
