/*
 * Loads the presets pane's QML in a shown window, works it through its PresetsPane object or a
 * mouse click, and checks by object name what is visible. showPane builds the window and page
 * around a pane the test owns; the page keeps a plain pointer to it, so the tests drop the page
 * before the pane. After a change they drain events, so that bindings and loaders catch up before
 * items are counted. Warnings are checked once the page is gone, which takes in those raised while
 * it is torn down.
 */
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "Presets/PresetsPane.h"
#include "Settings/SettingsModelFixture.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Lumivane {
namespace {

using Testing::qmlWarnings;
// Made for each test, so that it reports only what that test caused.
using Testing::warningsRecorder;

Preset preset(const QString& name, const QString& symbol)
{
    // A fresh id keeps two presets apart even when their names are equal, while the fixed time
    // stays the same from run to run.
    return { QUuid::createUuid(), name, symbol, {}, 0.3, std::nullopt, QDateTime::fromSecsSinceEpoch(0) };
}

class PresetsPaneViewTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        platform.virtualClock().setAutoAdvance(false);
        // The list of warnings outlives a test, so what an earlier one left must go before the new
        // recorder starts.
        qmlWarnings.clear();
        warningsRecorder.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void TearDown() override
    {
        // setParentItem gave the page a visual parent and no owner, so the window would not delete
        // it. It goes first, while the window it is drawn in still stands.
        page.reset();
        window.reset();
        // The stamp's hide ends, so that nothing waits when the test goes.
        platform.virtualClock().advance(std::chrono::seconds(3));
        Testing::drainEvents();
        warningsRecorder.reset();
        qunsetenv("LUMIVANE_SUPPORT_DIR");
        // The appearance is shared by the whole process and the drawing test ends its loop with
        // dark on, so it is put back for whatever runs next.
        Appearance::shared().setDark(false);
    }

    // The pane's own file made with its model, in a window of the pane's colours.
    QQuickItem* showPane(PresetsPane& pane)
    {
        page.reset();
        window = std::make_unique<QQuickWindow>();
        window->resize(640, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Presets/PresetsPane.qml")));
        // The pane is handed over as an initial property, so that bindings find it during creation
        // rather than warn about a missing one. If creation fails, page stays null.
        page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(&pane)) } })));
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null result makes the caller stop.
        EXPECT_NE(page, nullptr) << component.errorString().toStdString();
        if (page) {
            page->setParentItem(window->contentItem());
            // The width is set by hand, within the window's 640; the height is left to the pane's
            // own layout.
            page->setWidth(600);
        }
        return page.get();
    }

    // The visible items of that name under root; a Repeater's items are only the scene's children.
    int visibleNamed(QQuickItem* root, const QString& name)
    {
        // isVisible takes the ancestors into account, so an item under a hidden parent counts as 0
        // although the walk still reaches it.
        int count = root->objectName() == name && root->isVisible() ? 1 : 0;
        for (QQuickItem* child : root->childItems())
            count += visibleNamed(child, name);
        return count;
    }

    SavedToast toast { platform.virtualClock() };
    // Members are destroyed in reverse order, so the page and window go before the engine that the
    // page's objects were made with.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
};

