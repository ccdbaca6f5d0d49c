/*
 * Loads the displays pane's QML in a real window over the simulated platform and checks what is
 * drawn and how it reacts to the mouse. The fixture applies a simulated scene, refreshes the model
 * and records QML warnings; showPane then builds the pane, the window and the page in that order.
 * Tests find items by object name. The last test follows a slider movement through the model to
 * the gamma tables, the journal and the settings file.
 */
#include "AppModel/AppModel.h"
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/JournalFile.h"
#include "DisplayEngine/SoftwareDimmer.h"
#include "Lumivane/AppTestSupport.h"
#include "Panel/LevelSliderDrag.h"
#include "Panel/LevelSliderMath.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "Settings/DisplaysPane.h"
#include "Settings/SettingsModelFixture.h"
#include "common/QtWarnings.h"
#include "common/RunUntil.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Lumivane {
namespace {

using Testing::qmlWarnings;
using Testing::warningsRecorder;

// Each test calls showPane itself, so it can change the model before the pane is built.
class DisplaysPaneViewTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The scene reports a problem as a value, so no value means that it was applied.
        ASSERT_EQ(SimulatedScene::apply(SimulatedScene::defaultScene(), platform), std::nullopt);
        qmlWarnings.clear();
        // Starts after the list is emptied, so that warnings left by an earlier test do not count
        // against this one.
        warningsRecorder.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Blocks until the refresh is done, because the tests use the model's rows straight away.
        QCoro::waitFor(model.refresh(true, true));
    }

    void TearDown() override
    {
        // Taken down in the reverse of the order they were made: the page sits in the window and
        // refers to the pane, so it has to go before both.
        page.reset();
        window.reset();
        pane.reset();
        // The stamp's hide ends, so that nothing waits when the test goes.
        platform.virtualClock().advance(std::chrono::seconds(2));
        Testing::drainEvents();
        warningsRecorder.reset();
        qunsetenv("LUMIVANE_SUPPORT_DIR");
    }

    // The pane's own file made with its model, in a window of its own.
    QQuickItem* showPane()
    {
        // Must exist before the page, which receives a plain pointer to it and does not keep it
        // alive.
        pane = std::make_unique<DisplaysPane>(model, toast);
        window = std::make_unique<QQuickWindow>();
        window->resize(700, 900);
        window->show();
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/DisplaysPane.qml")));
        // Given at creation and not afterwards, so the bindings find a pane the first time they
        // are evaluated.
        page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(pane.get())) } })));
        // A fatal assertion cannot be used in a function that returns a value, so this notes the
        // failure and the null return lets the caller assert.
        EXPECT_NE(page, nullptr) << component.errorString().toStdString();
        if (!page)
            return nullptr;
        // Places the page in the window for drawing only; the unique_ptr still owns it.
        page->setParentItem(window->contentItem());
        page->setWidth(640);
        pane->appear();
        Testing::drainEvents();
        return page.get();
    }

    // Searched through the drawn items, as the window's anchor scroll does (a repeated card has no
    // object parent).
    QQuickItem* named(const QString& name) const { return find(page.get(), name); }
    // Depth first, starting with the item itself. A null item gives null, so a search below an
    // item that was not found fails quietly and the caller has to check.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    SavedToast toast { platform.virtualClock() };
    // Declared before the page, so the engine outlives what was created with it even if TearDown
    // does not run.
    QQmlEngine engine;
    std::unique_ptr<DisplaysPane> pane;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
};

TEST_F(DisplaysPaneViewTest, DrawsACardPerDisplayAndTheAnchorsTheWindowScrollsTo)
{
    ASSERT_NE(showPane(), nullptr);
    EXPECT_EQ(pane->cards()->count(), int(model.rows().size()));
    // Cards are found by the identifier of their display, so the count above and this loop
    // together show one card for each row.
    for (const DisplayRow& row : model.rows()) {
        QQuickItem* const card = named(QStringLiteral("display-") + row.id());
        ASSERT_NE(card, nullptr) << row.id().toStdString();
        EXPECT_TRUE(card->isVisible());
        // A card can exist and be visible yet have no size, which would leave the window nothing
        // to scroll to.
        EXPECT_GT(card->height(), 0);
    }
    ASSERT_NE(named(QStringLiteral("room-light")), nullptr);
    ASSERT_NE(named(QStringLiteral("after-sleep")), nullptr);
    ASSERT_NE(named(QStringLiteral("hdmi")), nullptr);
    EXPECT_EQ(named(QStringLiteral("hdmi"))->isVisible(), model.hasHDMIBridge());
    EXPECT_FALSE(named(QStringLiteral("not-connected"))->isVisible()) << "no display seen before";
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DisplaysPaneViewTest, TheHDMICardShowsOnlyWithTheBridge)
{
    // Set before the pane is shown, so this covers the first drawing and not a later change.
    model.setHasHDMIBridge(true);
    ASSERT_NE(showPane(), nullptr);
    EXPECT_TRUE(named(QStringLiteral("hdmi"))->isVisible());
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
}

