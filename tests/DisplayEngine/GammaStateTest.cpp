/*
 * Drives GammaState against simulated display tables and checks three things together: the tables
 * a display ends up with, the factor the state reports, and the two files kept for crash recovery.
 * The journal holds the factor of each changed display, and the originals file holds the tables to
 * put back. Safe order is the thread through most cases: originals are saved first, then the
 * journal names the display, then its tables change, and an entry goes once the originals are
 * back. A crash is played by dropping one GammaState and configuring another on the same tables
 * and journal. The last tests give the two file readers malformed input directly.
 */
#include "DisplayEngine/GammaState.h"

#include "DisplayEngine/GammaOriginalsFile.h"
#include "DisplayEngine/JournalFile.h"
#include "DisplayEngine/SoftwareDimmer.h"
#include "Simulated/SimulatedGammaTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>

namespace Lumivane {
namespace {

using Factors = GammaState::Factors;

// A display's own curve, deliberately not linear: a night-light or calibration ramp that must survive.
GammaRamp ownRamp(int size, double warmth = 0.8)
{
    // The size must be at least 2, since x is k divided by size - 1. At the default warmth of 0.8
    // the last samples are 1.0, 0.8 and 0.64, so the three channels differ and a mix-up between
    // them shows.
    GammaRamp ramp;
    for (int k = 0; k < size; ++k) {
        const double x = static_cast<double>(k) / (size - 1);
        ramp.red.push_back(static_cast<float>(x));
        ramp.green.push_back(static_cast<float>(std::pow(x, 1.2) * warmth));
        ramp.blue.push_back(static_cast<float>(std::pow(x, 1.5) * warmth * warmth));
    }
    return ramp;
}

// Expected tables come from SoftwareDimmer itself and are compared exactly. These tests therefore
// check which originals, factor and ceiling were used, not the scaling arithmetic.
GammaRamp scaled(const GammaRamp& ramp, double factor, double ceiling = 1.0)
{
    return { SoftwareDimmer::scale(ramp.red, factor, ceiling),
        SoftwareDimmer::scale(ramp.green, factor, ceiling),
        SoftwareDimmer::scale(ramp.blue, factor, ceiling) };
}

GammaRamp identity(int count)
{
    const auto table = SoftwareDimmer::identityTable(count);
    return { table, table, table };
}

// A missing file and an empty one both give an empty array; tests that need to tell them apart ask
// QFile::exists.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT leaves this helper but not the calling test. The bytes are on disk when it returns,
// because the QFile closes as it goes out of scope.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives each test a fresh folder, two displays numbered 2 and 69, and a state with no journal yet.
// Member order matters: the paths are made from folder, and state is built on tables, so both must
// be declared after what they use.
class GammaStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        addDisplay(2);
        addDisplay(69);
    }

    void addDisplay(std::uint32_t display, SimulatedGammaTables::Display description = {})
    {
        // Without a ramp of its own, a display gets a warmth from its last digit: 0.74 for display
        // 2, 0.88 for 69. The curves differ, so tables written to the wrong display would be
        // noticed.
        if (description.ramp.red.empty())
            description.ramp = ownRamp(256, 0.7 + display % 10 * 0.02);
        tables.addDisplay(display, std::move(description));
    }

    // An unknown display gives an empty ramp rather than a failure.
    GammaRamp ramp(std::uint32_t display) const { return tables.ramp(display).value_or(GammaRamp {}); }

    QTemporaryDir folder;
    const QString journal = folder.filePath(QStringLiteral("gamma-journal.json"));
    // Tests hand configure the journal path alone; the state finds this file by its name in the
    // same folder, so the name here has to match.
    const QString originals = folder.filePath(QStringLiteral("gamma-originals.json"));
    SimulatedGammaTables tables;
    GammaState state { tables };
};

TEST_F(GammaStateTest, KeepsTheFactorWithinTheMinimumAndTheCeiling)
{
    struct Case
    {
        double factor;
        double ceiling;
        double applied;
    };
    // Factors are held between 0.15 and the ceiling, so 1.7 becomes 1.0 under a ceiling of 1 but
    // stays 1.7 under 2. NaN needs its own attention because comparisons with it are false; it
    // must end at the minimum, not reach the tables.
    const Case cases[] = {
        { 0.05, 1.0, 0.15 },
        { 1.7, 1.0, 1.0 },
        { 1.7, 2.0, 1.7 },
        { 0.5, 1.0, 0.5 },
        { -3.0, 2.0, 0.15 },
        { std::numeric_limits<double>::quiet_NaN(), 1.0, 0.15 },
        { std::numeric_limits<double>::infinity(), 2.0, 2.0 },
    };
    // Taken once before the loop, as each later case must still scale these tables and not the
    // result of the case before.
    const GammaRamp original = ramp(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " under " << c.ceiling);
        EXPECT_TRUE(state.apply(c.factor, 2, c.ceiling));
        EXPECT_EQ(state.appliedFactor(2), c.applied);
        EXPECT_EQ(ramp(2), scaled(original, c.applied, c.ceiling));
    }
}

