/*
 * Drives the schedules pane's QML in a real window with key presses and checks both what is drawn
 * and what the model and form behind it hold. A test makes `pane` over the fixture's model first,
 * then calls `showPane`, which builds a window and page around it. The form lives in `pane`, so
 * its typed text outlasts a page that is built again. Keys go to the window, so a field is given
 * the focus before a test types. Each test ends by asking that QML gave no warnings.
 */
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
#include "common/RunUntil.h"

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

using Testing::qmlWarnings;
// Made for each test, so that it reports only what that test caused.
using Testing::warningsRecorder;

// A window around one view, with the view's required object handed in as `target`.
QByteArray windowAround(const QByteArray& view)
{
    // The view's text is pasted between Window's braces after the imports, so it can use Deck and
    // Lumivane.Settings types without importing them; an empty view gives a bare window.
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
    // With auto-advance off, time stands still until a test moves it. The warnings list is cleared
    // before the recorder starts, so nothing left by an earlier test counts here.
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
        // The page is drawn inside the window but owned by its own pointer, so it is dropped
        // first.
        page.reset();
        window.reset();
        // Timers due within two seconds fire now, while the model and toast are still alive, and
        // the events they post are delivered before the recorder goes.
        platform.virtualClock().advance(std::chrono::seconds(2));
        Testing::drainEvents();
        warningsRecorder.reset();
        // The variable and the appearance belong to the whole process. Left as they are, a later
        // test could start in dark, or with this test's folder, which is deleted with the fixture.
        qunsetenv("LUMIVANE_SUPPORT_DIR");
        Appearance::shared().setDark(false);
    }

    // The pane's own file with its model, in a window of its own.
    QQuickItem* showPane()
    {
        page.reset();
        QQmlComponent frame(&engine);
        frame.setData(windowAround(""), QUrl(QStringLiteral("qrc:/test/Window.qml")));
        // `target` is a required property, so even an empty value has to be handed in; left out,
        // creation fails and returns null.
        window.reset(qobject_cast<QQuickWindow*>(
            frame.createWithInitialProperties({ { QStringLiteral("target"), QVariant() } })));
        EXPECT_NE(window, nullptr) << frame.errorString().toStdString();
        if (!window)
            return nullptr;
        // An item gets active focus only in an active window, and the tests depend on fields
        // gaining and losing it.
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/SchedulesPane.qml")));
        // `pane` must be made before this call, as `*pane` on an empty optional is undefined.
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
        // One press per character, so the form sees every partial text on the way. `toLatin1`
        // turns a character outside Latin-1 into 0, so the text must stay within it.
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }

    void setLocation(std::optional<SolarTimes> location)
    {
        // Changes a copy and sets it whole, so the other settings keep their values;
        // `std::nullopt` takes the location away. This goes straight to the model, past the pane's
        // fields.
        LumivaneSettings settings = model.settings();
        settings.solarLocation = location;
        model.setSettings(std::move(settings));
    }

    // The first text field under the item whose placeholder is `placeholder`.
    static QQuickItem* field(QQuickItem* item, const QString& placeholder)
    {
        // An item without the property reads as an empty string, so `placeholder` must not be
        // empty. The search is depth first and gives null when nothing matches.
        if (item->property("placeholderText").toString() == placeholder)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = field(child, placeholder))
                return found;
        return nullptr;
    }

    // The items under `item`, in the tree that is drawn, whose object name is `name`; the rows a Repeater
    // makes are found there.
    static QList<QQuickItem*> named(QQuickItem* item, const QString& name)
    {
        QList<QQuickItem*> found;
        if (item->objectName() == name)
            found.append(item);
        for (QQuickItem* child : item->childItems())
            found += named(child, name);
        return found;
    }

    // The first item under `item` whose property `name` holds `value`.
    static QQuickItem* itemWith(QQuickItem* item, const char* name, const QVariant& value)
    {
        // An item without the property reads as an invalid QVariant, which equals no string or
        // object asked for here.
        if (item->property(name) == value)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = itemWith(child, name, value))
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
    // After three backspaces "-0.1" is down to "-". The keys then make "-2", "-20" and "-200": the
    // first two are in range and are stored, the third is not, so -20 stays in the settings while
    // the card reports the range.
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
        // "-007" is kept as typed and read as 7, without its sign and zeros; the field shows "7"
        // once the focus has gone to the latitude.
        typeText(QStringLiteral("-007"));
        EXPECT_EQ(pane->form()->offsetText(), QStringLiteral("-007"));
        EXPECT_EQ(pane->form()->offsetMinutes(), 7);
        field(page.get(), QStringLiteral("35.79"))->forceActiveFocus();
        EXPECT_EQ(pane->form()->offsetText(), QStringLiteral("7"));
        EXPECT_EQ(minutes->property("text").toString(), QStringLiteral("7"));
        // The form outlives the page, so the "7" would still be in the field of the next pass.
        pane->form()->setOffsetText({});
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// The minutes field says what is wrong as it is typed, as the location's fields do, not only once it
// has lost the focus.
TEST_F(SchedulesPaneViewTest, TheMinutesFieldSaysWhatIsWrongAsItIsTyped)
{
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    model.setPresets({ evening });
    pane.emplace(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
    pane->form()->setKind(Schedule::Trigger::Kind::sunset);
    ASSERT_NE(showPane(), nullptr);
    QQuickItem* minutes = field(page.get(), QStringLiteral("0"));
    ASSERT_NE(minutes, nullptr);
    QQuickItem* problem = page->findChild<QQuickItem*>(QStringLiteral("offsetProblem"));
    ASSERT_NE(problem, nullptr);
    // Letters, "nan", a fraction and 999 are wrong, 180 is still allowed, and an empty field is
    // not an error.
    const struct
    {
        const char* typed;
        bool wrong;
    } cases[] = { { "abc", true }, { "nan", true }, { "999", true }, { "4.5", true }, { "45", false },
        { "180", false }, { "", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Selecting everything and deleting it empties the field before each case. The last case
        // types nothing more, so it checks the emptied field.
        minutes->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        typeText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(minutes->hasActiveFocus());
        EXPECT_EQ(problem->isVisible(), c.wrong);
        EXPECT_EQ(problem->property("text").toString(), pane->form()->property("offsetProblem").toString());
        EXPECT_EQ(problem->property("text").toString().isEmpty(), !c.wrong);
        EXPECT_GT(problem->height(), 0);
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// Minutes that are no number keep their words and leave Add Schedule off, through a change of focus; a
// sunrise or sunset schedule says under its row that it cannot run until the location is typed.
TEST_F(SchedulesPaneViewTest, WhatCannotBeAddedOrCannotRunIsSaidWhereItShows)
{
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    model.setPresets({ evening });
    // The two schedules differ in what they need: sunset needs a location and the fixed time does
    // not, so one note at most is expected below.
    model.addSchedule({ .id = QUuid::createUuid(),
        .enabled = true,
        .presetID = evening.id,
        .trigger = Schedule::Trigger::sunset(0),
        .weekdays = {} });
    model.addSchedule({ .id = QUuid::createUuid(),
        .enabled = true,
        .presetID = evening.id,
        .trigger = Schedule::Trigger::time(7 * 60),
        .weekdays = {} });
    pane.emplace(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
    pane->form()->setKind(Schedule::Trigger::Kind::sunset);
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark);
        Appearance::shared().setDark(dark);
        ASSERT_NE(showPane(), nullptr);
        QQuickItem* add = itemWith(page.get(), "text", QStringLiteral("Add Schedule"));
        ASSERT_NE(add, nullptr);
        QQuickItem* minutes = field(page.get(), QStringLiteral("0"));
        ASSERT_NE(minutes, nullptr);
        minutes->forceActiveFocus();
        typeText(QStringLiteral("abc"));
        EXPECT_FALSE(add->isEnabled());
        // The tidying of a number on leaving the field must not touch words that are no number.
        field(page.get(), QStringLiteral("35.79"))->forceActiveFocus();
        EXPECT_EQ(minutes->property("text").toString(), QStringLiteral("abc"));
        EXPECT_TRUE(page->findChild<QQuickItem*>(QStringLiteral("offsetProblem"))->isVisible());
        EXPECT_FALSE(add->isEnabled());
        minutes->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("20"));
        EXPECT_TRUE(add->isEnabled());
        pane->form()->setOffsetText({});

        // One note, under the sunset schedule's row, until the location is there.
        const auto shownNotes = [&] {
            QStringList texts;
            for (QQuickItem* note : named(page.get(), QStringLiteral("runProblem")))
                if (note->isVisible())
                    texts.append(note->property("text").toString());
            return texts;
        };
        setLocation(std::nullopt);
        EXPECT_EQ(
            shownNotes(), QStringList { SchedulesPane::runProblem(Schedule::Trigger::sunset(0), false) });
        setLocation(SolarTimes(51.5, -0.1));
        EXPECT_EQ(shownNotes(), QStringList());
        setLocation(std::nullopt);
        page.reset();
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// On a 24-hour clock the time field is an hour menu of the day's hours and the minutes, without AM and PM;
// on a 12-hour clock it keeps its AM and PM boxes.
TEST_F(SchedulesPaneViewTest, TheTimeFieldFollowsTheLocalesClock)
{
    // A default-made QLocale is the process-wide default at this moment; it is put back at the
    // end, since `setDefault` reaches later tests too.
    const QLocale before;
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    model.setPresets({ evening });
    for (const bool twelveHour : { false, true }) {
        SCOPED_TRACE(twelveHour);
        // The C locale writes hours from 0 to 23, US English with AM and PM. It is set before the
        // pane is made, so both pane and page are built under it.
        QLocale::setDefault(twelveHour ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale::c());
        pane.emplace(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
        ASSERT_NE(showPane(), nullptr);
        QQuickItem* hour = itemWith(
            page.get(), "menu", QVariant::fromValue<QObject*>(pane->form()->timeField()->hourMenu()));
        ASSERT_NE(hour, nullptr);
        // The form starts in the hour from 20:00, shown as 20 on one clock and as 8 with PM on the
        // other.
        EXPECT_EQ(hour->property("currentLabel").toString(),
            twelveHour ? QStringLiteral("8") : QStringLiteral("20"));
        QQuickItem* pm = itemWith(page.get(), "text", QStringLiteral("PM"));
        // On a 24-hour clock the PM box may be absent or merely hidden; both pass.
        EXPECT_EQ(pm != nullptr && pm->isVisible(), twelveHour);
        // `emplace` in the next pass destroys the pane, so the page that draws it must be gone by
        // then.
        page.reset();
    }
    QLocale::setDefault(before);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

// The hour list opens inside the window even when its menu sits near the window's bottom edge.
TEST_F(SchedulesPaneViewTest, TheHourListStaysInsideTheWindow)
{
    Preset evening;
    evening.id = QUuid::createUuid();
    evening.name = QStringLiteral("Evening");
    model.setPresets({ evening });
    pane.emplace(model, toast, notifications, platform.virtualClock(), QTimeZone::utc());
    ASSERT_NE(showPane(), nullptr);
    VanesMenu* hours = pane->form()->timeField()->hourMenu();
    QQuickItem* hour = itemWith(page.get(), "menu", QVariant::fromValue<QObject*>(hours));
    ASSERT_NE(hour, nullptr);
    // The menu 40 points above the bottom edge of a window with room for the whole list above it.
    window->setHeight(700);
    EXPECT_TRUE(Testing::runUntil([&] { return window->height() == 700; }));
    const QRectF face = hour->mapRectToScene(QRectF(0, 0, hour->width(), hour->height()));
    // The page is taken to stand at y 0 when measured. A face ending at 300 would move the page to
    // 700 - 40 - 300 = 360 and so end at 660; the assertion below stops the test if that does not
    // hold.
    page->setY(700 - 40 - face.bottom());
    ASSERT_EQ(hour->mapRectToScene(QRectF(0, 0, hour->width(), hour->height())).bottom(), 660);
    hours->click();
    ASSERT_TRUE(hours->isPresented());
    QObject* popup = hour->findChild<QObject*>(QStringLiteral("choicesPopup"));
    ASSERT_NE(popup, nullptr);
    // `opened` turns true once the popup has finished opening, so the list is measured at its
    // final place.
    EXPECT_TRUE(Testing::runUntil([&] { return popup->property("opened").toBool(); }));
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(list, nullptr);
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // The list could lie inside the window by shrinking to almost nothing, which the height check
    // below rules out.
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), window->height()) << shown.bottom() << " in " << window->height();
    // Every hour can be reached in it.
    EXPECT_GE(shown.height(), 100);
    hours->dismiss();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

} // namespace
} // namespace Lumivane
