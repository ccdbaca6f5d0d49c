#include "AppModel/AppModel.h"
#include "Deck/Appearance.h"
#include "Deck/SavedToast.h"
#include "Lumivane/AppTestSupport.h"
#include "Platform/Simulated/SimulatedScene.h"
#include "Settings/DisplaysPane.h"
#include "Settings/SettingsModelFixture.h"
#include "common/QtWarnings.h"

#include <QCoroTask>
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

QStringList& qmlWarnings = Testing::QtWarnings::list();
std::optional<Testing::QtWarnings> warningsRecorder;

class DisplaysPaneViewTest : public Testing::SettingsModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(SimulatedScene::apply(SimulatedScene::defaultScene(), platform), std::nullopt);
        qmlWarnings.clear();
        warningsRecorder.emplace();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QCoro::waitFor(model.refresh(true, true));
    }

    void TearDown() override
    {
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
        pane = std::make_unique<DisplaysPane>(model, toast);
        window = std::make_unique<QQuickWindow>();
        window->resize(700, 900);
        window->show();
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumivane/Settings/DisplaysPane.qml")));
        page.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            { { QStringLiteral("pane"), QVariant::fromValue(static_cast<QObject*>(pane.get())) } })));
        EXPECT_NE(page, nullptr) << component.errorString().toStdString();
        if (!page)
            return nullptr;
        page->setParentItem(window->contentItem());
        page->setWidth(640);
        pane->appear();
        Testing::drainEvents();
        return page.get();
    }

    // Searched through the drawn items, as the window's anchor scroll does (a repeated card has no
    // object parent).
    QQuickItem* named(const QString& name) const { return find(page.get(), name); }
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
    QQmlEngine engine;
    std::unique_ptr<DisplaysPane> pane;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
};

TEST_F(DisplaysPaneViewTest, DrawsACardPerDisplayAndTheAnchorsTheWindowScrollsTo)
{
    ASSERT_NE(showPane(), nullptr);
    EXPECT_EQ(pane->cards()->count(), int(model.rows().size()));
    for (const DisplayRow& row : model.rows()) {
        QQuickItem* const card = named(QStringLiteral("display-") + row.id());
        ASSERT_NE(card, nullptr) << row.id().toStdString();
        EXPECT_TRUE(card->isVisible());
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
    model.setHasHDMIBridge(true);
    ASSERT_NE(showPane(), nullptr);
    EXPECT_TRUE(named(QStringLiteral("hdmi"))->isVisible());
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace Lumivane