TEST_F(GammaStateTest, FactorsScaleTheOriginalTablesAndNeverCompound)
{
    const GammaRamp original = ramp(2);
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    ASSERT_TRUE(state.apply(0.8, 2, 1.0));
    // Compounding would give 0.5 times 0.8, that is 0.4. The single read shows why it does not:
    // the second change starts from the originals captured by the first.
    EXPECT_EQ(ramp(2), scaled(original, 0.8));
    EXPECT_EQ(tables.readCount(2), 1);

    state.reset(2);
    EXPECT_EQ(ramp(2), original);
    EXPECT_FALSE(state.appliedFactor(2));
}

TEST_F(GammaStateTest, OriginalsFallBackWhenTheSystemReportsOddTables)
{
    GammaRamp unequal = ownRamp(256);
    unequal.green.resize(200);
    GammaRamp oneSample { { 0.5f }, { 0.5f }, { 0.5f } };
    // Longer than 256 so that a read of 256 samples can be told from a read of the whole ramp.
    const GammaRamp long300 = ownRamp(300);
    // Cuts the three channels to their first n samples. It does not check, so n must not exceed
    // the shortest channel.
    const auto firstOf = [](const GammaRamp& r, std::size_t n) {
        const auto cut
            = [n](const std::vector<float>& t) { return std::vector<float>(t.begin(), t.begin() + n); };
        return GammaRamp { cut(r.red), cut(r.green), cut(r.blue) };
    };

    struct Case
    {
        const char* name;
        SimulatedGammaTables::Display display;
        GammaRamp expected;
    };
    // The value after the ramp is the reported capacity, and false makes the tables unreadable. A
    // capacity below 2 cannot describe a ramp and is replaced by 256. Channels of unequal length
    // are cut to the shortest, here 200. Where nothing usable is read, the identity takes the
    // capacity as its length, up to 65536, so that a huge reported value does not become a huge
    // allocation.
    const Case cases[] = {
        { "capacity 0 reads 256", { long300, 0 }, firstOf(long300, 256) },
        { "capacity 1 reads 256", { long300, 1 }, firstOf(long300, 256) },
        { "unreadable gives identity", { ownRamp(256), -1, false }, identity(256) },
        { "unreadable, capacity 0", { ownRamp(16), 0, false }, identity(256) },
        { "unreadable, capacity 1024", { ownRamp(16), 1024, false }, identity(1024) },
        { "channels of unequal length", { unequal }, firstOf(unequal, 200) },
        { "a single sample", { oneSample, 16 }, identity(16) },
        { "absurd capacity is bounded", { ownRamp(16), std::numeric_limits<int>::max(), false },
            identity(65536) },
    };
    // A new number for each case, so that originals captured for one display cannot serve the
    // next.
    std::uint32_t display = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addDisplay(display, c.display);
        // Factor 1 writes the originals unscaled.
        EXPECT_TRUE(state.apply(1.0, display, 1.0));
        EXPECT_EQ(ramp(display), c.expected);
        ++display;
    }
}

TEST_F(GammaStateTest, IdentityFallbackRunsFromZeroToOne)
{
    addDisplay(7, { ownRamp(256), -1, false });
    ASSERT_TRUE(state.apply(1.0, 7, 1.0));
    const GammaRamp written = ramp(7);
    ASSERT_EQ(written.red.size(), 256u);
    EXPECT_EQ(written.red.front(), 0.0f);
    // The step is 1/255 and not 1/256: 256 samples have 255 gaps, and the last must land exactly
    // on 1.
    EXPECT_EQ(written.red[1], static_cast<float>(1.0 / 255.0));
    EXPECT_EQ(written.red.back(), 1.0f);
}

