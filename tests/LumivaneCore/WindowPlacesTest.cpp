/*
 * Checks how window frames are remembered per display, fitted to a display that may have changed,
 * and stored as JSON. A remembered frame becomes a place whose y counts upwards from the bottom of
 * the visible area, and frame() turns it back into screen coordinates, adjusts the size and keeps
 * it within the visible area. The first tests cover the choice of display and the fitting, and
 * clamp() is then tested alone. The last two pin the file format and what decoding refuses.
 */
#include "LumivaneCore/WindowPlaces.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/JSONStore.h"
#include "Platform/Simulated/VirtualClock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Screen coordinates grow downwards: a visible area's top is its smallest y.
const QRectF displayA(0, 0, 1000, 1000);
// This area runs from y 25 to y 900, so a frame at y 125 that is 300 tall ends at 425, which is
// 475 above the bottom.
const QRectF displayB(1000, 25, 1600, 875);

// B is remembered after A and so becomes the last display for "settings". With both listed, B's
// frame comes back. With A alone, the last display is absent and A's place is used. C has no
// place, so the answer is empty, as it is for a window that was not remembered.
TEST(WindowPlaces, FrameComesFromTheLastDisplayOrTheFirstListedOneWithAPlace)
{
    WindowPlaces places;
    places.remember(QRectF(100, 200, 400, 300), WindowPlaces::Name::settings, "A", displayA);
    places.remember(QRectF(1100, 125, 400, 300), WindowPlaces::Name::settings, "B", displayB);

    const QSizeF size(400, 300);
    const QSizeF minimum(200, 100);
    EXPECT_EQ(places.frame("settings", { { "A", displayA }, { "B", displayB } }, size, true, minimum),
        QRectF(1100, 125, 400, 300));
    EXPECT_EQ(
        places.frame("settings", { { "A", displayA } }, size, true, minimum), QRectF(100, 200, 400, 300));
    EXPECT_EQ(places.frame("settings", { { "C", displayA } }, size, true, minimum), std::nullopt);
    EXPECT_EQ(places.frame("welcome", { { "A", displayA } }, size, true, minimum), std::nullopt);

    // The last display is listed but has no place: the other displays are not tried.
    WindowPlaces lastWithoutPlace;
    lastWithoutPlace.byWindow["report"] = { { { "A", WindowPlace { 10, 10, 300, 200 } } }, QString("B") };
    EXPECT_EQ(
        lastWithoutPlace.frame("report", { { "A", displayA }, { "B", displayB } }, size, false, minimum),
        std::nullopt);
    // B is no longer listed here, so the search through the listed displays applies again and
    // finds A's place.
    EXPECT_TRUE(lastWithoutPlace.frame("report", { { "A", displayA } }, size, false, minimum).has_value());

    // Forgetting an unknown name must do no harm. The empty map also shows that asking for the
    // frame of "welcome" did not add an entry for it.
    places.forget("settings");
    places.forget("never-seen");
    EXPECT_TRUE(places.byWindow.isEmpty());
}

// The top edge is what stays put when the height changes. In the third case the saved top is 200 +
// 80 = 280 above the bottom, so the frame, grown to 100 tall, starts at 1000 - 280 = 720. In the
// last case the width is cut from 300 to 250, then raised to the minimum of 280 and centred at
// (250 - 280) / 2 = -15. Its top would be at 700, but the margin of 8 at the bottom moves it to
// 1000 - 8 - 300 = 692.
TEST(WindowPlaces, SizeAndTopEdgeWhenTheDisplayOrTheWindowChanged)
{
    const struct
    {
        const char* label;
        WindowPlace place;
        QRectF visible;
        QSizeF size;
        bool resizable;
        QSizeF minimum;
        QRectF expected;
    } cases[] = {
        // Saved 700 tall, the visible area is now 600 tall: 600 tall, top 8 below the visible top.
        { "resizable, shorter area", { 100, 100, 500, 700 }, QRectF(0, 50, 1000, 600), { 500, 700 }, true,
            { 200, 100 }, QRectF(100, 58, 500, 600) },
        // Saved 200 up from the bottom and 400 tall, so its top was 600 up; now 300 tall, its top stays.
        { "fixed size, shorter window", { 100, 200, 400, 400 }, displayA, { 400, 300 }, false, { 100, 100 },
            QRectF(100, 400, 400, 300) },
        { "resizable grows to its minimum", { 100, 200, 150, 80 }, displayA, { 0, 0 }, true, { 200, 100 },
            QRectF(100, 720, 200, 100) },
        { "the minimum may exceed the area", { 0, 0, 300, 300 }, QRectF(0, 0, 250, 1000), { 300, 300 }, true,
            { 280, 100 }, QRectF(-15, 692, 280, 300) },
    };
    for (const auto& c : cases) {
        WindowPlaces places;
        places.byWindow["update"] = { { { "A", c.place } }, QString("A") };
        EXPECT_EQ(places.frame("update", { { "A", c.visible } }, c.size, c.resizable, c.minimum), c.expected)
            << c.label;
    }
}