TEST_F(PresetsPaneViewTest, ThePaneDrawsInLightAndDarkWithoutWarnings)
{
    const Preset day = preset(QStringLiteral("Day"), QStringLiteral("sun.max"));
    const Preset night = preset(QStringLiteral("Night"), QStringLiteral("moon"));
    model.setPresets({ day, night });
    Schedule schedule;
    schedule.id = QUuid::createUuid();
    schedule.presetID = night.id;
    schedule.trigger = Schedule::Trigger::sunset(0);
    model.addSchedule(schedule);

    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark);
        Appearance::shared().setDark(dark);
        PresetsPane pane(model, toast, platform.virtualClock());
        QQuickItem* shown = showPane(pane);
        ASSERT_NE(shown, nullptr);
        // The pane's height comes from its layout, which is polished when the window next draws.
        Testing::runUntil([&] { return shown->height() > 150; });
        // Checked again because the result of runUntil is not used: if the wait runs out, this
        // fails and prints the height reached.
        EXPECT_GT(shown->height(), 150);
        EXPECT_EQ(visibleNamed(shown, QStringLiteral("rowButtons")), 2);
        EXPECT_EQ(visibleNamed(shown, QStringLiteral("deleteQuestion")), 0);
        ASSERT_NE(shown->findChild<QObject*>(QStringLiteral("editorLoader")), nullptr);

        // The question takes the place of one row's buttons, so the counts go from 2 and 0 to 1
        // and 1. The pane takes the id as text without braces.
        pane.askToDelete(night.id.toString(QUuid::WithoutBraces));
        Testing::drainEvents();
        EXPECT_EQ(visibleNamed(shown, QStringLiteral("rowButtons")), 1);
        EXPECT_EQ(visibleNamed(shown, QStringLiteral("deleteQuestion")), 1);
        pane.keep();
        Testing::drainEvents();
        EXPECT_EQ(visibleNamed(shown, QStringLiteral("deleteQuestion")), 0);
        // The pane ends with this pass of the loop, but the page is a member and would live on
        // with a pointer to it.
        page.reset();
        EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
    }
}

TEST_F(PresetsPaneViewTest, WithoutPresetsOnlyTheNoteAndNewPresetShow)
{
    model.setPresets({});
    PresetsPane pane(model, toast, platform.virtualClock());
    QQuickItem* shown = showPane(pane);
    ASSERT_NE(shown, nullptr);
    Testing::drainEvents();
    EXPECT_EQ(visibleNamed(shown, QStringLiteral("rowButtons")), 0);
    auto* button = shown->findChild<QQuickItem*>(QStringLiteral("newPresetButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    page.reset();
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(PresetsPaneViewTest, TheEditorOpensAsASheetAndGoesWithTheRequestOrThePane)
{
    model.setPresets({ preset(QStringLiteral("Day"), QStringLiteral("sun.max")) });
    // Held by pointer so that the last step can destroy the pane while its editor is open.
    auto pane = std::make_unique<PresetsPane>(model, toast, platform.virtualClock());
    QQuickItem* shown = showPane(*pane);
    ASSERT_NE(shown, nullptr);
    auto* button = shown->findChild<QQuickItem*>(QStringLiteral("newPresetButton"));
    ASSERT_NE(button, nullptr);
    // The button's middle is turned into scene coordinates, which are the window's own, so the
    // click takes the normal path through the window and must really hit the button.
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    Testing::drainEvents();
    ASSERT_NE(pane->editor(), nullptr);
    EXPECT_TRUE(pane->isEditing());
    auto* loader = shown->findChild<QObject*>(QStringLiteral("editorLoader"));
    ASSERT_NE(loader, nullptr);
    // The loader's item shows that the sheet itself was built, not just that the pane has an
    // editor.
    EXPECT_NE(loader->property("item").value<QObject*>(), nullptr);

    // Cancel closes the sheet and lets the editor go.
    QPointer<PresetEditor> editor = pane->editor();
    editor->cancel();
    Testing::drainEvents();
    // Deferred deletes can still be waiting after the drain, so they are sent by hand before the
    // QPointer is asked whether the editor is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(pane->isEditing());
    EXPECT_EQ(loader->property("item").value<QObject*>(), nullptr);

    // A pane that goes with its editor open takes the editor along, which puts the previewed levels back.
    pane->edit(model.presets().front().id.toString(QUuid::WithoutBraces));
    Testing::drainEvents();
    editor = pane->editor();
    ASSERT_FALSE(editor.isNull());
    page.reset();
    // No events run between this and the check, so the editor must be destroyed together with the
    // pane; one left to a deferred delete would fail here.
    pane.reset();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

} // namespace
} // namespace Lumivane