TEST_F(GammaStateTest, JournalMirrorsTheAppliedFactors)
{
    state.configure(journal);
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    ASSERT_TRUE(state.apply(0.7, 69, 1.0));
    // Compares the bytes themselves, which pins the format: compact JSON with display numbers as
    // member names. A journal left behind by one run has to be readable by the next.
    EXPECT_EQ(contents(journal), R"({"2":0.5,"69":0.7})");
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 2, 0.5 }, { 69, 0.7 } }));

    state.reset(2);
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 69, 0.7 } }));
    state.resetAll();
    // Once nothing is dimmed the file stays, holding an empty object.
    EXPECT_EQ(contents(journal), "{}");
}

TEST_F(GammaStateTest, JournalNamesTheDisplayBeforeItsTablesChange)
{
    // Records the journal as it stands at every table change.
    class Recording final : public GammaTables
    {
    public:
        Recording(SimulatedGammaTables& inner, QString journal)
            : m_inner(inner)
            , m_journal(std::move(journal))
        { }
        bool isAvailable() const override { return m_inner.isAvailable(); }
        int capacity(std::uint32_t d) const override { return m_inner.capacity(d); }
        std::optional<GammaRamp> read(std::uint32_t d, int c) const override { return m_inner.read(d, c); }
        bool write(std::uint32_t d, const GammaRamp& r) override
        {
            // Reads the journal before passing the write on, so the snapshot is what a crash at
            // this very moment would leave behind.
            journalAtWrite.push_back(JournalFile::read(m_journal));
            return m_inner.write(d, r);
        }
        void restoreSystemColours() override { m_inner.restoreSystemColours(); }
        std::optional<ScreenRange> screenRange(std::uint32_t d) const override
        {
            return m_inner.screenRange(d);
        }

        std::vector<Factors> journalAtWrite;

    private:
        SimulatedGammaTables& m_inner;
        QString m_journal;
    };

    Recording recording(tables, journal);
    // The fixture's state writes straight to tables, so this test needs a state of its own that
    // goes through the recorder.
    GammaState recorded(recording);
    recorded.configure(journal);
    ASSERT_TRUE(recorded.apply(0.4, 2, 1.0));
    ASSERT_EQ(recording.journalAtWrite.size(), 1u);
    EXPECT_EQ(recording.journalAtWrite.front(), (Factors { { 2, 0.4 } }));
}

TEST_F(GammaStateTest, RefusedTablesAreUndoneInTheJournal)
{
    state.configure(journal);
    ASSERT_TRUE(state.apply(0.6, 69, 1.0));
    tables.setRefusing(2, true);
    const GammaRamp before = ramp(2);

    // The journal names the display ahead of the write, so a refusal has to take that entry out
    // again. The entry of display 69 must survive this.
    EXPECT_FALSE(state.apply(0.5, 2, 1.0));
    EXPECT_FALSE(state.appliedFactor(2));
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 69, 0.6 } }));
    EXPECT_EQ(ramp(2), before);
}

TEST_F(GammaStateTest, ARefusedFirstChangeKeepsNoStandInOriginals)
{
    // Not there yet: its tables cannot be read and the change is refused.
    EXPECT_FALSE(state.apply(0.5, 9, 1.0));
    const GammaRamp own = ownRamp(256, 0.5);
    addDisplay(9, { own });
    ASSERT_TRUE(state.apply(0.5, 9, 1.0));
    EXPECT_EQ(ramp(9), scaled(own, 0.5));

    // Once captured, the originals outlive later refusals.
    tables.setRefusing(9, true);
    EXPECT_FALSE(state.apply(0.3, 9, 1.0));
    tables.setRefusing(9, false);
    // The refused 0.3 leaves 0.5 applied, so there is still something to reset, and it works from
    // the tables captured before the refusal.
    state.reset(9);
    EXPECT_EQ(ramp(9), own);
}

TEST_F(GammaStateTest, ADisplayStaysJournalledUntilItsOriginalsAreBack)
{
    const GammaRamp own = ramp(2);
    state.configure(journal);
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    tables.setRefusing(2, true);

    // The tables of 0.5 are still in place after each refusal.
    EXPECT_FALSE(state.apply(0.8, 2, 1.0));
    EXPECT_EQ(state.appliedFactor(2), 0.5);
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 2, 0.5 } }));
    // A refused reset must not forget the display. With the entry gone, the next launch would find
    // nothing to recover and the screen would stay dimmed.
    state.reset(2);
    EXPECT_EQ(state.appliedFactor(2), 0.5);
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 2, 0.5 } }));
    state.resetAll();
    EXPECT_EQ(state.appliedFactor(2), 0.5);
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 2, 0.5 } }));
    EXPECT_EQ(ramp(2), scaled(own, 0.5));

    // The next launch finds the display in the journal and puts it back once the tables are taken.
    tables.setRefusing(2, false);
    GammaState next(tables);
    // configure does two jobs: it returns the factors found in the journal and puts those displays
    // back. The refusal has to be lifted beforehand, or the entry would stay.
    EXPECT_EQ(next.configure(journal), (Factors { { 2, 0.5 } }));
    EXPECT_EQ(ramp(2), own);
    EXPECT_EQ(contents(journal), "{}");
}

