/*
 * Checks that the registered icons can be drawn, then loads small controls from QML to test their
 * focus order, colours, widths and the link between a toast and a header. Most tests read a
 * property straight after changing another, which also shows that the change needs no event loop;
 * the toast's hiding does need one. The style of the menu keys is shared by the whole process, so
 * the test that changes it must put it back.
 */
#include "Deck/DeckIcon.h"
#include "Deck/IconRegistry.h"
#include "Deck/MenuKeysStyle.h"
#include "Deck/SavedToast.h"
#include "QmlLoadTest.h"
#include "VirtualClock.h"

#include <QQmlProperty>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

TEST(IconRegistryTest, EverySymbolHasAnImage)
{
    const QStringList symbols = IconRegistry::symbols();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(symbols.isEmpty());
    for (const QString& symbol : symbols) {
        SCOPED_TRACE(symbol.toStdString());
        // The renderer is valid only if the image was found and parsed as SVG. The trace above
        // names the symbol in a failure.
        QSvgRenderer renderer(IconRegistry::path(symbol));
        EXPECT_TRUE(renderer.isValid());
    }
    // The symbols the design system itself draws.
    EXPECT_TRUE(symbols.contains("chevron.down"));
    EXPECT_TRUE(symbols.contains("checkmark"));
    // An unknown symbol gives an empty path, not the path of a file that does not exist.
    EXPECT_TRUE(IconRegistry::path("no.such.symbol").isEmpty());
}

TEST(ControlsTest, TabVisitsEveryControl)
{
    QmlHarness harness;
    QQuickItem* page = harness.loadText(R"(
        import QtQuick
        import Deck
        Column {
            VanesField { objectName: "field" }
            VanesButton { objectName: "button"; text: "Apply" }
            IconButton { objectName: "icon"; symbol: "plus" }
            VanesCheckbox { objectName: "checkbox"; text: "Box" }
            VanesRadioRow { objectName: "radio"; title: "Row" }
            VanesRangeSlider { objectName: "slider" }
            VanesSegmented { options: [{ title: "A", value: 1 }, { title: "B", value: 2 }] }
        }
    )");
    ASSERT_NE(page, nullptr);
    QStringList visited;
    QQuickItem* item = page->findChild<QQuickItem*>("field");
    ASSERT_NE(item, nullptr);
    item->forceActiveFocus(Qt::TabFocusReason);
    // Six controls take one stop each and the segmented one takes two, one for each segment, which
    // makes 8. The focus chain is a ring, so the walk needs a fixed count to end. The segments
    // have no objectName and are listed as "segment".
    for (int i = 0; i < 8 && item; ++i) {
        visited.append(item->objectName().isEmpty() ? QStringLiteral("segment") : item->objectName());
        item = item->nextItemInFocusChain(true);
    }
    EXPECT_EQ(visited,
        (QStringList { "field", "button", "icon", "checkbox", "radio", "slider", "segment", "segment" }));
}

TEST(ControlsTest, DisabledPrimaryButtonLosesItsPlate)
{
    QmlHarness harness;
    QQuickItem* button = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesButton { kind: "primary"; text: "Apply" }
    )");
    ASSERT_NE(button, nullptr);
    // The plate is one item throughout, and the checks below watch its colour change.
    auto* plate = QQmlProperty::read(button, "background").value<QQuickItem*>();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->property("color").value<QColor>(), QColor(0x0A, 0x0C, 0x0B));
    button->setEnabled(false);
    // Only the alpha is compared, because a fully transparent colour looks the same whatever its
    // red, green and blue are.
    EXPECT_EQ(plate->property("color").value<QColor>().alpha(), 0);
    button->setEnabled(true);
    EXPECT_EQ(plate->property("color").value<QColor>(), QColor(0x0A, 0x0C, 0x0B));
}

TEST(ControlsTest, FieldWithAWidthKeepsIt)
{
    QmlHarness harness;
    QQuickItem* field = harness.loadText(R"(
        import QtQuick
        import Deck
        VanesField { width: 140; text: "a text much longer than a hundred and forty pixels of field" }
    )");
    ASSERT_NE(field, nullptr);
    // The text alone would ask for more room; a width that is set wins over it.
    EXPECT_EQ(field->width(), 140);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

} // namespace

namespace {

TEST(ControlsTest, SpacedKeysAreTextWithoutCaps)
{
    // Must be set before the keys are loaded. Caps is restored before the first assertion, so a
    // failure cannot leave Spaced behind for other tests. The item is measured after that and
    // still has to be laid out as spaced.
    Lumivane::MenuKeysStyle::set(Lumivane::MenuKeysStyle::Spaced);
    QmlHarness harness;
    QQuickItem* keys = harness.loadText("import QtQuick\nimport Deck\nMenuKeys { keys: [\"A\", \"B\"] }\n");
    Lumivane::MenuKeysStyle::set(Lumivane::MenuKeysStyle::Caps);
    ASSERT_NE(keys, nullptr);
    // Two small letters 3 apart, far narrower than two 26 wide caps.
    EXPECT_GT(keys->implicitWidth(), 3);
    EXPECT_LT(keys->implicitWidth(), 26);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

TEST(ControlsTest, WindowToastDrivesTheHeaderStamp)
{
    QmlHarness harness;
    // An id cannot be reached from C++, so the aliases expose both objects as properties of the
    // root. The header's saved property is bound to the toast's visibility.
    QQuickItem* page = harness.loadText(R"(
        import QtQuick
        import Deck
        Item {
            property alias toast: toast
            property alias header: header
            SavedToast { id: toast }
            PaneHeader { id: header; width: 300; title: "General"; saved: toast.visible }
        }
    )");
    ASSERT_NE(page, nullptr);
    auto* toast = page->property("toast").value<QObject*>();
    auto* header = page->property("header").value<QObject*>();
    ASSERT_TRUE(toast && header);
    Lumivane::VirtualClock clock;
    // The clock has to be in place before show, so that the hide is timed by it and the test does
    // not wait in real time.
    qobject_cast<Lumivane::SavedToast*>(toast)->setClock(clock);
    EXPECT_FALSE(header->property("saved").toBool());
    QMetaObject::invokeMethod(toast, "show");
    EXPECT_TRUE(header->property("saved").toBool());
    // The clock jumps to the hide as soon as events run.
    harness.settle();
    EXPECT_FALSE(header->property("saved").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join(u'\n').toStdString();
}

} // namespace
