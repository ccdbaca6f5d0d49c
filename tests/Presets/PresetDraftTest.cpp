/*
 * Checks what happens to a preset between being drafted and being stored. PresetDraft::problem
 * gives the first reason a draft cannot be saved, cleaned turns it into the form to store, and
 * newPreset fills a draft from the levels the displays have now. The first two are tested on
 * presets built by hand. The last runs on the application model with simulated displays, which the
 * tests refresh before asking for a draft.
 */
#include "Presets/PresetDraft.h"

#include "AppModel/AppModelFixture.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace Testing;

// The default id makes the result a different preset from any other; passing a stored one's id
// makes it count as that same preset.
Preset named(const QString& name, QUuid id = QUuid::createUuid())
{
    Preset preset;
    preset.id = id;
    preset.name = name;
    preset.symbol = QStringLiteral("sun.max");
    return preset;
}

// One draft and the message it should get, where an empty problem means that it can be saved. With
// itself set, the draft carries the id of the stored Reading preset and so does not clash with its
// name.
struct ProblemCase
{
    const char* what;
    QString name;
    bool setsSomething;
    bool itself;
    QString problem;
};

TEST(PresetDraftProblem, TheProblemsComeOneAtATimeInOrder)
{
    const QUuid readingID = QUuid::createUuid();
    // The space after Day matters: only the draft's name is trimmed, so a draft called Day is no
    // duplicate of it.
    const std::vector<Preset> stored { named(QStringLiteral("Reading"), readingID),
        named(QStringLiteral("Day ")) };
    const QString noName = QStringLiteral("Give it a name to save it.");
    const QString nothing = QStringLiteral("Tick at least one level for it to set.");
    // A missing name comes before a taken one, and that before nothing ticked; the first and
    // fourth rows have two problems and report the earlier. "  reading " is trimmed to "reading",
    // matches Reading whatever the case, and is quoted in the message as the draft spells it.
    const std::vector<ProblemCase> cases {
        { "empty name, nothing ticked", QString(), false, false, noName },
        { "spaces and line breaks", QStringLiteral(" \n\t "), true, false, noName },
        { "padded duplicate", QStringLiteral("  reading "), true, false,
            QStringLiteral("Another preset is already called reading.") },
        { "duplicate ticking nothing", QStringLiteral("READING"), false, false,
            QStringLiteral("Another preset is already called READING.") },
        { "renaming itself", QStringLiteral("Reading"), true, true, QString() },
        { "stored names untrimmed", QStringLiteral("Day"), true, false, QString() },
        { "named, ticking nothing", QStringLiteral("Movie"), false, false, nothing },
        { "named, setting something", QStringLiteral("Movie"), true, false, QString() },
    };
    for (const ProblemCase& c : cases) {
        Preset draft = named(c.name, c.itself ? readingID : QUuid::createUuid());
        // The entry is there even when nothing is ticked, so the check has to look inside entries
        // and not just count them.
        draft.values[QStringLiteral("K")] = PresetValues {};
        if (c.setsSomething)
            draft.values[QStringLiteral("K")].brightness = 0.4;
        const std::optional<QString> problem = PresetDraft::problem(stored, draft);
        EXPECT_EQ(problem.value_or(QString()), c.problem) << c.what;
    }

    // The output's volume alone is something to set.
    Preset volumeOnly = named(QStringLiteral("Quiet"));
    volumeOnly.systemVolume = 0.2;
    EXPECT_FALSE(PresetDraft::problem(stored, volumeOnly));
}

TEST(PresetDraftSave, SavingTrimsTheNameAndDropsEntriesThatSetNothing)
{
    Preset draft = named(QStringLiteral("  Movie \n"));
    draft.symbol = QStringLiteral("film");
    draft.systemVolume = 0.3;
    draft.createdAt = QDateTime::fromSecsSinceEpoch(1000);
    // A sets a brightness, B nothing, C only a false and D only a number. False is a value and not
    // an absence, so B alone is dropped and three entries stay.
    draft.values[QStringLiteral("A")] = PresetValues { 0.2, {}, {}, {}, {} };
    draft.values[QStringLiteral("B")] = PresetValues {};
    draft.values[QStringLiteral("C")] = PresetValues { {}, {}, {}, false, {} };
    draft.values[QStringLiteral("D")] = PresetValues { {}, {}, {}, {}, 0x11 };

    const Preset saved = PresetDraft::cleaned(draft);
    EXPECT_EQ(saved.name, QStringLiteral("Movie"));
    EXPECT_EQ(saved.values.size(), 3u);
    EXPECT_FALSE(saved.values.contains(QStringLiteral("B")));
    EXPECT_EQ(saved.id, draft.id);
    EXPECT_EQ(saved.symbol, draft.symbol);
    EXPECT_EQ(saved.systemVolume, draft.systemVolume);
    EXPECT_EQ(saved.createdAt, draft.createdAt);
}