// A display dimmed in software, its Brightness slider clicked and then dragged as a person does: each
// time it dims at once (gamma tables, journal, saved level), and the thumb and read-out follow.
TEST_F(DisplaysPaneViewTest, ADisplayDimmedInSoftwareDimsAtOnceAsItsSliderMoves)
{
    // The shared gamma state outlives the test, so it is pointed at this platform here and reset
    // at the end.
    GammaState::bindShared(platform.gammaTables());
    const QString journal = folder.filePath(QStringLiteral("gamma-journal.json"));
    GammaState::shared().configure(journal);
    const auto office = std::find_if(model.rows().begin(), model.rows().end(),
        [](const DisplayRow& row) { return row.name() == QStringLiteral("Office 24"); });
    ASSERT_NE(office, model.rows().end());
    // Copied out, because the model's rows may be rebuilt when a level changes and the iterator
    // must not be used after that.
    const QString key = office->id();
    const std::uint32_t number = office->cgID;
    model.setSoftwareDimming(true, key);

    ASSERT_NE(showPane(), nullptr);
    // Makes the window taller than the page, so the slider lies inside it and the mouse events
    // reach it.
    window->resize(700, int(page->height()) + 40);
    Testing::drainEvents();
    QQuickItem* const track = find(named(QStringLiteral("display-") + key), QStringLiteral("track"));
    ASSERT_NE(track, nullptr);
    QQuickItem* const thumb = find(track, QStringLiteral("thumb"));
    ASSERT_NE(thumb, nullptr);
    auto* const drag
        = qobject_cast<LevelSliderDrag*>(track->parentItem()->property("drag").value<QObject*>());
    ASSERT_NE(drag, nullptr);
    // There is no reading for this display, so the slider starts full.
    ASSERT_EQ(drag->readout(), QStringLiteral("100"));
    // The thumb's travel is the track without the inset at either end. At a travel of 200 pixels,
    // level 0.4 lies 80 pixels after the left inset.
    const double usable = track->width() - 2 * LevelSliderMath::inset;
    // Keeps the tolerance of one pixel used below under 0.02 of the range.
    ASSERT_GT(usable, 50);
    const auto at = [&](double level) {
        return track->mapToScene(QPointF(LevelSliderMath::inset + level * usable, track->height() / 2))
            .toPoint();
    };

    // Without a move the step is a click, and the release lands where the press did.
    struct Step
    {
        const char* what;
        double press;
        std::optional<double> move;
        const char* readout;
        double level;
    };
    const Step steps[] = {
        { "a click", 0.4, std::nullopt, "40", 0.4 },
        { "a drag", 0.8, 0.3, "30", 0.3 },
    };
    for (const Step& step : steps) {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, at(step.press));
        if (step.move) {
            // Five moves from 0.8 to 0.3 pass 0.7, 0.6, 0.5 and 0.4 on the way, so the slider sees
            // a path and not one jump.
            for (int k = 1; k <= 5; ++k)
                QTest::mouseMove(window.get(), at(step.press + (*step.move - step.press) * k / 5));
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at(step.move.value_or(step.press)));
        // The release returns before the level has been applied, so the checks wait until the
        // model has nothing left to send.
        ASSERT_TRUE(Testing::runUntil([&] { return model.drainingLevels().empty(); })) << step.what;
        Testing::drainEvents();
        EXPECT_EQ(drag->readout(), QString::fromUtf8(step.readout)) << step.what;
        // Measured from the start of the travel, so the inset is not added here.
        EXPECT_NEAR(thumb->x(), step.level * usable, 1.0) << step.what;
        // The pointer lands on a whole pixel: the level is within one of the one aimed at, and every
        // place that keeps it has the same.
        const auto row = std::find_if(
            model.rows().begin(), model.rows().end(), [&key](const DisplayRow& r) { return r.id() == key; });
        // Looked up again for each step, since the rows may have been replaced.
        ASSERT_NE(row, model.rows().end()) << step.what;
        const std::optional<double> shown = row->brightness;
        ASSERT_TRUE(shown) << step.what;
        EXPECT_NEAR(*shown, step.level, 1.0 / usable) << step.what;
        const std::optional<GammaRamp> ramp = platform.simulatedGammaTables().ramp(number);
        ASSERT_TRUE(ramp && !ramp->red.empty()) << step.what;
        // Dimming scales the curve, so its last entry equals the level itself.
        EXPECT_NEAR(ramp->red.back(), *shown, 1e-6) << step.what;
        // The journal is keyed by the display's number, while the settings below are keyed by its
        // identifier.
        EXPECT_NEAR(JournalFile::read(journal)[number], *shown, 1e-9) << step.what;
        const QJsonObject saved
            = QJsonDocument::fromJson(Testing::readFile(folder.filePath(QStringLiteral("settings.json"))))
                  .object();
        EXPECT_NEAR(saved.value(QStringLiteral("displays"))
                        .toObject()
                        .value(key)
                        .toObject()
                        .value(QStringLiteral("brightness"))
                        .toDouble(),
            *shown, 1e-9)
            << step.what;
    }
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
    // Both are shared by the whole process, and a later test would otherwise start with this
    // display dimmed or with a journal in a deleted folder.
    SoftwareDimmer::resetAll();
    GammaState::shared().configure({});
}

} // namespace
} // namespace Lumivane