// The margin is 8 on each side. A frame past the right and bottom lands at x 900 - 8 - 200 = 692
// and y 650 - 8 - 100 = 542. One that is too wide is centred: 900 into 800 starts at 100 - 50 =
// 50. One that is too tall keeps the top margin, 50 + 8 = 58, and runs over the bottom. An area
// without width or height leaves the frame as it was.
TEST(WindowPlaces, ClampKeepsTheMarginCentresWideFramesAndTopAlignsTallOnes)
{
    const QRectF visible(100, 50, 800, 600); // x 100..900, y 50..650
    const struct
    {
        const char* label;
        QRectF frame;
        QRectF visible;
        QRectF expected;
    } cases[] = {
        { "inside with room to spare", QRectF(108, 58, 200, 100), visible, QRectF(108, 58, 200, 100) },
        { "3 points from the left", QRectF(103, 200, 200, 100), visible, QRectF(108, 200, 200, 100) },
        { "past the right and the bottom", QRectF(850, 600, 200, 100), visible, QRectF(692, 542, 200, 100) },
        { "above the top", QRectF(300, -40, 200, 100), visible, QRectF(300, 58, 200, 100) },
        { "too wide is centred", QRectF(0, 200, 900, 100), visible, QRectF(50, 200, 900, 100) },
        { "500 wide into 400", QRectF(0, 100, 500, 100), QRectF(100, 0, 400, 1000),
            QRectF(50, 100, 500, 100) },
        { "too tall hangs from the top", QRectF(300, 300, 200, 700), visible, QRectF(300, 58, 200, 700) },
        { "500 tall into 400", QRectF(10, 0, 200, 500), QRectF(0, 100, 1000, 400),
            QRectF(10, 108, 200, 500) },
        { "no width leaves it", QRectF(-50, -50, 200, 100), QRectF(0, 0, 0, 600),
            QRectF(-50, -50, 200, 100) },
        { "no height leaves it", QRectF(-50, -50, 200, 100), QRectF(0, 0, 600, -1),
            QRectF(-50, -50, 200, 100) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlaces::clamp(c.frame, c.visible), c.expected) << c.label;
}

TEST(WindowPlaces, FileRoundTripsAndOmitsAMissingLastDisplay)
{
    QTemporaryDir folder;
    VirtualClock clock;
    FlightRecorder recorder(clock, folder.path());
    const JSONStore<WindowPlaces> store(
        folder.filePath("window-places.json"), [] { return WindowPlaces {}; }, recorder, clock);

    WindowPlaces places;
    places.remember(QRectF(100.5, 200, 400, 300), "settings", "DELL-1", displayA);
    // Set directly, so that this window has a place but no last display, to compare with
    // "settings" in the file.
    places.byWindow["welcome"] = { { { "LG-2", WindowPlace { 1, 2, 3, 4 } } }, std::nullopt };
    store.save(places);
    EXPECT_EQ(store.load(), places);

    // The file is parsed apart from the store, because a key renamed in both reading and writing
    // would still pass the round trip above.
    QFile file(folder.filePath("window-places.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject windows = QJsonDocument::fromJson(file.readAll()).object().value("byWindow").toObject();
    EXPECT_EQ(windows.value("settings").toObject().value("lastDisplay"), "DELL-1");
    EXPECT_FALSE(windows.value("welcome").toObject().contains("lastDisplay"));
    const QJsonObject place
        = windows.value("settings").toObject().value("byDisplay").toObject().value("DELL-1").toObject();
    // The saved y is the distance from the bottom of the area to the bottom of the frame: 1000 -
    // (200 + 300) = 500. The fraction in x is kept.
    EXPECT_EQ(place, (QJsonObject { { "x", 100.5 }, { "y", 500 }, { "width", 400 }, { "height", 300 } }));
}

TEST(WindowPlaces, DecodingTakesNullAndMissingLastDisplayAndRejectsTheRest)
{
    const struct
    {
        const char* label;
        QByteArray json;
        bool readable;
    } cases[] = {
        { "empty", R"({"byWindow": {}})", true },
        { "null last display", R"({"byWindow": {"w": {"byDisplay": {}, "lastDisplay": null}}})", true },
        { "integers",
            R"({"byWindow": {"w": {"byDisplay": {"d": {"x": 1, "y": 2, "width": 3, "height": 4}}}}})", true },
        { "no byWindow", R"({})", false },
        { "no byDisplay", R"({"byWindow": {"w": {"lastDisplay": "d"}}})", false },
        { "last display a number", R"({"byWindow": {"w": {"byDisplay": {}, "lastDisplay": 3}}})", false },
        { "place without height",
            R"({"byWindow": {"w": {"byDisplay": {"d": {"x": 1, "y": 2, "width": 3}}}}})", false },
        { "place as text", R"({"byWindow": {"w": {"byDisplay": {"d": "here"}}}})", false },
        { "root an array", R"([])", false },
    };
    for (const auto& c : cases) {
        const QJsonDocument document = QJsonDocument::fromJson(c.json);
        // An array root must be passed on as an array. Calling object() on such a document returns
        // an empty object, which would be refused for its missing "byWindow" and leave the array
        // case untested.
        const QJsonValue root
            = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const auto decoded = WindowPlaces::fromJson(root);
        EXPECT_EQ(decoded.has_value(), c.readable) << c.label;
        // The "empty" case decodes without a window "w", so there is no last display to look at.
        // In the other readable cases a null and a missing value both decode to no last display.
        if (decoded && decoded->byWindow.contains("w")) {
            EXPECT_EQ(decoded->byWindow["w"].lastDisplay, std::nullopt) << c.label;
        }
    }
}

} // namespace
