#include "AppModel/AppModel.h"
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Settings/SchedulesPane.h"
#include "Settings/SettingsModelFixture.h"
#include "Settings/VanesMenu.h"
#include "Simulated/SimulatedOwnerCheck.h"
#include "Simulated/SimulatedPlatform.h"
#include "common/QtWarnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Lumivane {
namespace {

QStringList& qmlWarnings = Testing::QtWarnings::list();
// Made for each test, so that it reports only what that test caused.
std::optional<Testing::QtWarnings> warningsRecorder;

// A window around one view, with the view's required object handed in as `target`.
QByteArray windowAround(const QByteArray& view)
{
    return "import QtQuick\nimport Deck\nimport Lumivane.Settings\n"
           "Window {\n"
           "    required property QtObject target\n"
           "    width: 640; height: 900; visible: true\n"
           "    color: Deck.paletteFor(Deck.dark).bezel\n"
           "    property int escapes: 0\n"
           "    Shortcut { sequence: \"Escape\"; onActivated: escapes += 1 }\n"
        + view + "\n}\n";
}

class SchedulesPaneViewTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        platform.virtualClock().setAutoAdvance(false);
        qmlWarnings.clear();
        warningsRecorder.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        page.reset();
        window.reset();
        platform.virtualClock().advance(std::chrono::seconds(2));
        Testing::drainEvents();
        warningsRecorder.reset();
        qunsetenv("LUMIVANE_SUPPORT_DIR");
        Appearance::shared().setDark(false);
    }

    // The pane's own file with its model, in a window of its own.
    QQuickItem* showPane()
    {
        page.reset();
        QQmlComponent frame(&engine);
        frame.setData(windowAround(""), QUrl(QStringLiteral("qrc:/test/Window.qml")));
        window.reset(qobject_cast<QQuickWindow*>(
            frame.createWithInitialProperties({ { QStringLiteral("target"), QVariant() } })));
        EXPECT_NE(window, nullptr) << frame.errorString().toStdString();
        if (!window)
            return nullptr;
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/SchedulesPane.qml")));
        page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(&*pane)) } })));
        EXPECT_NE(page, nullptr) << component.errorString().toStdString();
        if (page) {
            page->setParentItem(window->contentItem());
            page->setWidth(600);
        }
        return page.get();
    }

    void typeText(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }

    // The first text field under the item whose placeholder is `placeholder`.
    static QQuickItem* field(QQuickItem* item, const QString& placeholder)
    {
        if (item->property("placeholderText").toString() == placeholder)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = field(child, placeholder))
                return found;
        return nullptr;
    }

    SavedToast toast { platform.virtualClock() };
    // Made by the test; it outlives the page that draws it.
    std::optional<SchedulesPane> pane;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
};

TEST_F(SchedulesPaneViewTest, TypingTheLocationStoresItKeyByKeyAndShowsWhatIsWrong)
{
    pane.emplace(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
    pane->appear();
    ASSERT_NE(showPane(), nullptr);
    QQuickItem* latitude = field(page.get(), QStringLiteral("35.79"));
    QQuickItem* longitude = field(page.get(), QStringLiteral("-78.78"));
    ASSERT_NE(latitude, nullptr);
    ASSERT_NE(longitude, nullptr);

    latitude->forceActiveFocus();
    typeText(QStringLiteral("51.5"));
    EXPECT_EQ(pane->location()->problem(), SolarLocationCard::bothNeedNumbers());
    longitude->forceActiveFocus();
    typeText(QStringLiteral("-0.1"));
    EXPECT_EQ(model.settings().solarLocation, SolarTimes(51.5, -0.1));
    EXPECT_EQ(pane->location()->problem(), QString());
    EXPECT_TRUE(toast.isVisible());

    // Each key that leaves both fields valid stores them; one that does not keeps the last.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window.get(), Qt::Key_Backspace);
    typeText(QStringLiteral("200"));
    EXPECT_EQ(pane->location()->problem(), SolarLocationCard::longitudeRange());
    EXPECT_EQ(model.settings().solarLocation, SolarTimes(51.5, -20));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(SchedulesPaneViewTest, TheMinutesFieldIsTidiedWhenItLosesTheFocus)
{
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    model.setPresets({ evening });
    pane.emplace(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
    pane->form()->setKind(Schedule::Trigger::Kind::sunrise);
    for (const bool dark : { false, true }) {
        Appearance::shared().setDark(dark);
        ASSERT_NE(showPane(), nullptr);
        QQuickItem* minutes = field(page.get(), QStringLiteral("0"));
        ASSERT_NE(minutes, nullptr);
        EXPECT_TRUE(minutes->isVisible());
        minutes->forceActiveFocus();
        typeText(QStringLiteral("-007"));
        EXPECT_EQ(pane->form()->offsetText(), QStringLiteral("-007"));
        EXPECT_EQ(pane->form()->offsetMinutes(), 7);
        field(page.get(), QStringLiteral("35.79"))->forceActiveFocus();
        EXPECT_EQ(pane->form()->offsetText(), QStringLiteral("7"));
        EXPECT_EQ(minutes->property("text").toString(), QStringLiteral("7"));
        pane->form()->setOffsetText({});
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

} // namespace
} // namespace Lumivane
