#include "Lumivane/QuickControlAt.h"

#include "common/QtWarnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace Lumivane {
namespace {

// A window's top strip as the application's windows have it: a bar of colour with a button, a field and
// a link on it, and a scrolling page that reaches under it.
constexpr auto stripWindow = R"(
import QtQuick
import QtQuick.Templates as T

Window {
    width: 400
    height: 300
    Flickable {
        anchors.fill: parent
        contentHeight: 600
        Rectangle { width: 400; height: 40; color: "grey" }
        T.Button { x: 100; y: 4; width: 60; height: 20 }
        TextInput { x: 180; y: 4; width: 60; height: 20; text: "name" }
        Text {
            x: 260; y: 4; text: "link"
            MouseArea { anchors.fill: parent }
        }
        Item { x: 320; y: 4; width: 30; height: 20; activeFocusOnTab: true }
        T.Button { x: 360; y: 4; width: 30; height: 20; enabled: false }
    }
}
)";

TEST(QuickControlAtTest, FindsTheControlUnderThePointAndNothingOverEmptyParts)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(stripWindow, QUrl());
    const std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    struct Case
    {
        QPointF at;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { { 20, 10 }, std::nullopt },
        { { 110, 10 }, QStringLiteral("QQuickButton") },
        { { 190, 10 }, QStringLiteral("QQuickTextInput") },
        { { 262, 10 }, QStringLiteral("QQuickMouseArea") },
        { { 330, 10 }, QStringLiteral("QQuickItem") },
        // A button that is switched off takes no click.
        { { 370, 10 }, std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<QString> found = QuickControlAt::find(window, c.at);
        EXPECT_EQ(found.has_value(), c.expected.has_value()) << c.at.x();
        if (found && c.expected) {
            EXPECT_TRUE(found->startsWith(*c.expected)) << c.at.x() << " " << found->toStdString();
        }
    }
    QWindow plain;
    EXPECT_EQ(QuickControlAt::find(&plain, { 20, 10 }), std::nullopt);
}

} // namespace
} // namespace Lumivane
