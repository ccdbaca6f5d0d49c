/*
 * Loads the preset editor's QML sheet into a bare window and checks its cards, its focus and its
 * keys against the PresetEditor behind it. A test builds the scene, opens an editor and passes it
 * to show(), which creates the window and then the sheet inside it; item() then finds parts of the
 * sheet by object name. Each test ends its checks by asserting that no QML warning was collected
 * on the way.
 */
#include "Deck/Appearance.h"
#include "Lumivane/AppTestSupport.h"
#include "PresetEditorScene.h"
#include "common/QtWarnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace Lumivane {
namespace {

using namespace Testing;

using Testing::qmlWarnings;

class PresetEditorSheetViewTest : public PresetEditorScene
{
protected:
    void SetUp() override
    {
        // The list outlives a single test, so leftovers from an earlier one would fail this one.
        qmlWarnings.clear();
        warnings.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    void TearDown() override
    {
        // The sheet sits in the window's content item, so it goes first. Events are drained before
        // the warnings object ends, and the shared appearance returns to light even when a test
        // stopped early in its dark round.
        sheet.reset();
        window.reset();
        drainEvents();
        warnings.reset();
        Appearance::shared().setDark(false);
    }

    // The sheet over an empty window, as the Presets pane's Loader shows it.
    QQuickWindow* show(PresetEditor& e)
    {
        QQmlComponent frame(&engine);
        frame.setData("import QtQuick\nWindow { width: 760; height: 820; visible: true }\n",
            QUrl(QStringLiteral("qrc:/test/Window.qml")));
        window.reset(qobject_cast<QQuickWindow*>(frame.create()));
        // ASSERT macros need a void function, so a failure is recorded here and the null return
        // lets the caller's ASSERT_NE stop the test.
        EXPECT_NE(window, nullptr) << frame.errorString().toStdString();
        if (!window)
            return nullptr;
        // Key clicks and active focus depend on the window being active.
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Presets/PresetEditorSheet.qml")));
        // Initial properties are set before the component completes, so the sheet's bindings find
        // the editor at their first evaluation.
        sheet.reset(component.createWithInitialProperties(
            { { QStringLiteral("editor"), QVariant::fromValue(static_cast<QObject*>(&e)) },
                { QStringLiteral("parent"), QVariant::fromValue(window->contentItem()) } }));
        EXPECT_NE(sheet, nullptr) << component.errorString().toStdString();
        drainEvents();
        return window.get();
    }

    // The sheet's items hang under the window's overlay, and delegates under their views: searched by
    // the item tree.
    static QQuickItem* find(QQuickItem* under, const QString& name)
    {
        // Depth first, a parent before its children; a null start or an unknown name ends in null.
        if (!under || under->objectName() == name)
            return under;
        for (QQuickItem* child : under->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* item(const QString& name)
    {
        return find(qvariant_cast<QQuickItem*>(sheet->property("contentItem")), name);
    }

    // Declared before the window and the sheet, so that it is destroyed after them.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> sheet;
    std::optional<QtWarnings> warnings;
};

TEST_F(PresetEditorSheetViewTest, TheSheetDrawsEveryKindOfCardInBothSchemes)
{
    buildScene();
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark);
        Appearance::shared().setDark(dark);
        PresetEditor& e = open(eveningID);
        ASSERT_NE(show(e), nullptr);
        for (const QString& key : e.displayKeys())
            EXPECT_NE(item(QStringLiteral("displayCard-") + key), nullptr) << key.toStdString();
        auto* problem = item(QStringLiteral("problemLine"));
        ASSERT_NE(problem, nullptr);
        // A preset without a problem shows one space here, not an empty string.
        EXPECT_EQ(problem->property("text").toString(), QStringLiteral(" "));
        auto* band = item(QStringLiteral("editorBand"));
        ASSERT_NE(band, nullptr);
        EXPECT_GT(band->height(), 0);
        EXPECT_LE(band->height(), 470);
        EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
        // The sheet holds a plain pointer to the editor, so it must be gone before the editor is.
        sheet.reset();
        window.reset();
        editor.reset();
    }
}

TEST_F(PresetEditorSheetViewTest, ANewPresetWaitsForANameAndEscapeCancels)
{
    buildScene();
    PresetEditor& e = open(std::nullopt);
    ASSERT_NE(show(e), nullptr);
    auto* problem = item(QStringLiteral("problemLine"));
    auto* save = item(QStringLiteral("save"));
    auto* name = item(QStringLiteral("nameField"));
    ASSERT_TRUE(problem && save && name);
    EXPECT_EQ(problem->property("text").toString(), QStringLiteral("Give it a name to save it."));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(name->hasActiveFocus()) << "a new preset starts in its name";

    // Return does nothing while the draft cannot be saved.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(e.isFinished());

    e.setLevel(keyOf(answering), PresetLevel::brightness, 0.2);
    runUntil([&] { return model().drainingLevels().empty(); });
    // The log is emptied once the 0.2 has been sent, so what it holds after Escape was written by
    // cancelling: a single 50.
    monitors[1]->clearLog();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    drainEvents();
    EXPECT_TRUE(e.isFinished());
    EXPECT_FALSE(sheet->property("visible").toBool());
    runUntil([&] { return model().drainingLevels().empty(); });
    EXPECT_EQ(setValues(*monitors[1], 0x10), (std::vector<std::uint16_t> { 50 }));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

TEST_F(PresetEditorSheetViewTest, ReturnSavesANamedDraft)
{
    buildScene();
    // buildScene() stores one preset, so this is 1 and saving must make it 2.
    const std::size_t before = model().presets().size();
    PresetEditor& e = open(std::nullopt);
    ASSERT_NE(show(e), nullptr);
    // Nothing clicks the name field first; the letters land there because a new draft starts with
    // the focus in it.
    for (const char key : QByteArrayLiteral("Reading"))
        QTest::keyClick(window.get(), key);
    EXPECT_EQ(e.name(), QStringLiteral("Reading"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    drainEvents();
    EXPECT_TRUE(e.isFinished());
    ASSERT_EQ(model().presets().size(), before + 1);
    EXPECT_EQ(model().presets().back().name, QStringLiteral("Reading"));
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(u'\n').toStdString();
}

} // namespace
} // namespace Lumivane