TEST_F(GammaStateTest, ARecoveryThatIsRefusedKeepsTheDisplayJournalled)
{
    const GammaRamp own = ramp(2);
    {
        GammaState crashed(tables);
        crashed.configure(journal);
        ASSERT_TRUE(crashed.apply(0.4, 2, 1.0));
    }
    tables.setRefusing(2, true);
    GammaState next(tables);
    next.configure(journal);
    // This state has applied nothing itself; it took the factor over from the journal when
    // recovery was refused. That is what lets the later resetAll try again with the saved
    // originals.
    EXPECT_EQ(next.appliedFactor(2), 0.4);
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 2, 0.4 } }));

    tables.setRefusing(2, false);
    next.resetAll();
    EXPECT_EQ(ramp(2), own);
    EXPECT_EQ(contents(journal), "{}");
}

TEST_F(GammaStateTest, NoDisplayIsJournalledWithoutItsOriginalsOnDisk)
{
    // A folder in the way: the originals file cannot be written.
    ASSERT_TRUE(QDir().mkpath(originals));
    state.configure(journal);
    const GammaRamp own = ramp(2);

    // The dimming goes ahead, but a crash now must not put back tables that are not this display's.
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    EXPECT_EQ(ramp(2), scaled(own, 0.5));
    // Recovery without saved originals writes linear tables. A journal entry here would therefore
    // make the next launch replace this display's own curve, so the state leaves it out although
    // the display is dimmed.
    EXPECT_TRUE(JournalFile::read(journal).empty());

    // Once the originals can be saved, the journal names the display again.
    ASSERT_TRUE(QDir(originals).removeRecursively());
    ASSERT_TRUE(state.apply(0.6, 2, 1.0));
    EXPECT_EQ(JournalFile::read(journal), (Factors { { 2, 0.6 } }));
    // What gets saved are the tables captured before the first change, not the dimmed ones now in
    // the system.
    EXPECT_EQ(GammaOriginalsFile::read(originals).at(2), own);
}

TEST_F(GammaStateTest, NothingIsWrittenBeforeTheJournalIsConfigured)
{
    // Without a path the tables still change; just the files are left out.
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    state.reset(2);
    state.resetAll();
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_FALSE(QFile::exists(originals));
}

TEST_F(GammaStateTest, ResetOfAnUntouchedDisplayDoesNothing)
{
    state.configure(journal);
    state.reset(2);
    EXPECT_EQ(tables.writeCount(2), 0);
    EXPECT_FALSE(QFile::exists(journal));
}

TEST_F(GammaStateTest, ResetAllPutsBackOnlyTheChangedDisplays)
{
    addDisplay(5);
    const GammaRamp own2 = ramp(2);
    const GammaRamp own5 = ramp(5);
    state.configure(journal);
    ASSERT_TRUE(state.apply(0.3, 2, 1.0));
    ASSERT_TRUE(state.apply(0.3, 69, 1.0));
    state.reset(69);
    // Counted after the reset, so that a further write by resetAll would show as a difference.
    const int writesOf69 = tables.writeCount(69);

    state.resetAll();
    EXPECT_EQ(ramp(2), own2);
    EXPECT_EQ(tables.writeCount(69), writesOf69);
    EXPECT_EQ(tables.writeCount(5), 0);
    EXPECT_EQ(ramp(5), own5);
    // The system colours are restored once in the whole test, not once per display.
    EXPECT_EQ(tables.restoreCount(), 1);
    EXPECT_EQ(contents(journal), "{}");
}

