/*
 * Checks which display cards the preset editor offers and how choices made on them change the
 * draft. buildScene sets up displays in different states together with a stored preset, and open
 * starts an editor on it. The tests read cards and candidates as the property maps handed to the
 * view, and look in the draft for what would be saved. They ask for the cards again after a
 * change, because a list taken earlier does not follow the editor.
 */
#include "PresetEditorScene.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace Testing;

using Cards = PresetEditorScene;

// Keeps the order of the rows, so a comparison covers both which levels a card has and how they
// are arranged. A card without levels gives an empty list.
QStringList levelsOf(const QVariantMap& card)
{
    QStringList levels;
    for (const QVariant& row : card.value(QStringLiteral("levels")).toList())
        levels.append(row.toMap().value(QStringLiteral("level")).toString());
    return levels;
}

TEST_F(Cards, EachDisplayGetsItsCardInOrderWithItsNoteAndRows)
{
    buildScene();
    PresetEditor& e = open(eveningID);
    ASSERT_FALSE(e.isNew());

    // The display that answers nothing and is named by nothing gets no card.
    EXPECT_EQ(e.displayKeys(), (QStringList { keyOf(answering), keyOf(dimmed), keyOf(silent), awayKey() }));
    const QVariantList cards = e.cards();
    // Fatal, because the loop below indexes the cards by the expected rows.
    ASSERT_EQ(cards.size(), 4);

    struct Expected
    {
        QString title;
        QString note;
        QStringList levels;
        bool mute;
    };
    const QString notConnected = QStringLiteral(
        "Not connected now. The preset sets it whenever it is plugged in, and skips it when it isn't.");
    // The rows follow the order of the keys above: a display that answers, one dimmed in software,
    // one that is silent and one that is not connected. The last sets no level, so its mute is the
    // one thing its card shows.
    const std::vector<Expected> expected {
        { QStringLiteral("Studio Left"), QString(),
            { QStringLiteral("brightness"), QStringLiteral("contrast"), QStringLiteral("volume") }, false },
        { QStringLiteral("Dimmed One"), QStringLiteral("Dimmed in software, so only brightness."),
            { QStringLiteral("brightness") }, false },
        { QStringLiteral("Sleepy"),
            QStringLiteral("Not answering its controls right now, so this sets nothing until it does."),
            { QStringLiteral("brightness"), QStringLiteral("volume") }, false },
        { QStringLiteral("Away Screen"), notConnected, {}, true },
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QVariantMap card = cards[int(i)].toMap();
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(card.value(QStringLiteral("title")).toString(), expected[i].title);
        EXPECT_EQ(card.value(QStringLiteral("note")).toString(), expected[i].note);
        EXPECT_EQ(levelsOf(card), expected[i].levels);
        EXPECT_EQ(card.value(QStringLiteral("showMute")).toBool(), expected[i].mute);
    }

    // The remembered display is offered; once added it comes last, and nothing is left to add.
    ASSERT_EQ(e.candidates().size(), 1);
    EXPECT_EQ(
        e.candidates()[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Projector"));
    // Adding moves the display from the candidates to the cards. It is not connected, so it
    // carries the same note as the away screen.
    e.addDisplay(rememberedKey());
    EXPECT_TRUE(e.candidates().isEmpty());
    const QVariantMap added = e.cards().last().toMap();
    EXPECT_EQ(added.value(QStringLiteral("key")).toString(), rememberedKey());
    EXPECT_EQ(levelsOf(added), (QStringList { QStringLiteral("brightness"), QStringLiteral("contrast") }));
    EXPECT_EQ(added.value(QStringLiteral("note")).toString(), notConnected);

    // Unticking the mute takes the row away; the entry stays in the draft until Save drops it.
    e.setMute(awayKey(), false);
    // Index 3 is still the away display, since the added one went in behind it.
    EXPECT_FALSE(e.cards()[3].toMap().value(QStringLiteral("showMute")).toBool());
    // The mute was all this entry held. It is now empty but present, and at() would throw if it
    // had been removed.
    EXPECT_TRUE(e.draft().values.at(awayKey()).isEmpty());
}

TEST_F(Cards, InputsAreChosenOrLeftAlone)
{
    buildScene();
    PresetEditor& e = open(eveningID);
    const QString key = keyOf(answering);
    EXPECT_TRUE(e.cards()[0].toMap().value(QStringLiteral("showInputPicker")).toBool());

    // The draft takes an input even for a display that cannot switch; removing it afterwards
    // empties the value again.
    e.chooseInput(keyOf(dimmed), 0x11);
    EXPECT_EQ(e.draft().values.at(keyOf(dimmed)).inputSource, 0x11);
    // Not switchable: a box that can only take the input away.
    EXPECT_TRUE(e.cards()[1].toMap().value(QStringLiteral("showInputBox")).toBool());
    e.removeInput(keyOf(dimmed));
    EXPECT_FALSE(e.draft().values.at(keyOf(dimmed)).inputSource);

    e.chooseInput(key, 0x0F);
    EXPECT_EQ(e.draft().values.at(key).inputSource, 0x0F);
    // Choosing 65535 is how the input is left alone: it clears the 0x0F chosen before and is not
    // stored as a number.
    e.chooseInput(key, 65535);
    EXPECT_FALSE(e.draft().values.at(key).inputSource);
}

TEST_F(Cards, ARowStartsFromTheSnapshotElseTheMiddle)
{
    buildScene();
    PresetEditor& e = open(eveningID);
    // The level was 0.75 when the editor opened, and ticking starts from there. The remembered
    // display has no such snapshot, so its row starts at 0.5, the middle of the range from 0 to 1.
    e.tick(keyOf(answering), QStringLiteral("contrast"), true);
    EXPECT_EQ(e.draft().values.at(keyOf(answering)).contrast, 0.75);
    e.addDisplay(rememberedKey());
    e.tick(rememberedKey(), QStringLiteral("brightness"), true);
    EXPECT_EQ(e.draft().values.at(rememberedKey()).brightness, 0.5);
    // Ticking on a connected display also marks the level as touched, which is what a cancel goes
    // by when it puts levels back.
    EXPECT_TRUE(e.touched().contains(levelKey(keyOf(answering), PresetLevel::contrast)));
    EXPECT_FALSE(e.touched().contains(levelKey(rememberedKey(), PresetLevel::brightness)))
        << "a display that is not connected changes only the draft";
}

} // namespace
} // namespace Lumivane
