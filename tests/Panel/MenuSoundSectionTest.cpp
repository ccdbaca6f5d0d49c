/*
 * Checks what the menu's sound section and the sound pane's notes say for given device lists, all
 * through static calls on made-up data. One helper builds numbered devices, for outputs and inputs
 * alike, and another reduces a result to its ids for comparing. Which outputs are shown, how many
 * are left over and the link's text are checked together for each list.
 */
#include "Panel/MenuSoundSection.h"

#include "Panel/SoundPaneNotes.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Outputs numbered from 1, the one at `active` (1-based, 0 for none) in use.
QList<AudioDevice> outputs(int count, int active)
{
    QList<AudioDevice> devices;
    for (int n = 1; n <= count; ++n) {
        AudioDevice device;
        // Ids start at 101, so an expected id is the position plus 100: 107 is the seventh device.
        device.id = quint32(100 + n);
        device.name = QStringLiteral("Output %1").arg(n);
        device.volume = 0.5;
        device.isActive = n == active;
        devices.append(device);
    }
    return devices;
}

QList<quint32> ids(const QList<AudioDevice>& devices)
{
    QList<quint32> found;
    for (const AudioDevice& device : devices)
        found.append(device.id);
    return found;
}

} // namespace

TEST(MenuSoundSection, OutputsShownAndTheLinkToTheRest)
{
    // The active output is shown besides the first three inactive ones, in list order. For seven
    // with the last active, 101, 102 and 103 join 107, and 104 to 106 make the 3 of the link.
    const struct
    {
        const char* name;
        QList<AudioDevice> outputs;
        QList<quint32> shown;
        QString link;
    } cases[] = {
        { "five with the fourth active", outputs(5, 4), { 101, 102, 103, 104 }, "1 more in Sound Settings…" },
        { "five with the first active", outputs(5, 1), { 101, 102, 103, 104 }, "1 more in Sound Settings…" },
        { "four, none active", outputs(4, 0), { 101, 102, 103 }, "1 more in Sound Settings…" },
        { "exactly three inactive", outputs(4, 2), { 101, 102, 103, 104 }, "" },
        { "seven with the last active", outputs(7, 7), { 101, 102, 103, 107 }, "3 more in Sound Settings…" },
        { "one", outputs(1, 1), { 101 }, "" },
        { "none", {}, {}, "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(MenuSoundSection::shownOutputs(c.outputs)), c.shown) << c.name;
        EXPECT_EQ(MenuSoundSection::moreLink(c.outputs), c.link) << c.name;
        // The count and the text have to agree: a link appears exactly when something is left out.
        EXPECT_EQ(MenuSoundSection::moreCount(c.outputs) > 0, !c.link.isEmpty()) << c.name;
    }
}

TEST(MenuSoundSection, InputHeader)
{
    QList<AudioDevice> inputs = outputs(3, 0);
    EXPECT_EQ(MenuSoundSection::activeInputName(inputs), "");
    inputs[1].isActive = true;
    EXPECT_EQ(MenuSoundSection::activeInputName(inputs), "Output 2");
    EXPECT_EQ(MenuSoundSection::activeInputName({}), "");
    EXPECT_EQ(MenuSoundSection::inputChevron(false), "chevron.right");
    EXPECT_EQ(MenuSoundSection::inputChevron(true), "chevron.down");
    EXPECT_EQ(MenuSoundSection::inputAccessibilityValue(false), "collapsed");
    EXPECT_EQ(MenuSoundSection::inputAccessibilityValue(true), "expanded");
}

TEST(SoundPaneNotes, EmptyListsSaySo)
{
    EXPECT_EQ(SoundPaneNotes::outputNote({}), "No sound output.");
    EXPECT_EQ(SoundPaneNotes::outputNote(outputs(1, 1)), "");
    EXPECT_EQ(SoundPaneNotes::inputNote({}), "No microphone.");
    EXPECT_EQ(SoundPaneNotes::inputNote(outputs(2, 0)), "");
    // Index 0 is the first device, which has nothing above it to be ruled off from.
    EXPECT_FALSE(SoundPaneNotes::ruleBeforeDevice(0));
    EXPECT_TRUE(SoundPaneNotes::ruleBeforeDevice(1));
}