TEST_F(GammaStateTest, RecoveryFromACleanExitChangesNothing)
{
    // An empty object, broken text, names that are no display numbers, and an array all mean that
    // there is nothing to recover. The file is then left byte for byte as it was.
    const QByteArray journals[] = { "{}", "not json", R"({"abc":0.5,"-2":0.4})", "[2, 0.5]" };
    for (const QByteArray& bytes : journals) {
        SCOPED_TRACE(bytes.toStdString());
        put(journal, bytes);
        EXPECT_TRUE(state.configure(journal).empty());
        EXPECT_EQ(contents(journal), bytes);
    }
    QFile::remove(journal);
    EXPECT_TRUE(state.configure(journal).empty());
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_EQ(tables.restoreCount(), 0);
    EXPECT_EQ(tables.writeCount(2), 0);
}

TEST_F(GammaStateTest, RecoveryAfterACrashPutsBackTheSavedOriginals)
{
    addDisplay(8);
    const GammaRamp own7 = ownRamp(256, 0.6);
    addDisplay(7, { own7 });
    {
        GammaState crashed(tables);
        crashed.configure(journal);
        ASSERT_TRUE(crashed.apply(0.4, 7, 1.0));
        ASSERT_TRUE(crashed.apply(0.5, 2, 1.0));
        // Ends without a reset, as a crash would.
    }
    // The crashed state has been destroyed by now, and the tables are still dimmed: destruction
    // does not reset, so callers who want the originals back must ask for it.
    ASSERT_EQ(ramp(7), scaled(own7, 0.4));

    GammaState next(tables);
    EXPECT_EQ(next.configure(journal), (Factors { { 2, 0.5 }, { 7, 0.4 } }));
    EXPECT_EQ(ramp(7), own7);
    // The saved curve differs from the linear fallback, so recovery really used the originals
    // file.
    EXPECT_NE(ramp(7), identity(256));
    EXPECT_EQ(tables.restoreCount(), 1);
    EXPECT_EQ(contents(journal), "{}");
    EXPECT_EQ(tables.writeCount(8), 0);

    // The saved tables stay the display's originals: the dimmed ones in the system are never taken.
    ASSERT_TRUE(next.apply(0.5, 7, 1.0));
    EXPECT_EQ(ramp(7), scaled(own7, 0.5));
    // The one read was made by the crashed state. The new one works from the saved tables; reading
    // again could pick up dimmed tables and make the dimming permanent.
    EXPECT_EQ(tables.readCount(7), 1);
}

TEST_F(GammaStateTest, RecoveryWithoutSavedOriginalsGoesLinearOnlyForJournalledDisplays)
{
    put(journal, R"({"2":0.4,"404":0.3})");
    put(originals, "garbage");
    const GammaRamp own69 = ramp(69);

    // Display 404 is in the journal but not connected. It counts among the factors returned, yet
    // no tables are written for it.
    EXPECT_EQ(state.configure(journal).size(), 2u);
    EXPECT_EQ(ramp(2), identity(256));
    EXPECT_EQ(tables.writeCount(404), 0);
    EXPECT_EQ(tables.writeCount(69), 0);
    EXPECT_EQ(ramp(69), own69);
}

TEST_F(GammaStateTest, OriginalsAreKeptForTheOwnerOnly)
{
    state.configure(journal);
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    // The word struct is needed because stat also names the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(originals).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving read and write for the
    // owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto saved = GammaOriginalsFile::read(originals);
    ASSERT_EQ(saved.size(), 1u);
    // Built with the warmth addDisplay gives display 2, and compared exactly: the samples must
    // come through the JSON file without rounding.
    EXPECT_EQ(saved.at(2), ownRamp(256, 0.7 + 2 * 0.02));
}

TEST_F(GammaStateTest, JournalFolderIsCreated)
{
    // Neither a nor a/b exists beforehand.
    const QString nested = folder.filePath(QStringLiteral("a/b/gamma-journal.json"));
    state.configure(nested);
    ASSERT_TRUE(state.apply(0.5, 2, 1.0));
    EXPECT_EQ(JournalFile::read(nested), (Factors { { 2, 0.5 } }));
}