// Distinct model numbers, from which keyOf makes the key that a display's levels are stored under.
constexpr std::uint16_t modelA = 0xA001;
constexpr std::uint16_t modelB = 0xB002;

class NewPresetTest : public AppModelTest
{
protected:
    // A display without a bus: neither driven nor, until allowed, dimmed.
    QString addUnlinked(std::uint32_t number, std::uint16_t model, const QString& name)
    {
        // The display is entered here and in the gamma tables under the same number. Having no
        // bus, it can be dimmed only in software.
        platform.simulatedDisplayList().addDisplay(
            { number, 0, false, QStringLiteral("/sys/class/drm/card0-DP-%1").arg(number),
                SimulatedEDID::make(0x10AC, model, 0x1000 + model, name), std::nullopt });
        platform.simulatedGammaTables().addDisplay(number, {});
        return keyOf(model);
    }
    Preset draft() { return PresetDraft::newPreset(model(), platform.clock().wallTime()); }
};

TEST_F(NewPresetTest, WithNoDisplayItSetsNothing)
{
    refresh();
    const Preset preset = draft();
    EXPECT_TRUE(preset.values.empty());
    EXPECT_TRUE(preset.name.isEmpty());
    EXPECT_FALSE(preset.systemVolume);
    EXPECT_FALSE(preset.starter);
    // Even a draft without levels has an id of its own, so it can be told from the stored presets.
    EXPECT_FALSE(preset.id.isNull());
}

TEST_F(NewPresetTest, ItStartsFromTheLevelsNowWithoutSpeakerVolumes)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    const QString dimmed = addUnlinked(5, modelB, QStringLiteral("Dimmed"));
    const QString untouchable = addUnlinked(6, 0xC003, QStringLiteral("Away"));
    refresh();
    // Dimming is allowed for one of the two displays without a bus. The other can be set by
    // nothing and must get no entry in the draft.
    model().setSoftwareDimming(true, dimmed);
    refresh();

    const Preset preset = draft();
    // Fatal, since the lookups with at() below throw when a key is missing.
    ASSERT_EQ(preset.values.size(), 2u);
    const PresetValues& a = preset.values.at(keyOf(modelA));
    // The simulated monitor starts at brightness 0.5 and contrast 0.75, and the draft takes both
    // over as they are.
    EXPECT_EQ(a.brightness, 0.5);
    EXPECT_EQ(a.contrast, 0.75);
    EXPECT_FALSE(a.volume) << "speaker volumes are left out";
    EXPECT_FALSE(a.muted);
    EXPECT_FALSE(a.inputSource);
    const PresetValues& d = preset.values.at(dimmed);
    EXPECT_TRUE(d.brightness);
    EXPECT_FALSE(d.contrast);
    EXPECT_FALSE(d.volume);
    EXPECT_FALSE(preset.values.contains(untouchable));
}

TEST_F(NewPresetTest, ItTakesTheFirstFreeSymbolElseTheLast)
{
    refresh();
    std::vector<Preset> presets;
    for (const QString& symbol : { QStringLiteral("sun.max"), QStringLiteral("moon") }) {
        Preset p = named(symbol);
        p.symbol = symbol;
        presets.push_back(p);
    }
    model().setPresets(presets);
    // With sun.max and moon taken, sun.haze is the first of Preset::symbols() that no stored
    // preset uses.
    EXPECT_EQ(draft().symbol, QStringLiteral("sun.haze"));

    presets.clear();
    for (const QString& symbol : Preset::symbols()) {
        Preset p = named(symbol);
        p.symbol = symbol;
        presets.push_back(p);
    }
    model().setPresets(presets);
    // With every symbol taken the draft still gets one, so two presets may share the last.
    EXPECT_EQ(draft().symbol, QStringLiteral("sparkles"));
}

} // namespace
} // namespace Lumivane