TEST_F(GammaStateTest, ConcurrentChangesEndWithJournalAndTablesOnTheLatestFactors)
{
    state.configure(journal);
    const GammaRamp own2 = ramp(2);
    const GammaRamp own69 = ramp(69);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([this, t] {
            // Six threads make 30 calls each, switching between the two displays, with resets at i
            // = 3, 10, 17 and 24. The factors run from 0.15 to 0.94, inside the limits, so none is
            // clamped: t = 3 and i = 5 give 95 % 80 = 15, hence 0.30.
            for (int i = 0; i < 30; ++i) {
                const std::uint32_t display = (t + i) % 2 ? 2 : 69;
                if (i % 7 == 3)
                    state.reset(display);
                else
                    state.apply(0.15 + (t * 30 + i) % 80 / 100.0, display, 1.0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Which call comes last is up to the scheduler, so the test takes the factors the state
    // reports and checks that journal and tables agree with them.
    Factors applied;
    for (const std::uint32_t display : { 2u, 69u }) {
        if (const auto factor = state.appliedFactor(display))
            applied[display] = *factor;
    }
    EXPECT_EQ(JournalFile::read(journal), applied);
    EXPECT_EQ(ramp(2), applied.contains(2) ? scaled(own2, applied[2]) : own2);
    EXPECT_EQ(ramp(69), applied.contains(69) ? scaled(own69, applied[69]) : own69);
    // One read despite competing first changes and the resets in between: originals are captured
    // once and kept after a reset.
    EXPECT_EQ(tables.readCount(2), 1);
    EXPECT_EQ(tables.readCount(69), 1);
}

TEST(JournalFile, SkipsMembersThatNameNoDisplay)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gamma-journal.json"));
    put(path,
        R"({"2":0.5,"x":0.1,"-3":0.2,"+4":0.3,"-0":0.6,"4294967295":0.9,"4294967296":0.1,)"
        R"("0007":0.2," 5":0.1,"":0.1,"1e3":0.1,"+":0.1,"٣":0.1})");
    // A bad name costs that member alone. Signs and leading zeros are accepted, so "-0" is 0 and
    // "0007" is 7. 4294967295 is the largest 32-bit number, and one more is dropped instead of
    // wrapping round to 0.
    EXPECT_EQ(JournalFile::read(path),
        (Factors { { 0, 0.6 }, { 2, 0.5 }, { 4, 0.3 }, { 7, 0.2 }, { 4294967295u, 0.9 } }));
}

TEST(JournalFile, AnythingButAnObjectOfNumbersReadsAsEmpty)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gamma-journal.json"));
    // A value that is no number is treated more strictly than a bad name: "3":null also discards
    // the sound entry for display 2.
    const QByteArray journals[] = {
        "",
        "not json",
        "[1,2]",
        "0.5",
        R"({"2":0.5,"3":"0.4"})",
        R"({"2":0.5,"3":null})",
        R"({"2":{"factor":0.5}})",
        R"({"2":0.5)",
        QByteArray(R"({"2":0.5,"x":")") + QByteArray(70 * 1024, 'a') + R"("})",
    };
    for (const QByteArray& bytes : journals) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        put(path, bytes);
        EXPECT_TRUE(JournalFile::read(path).empty());
    }
    EXPECT_TRUE(JournalFile::read(folder.filePath(QStringLiteral("missing.json"))).empty());
    EXPECT_TRUE(JournalFile::read(folder.path()).empty());
    // This device never reaches an end, so a reader that tried to take in the whole file would
    // hang here.
    EXPECT_TRUE(JournalFile::read(QStringLiteral("/dev/zero")).empty());
}

TEST(GammaOriginalsFile, SkipsEntriesThatAreNoDisplaysTables)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gamma-originals.json"));
    // A bad entry drops out alone, unlike a bad value in the journal. Entry 2 lacks a channel, 3
    // has unequal lengths, 4 holds text, 5 has a single sample, 7 is an array, and 1e300 in 8 does
    // not fit a float. The name "06" is refused too, though the journal reader accepts leading
    // zeros.
    put(path,
        R"({"1":{"red":[0,1],"green":[0,0.5],"blue":[0,0.25]},)"
        R"("2":{"red":[0,1],"green":[0,1]},)"
        R"("3":{"red":[0,1],"green":[0,1],"blue":[0,1,1]},)"
        R"("4":{"red":[0,"1"],"green":[0,1],"blue":[0,1]},)"
        R"("5":{"red":[1],"green":[1],"blue":[1]},)"
        R"("06":{"red":[0,1],"green":[0,1],"blue":[0,1]},)"
        R"("7":[0,1],)"
        R"("8":{"red":[0,1e300],"green":[0,1],"blue":[0,1]}})");
    const auto saved = GammaOriginalsFile::read(path);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.at(1), (GammaRamp { { 0.0f, 1.0f }, { 0.0f, 0.5f }, { 0.0f, 0.25f } }));

    for (const QByteArray& bytes : { QByteArray("garbage"), QByteArray("[]"), QByteArray() }) {
        put(path, bytes);
        EXPECT_TRUE(GammaOriginalsFile::read(path).empty());
    }
}

} // namespace
} // namespace Lumivane
