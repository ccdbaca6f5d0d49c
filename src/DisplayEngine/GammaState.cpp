#include "GammaState.h"

#include "GammaOriginalsFile.h"
#include "JournalFile.h"
#include "SoftwareDimmer.h"

#include <algorithm>

namespace Lumivane {

namespace {

// Used when a system reports fewer than two entries.
constexpr int fallbackCapacity = 256;
// RandR sizes tables with 16 bits; a larger report is a fault, not a table to allocate.
constexpr int maximumCapacity = 65536;

// The tables of a process that has not been handed its platform's yet: nothing can be changed.
class NoGammaTables final : public GammaTables
{
public:
    bool isAvailable() const override { return false; }
    int capacity(std::uint32_t) const override { return 0; }
    std::optional<GammaRamp> read(std::uint32_t, int) const override { return std::nullopt; }
    bool write(std::uint32_t, const GammaRamp&) override { return false; }
    void restoreSystemColours() override { }
    std::optional<ScreenRange> screenRange(std::uint32_t) const override { return std::nullopt; }
};

GammaRamp identityRamp(int count)
{
    const std::vector<float> table = SoftwareDimmer::identityTable(count);
    return { table, table, table };
}

// The display's capacity as the tables are sized: the system's report, or 256 when that is below 2.
int usableCapacity(const GammaTables& tables, std::uint32_t display)
{
    const int reported = tables.capacity(display);
    return reported < 2 ? fallbackCapacity : std::min(reported, maximumCapacity);
}

} // namespace

GammaState::GammaState(GammaTables& tables)
    : m_tables(&tables)
{ }

GammaState::~GammaState() = default;

GammaState& GammaState::shared()
{
    static NoGammaTables none;
    static GammaState state(none);
    return state;
}

void GammaState::bindShared(GammaTables& tables)
{
    shared().m_tables.store(&tables);
}

bool GammaState::apply(double factor, std::uint32_t display, double ceiling)
{
    factor = SoftwareDimmer::clampedFactor(factor, ceiling);
    const std::lock_guard sequence(m_sequence);
    // The first change captures the originals; later ones reuse them, so factors never compound.
    const auto [original, isNewCapture] = capture(display);

    Factors applied;
    QString journal;
    std::optional<GammaOriginalsFile::Originals> unsavedOriginals;
    {
        const std::lock_guard lock(m_lock);
        m_applied.insert_or_assign(display, factor);
        applied = m_applied;
        journal = m_journal;
        if (!journal.isEmpty() && !m_originalsSaved)
            unsavedOriginals = m_originals;
    }
    // The originals reach the disk before the journal names the display, so that a recovery always
    // has them.
    if (unsavedOriginals
        && GammaOriginalsFile::write(*unsavedOriginals, GammaOriginalsFile::pathBeside(journal))) {
        const std::lock_guard lock(m_lock);
        m_originalsSaved = true;
    }
    writeJournal(applied, journal);

    const Ramp scaled {
        SoftwareDimmer::scale(original.red, factor, ceiling),
        SoftwareDimmer::scale(original.green, factor, ceiling),
        SoftwareDimmer::scale(original.blue, factor, ceiling),
    };
    if (tables().write(display, scaled))
        return true;

    {
        const std::lock_guard lock(m_lock);
        m_applied.erase(display);
        // Nothing of ours reached the tables, so the next try reads them afresh: a display that could
        // not be reached now (an output without a CRTC) would otherwise keep a stand-in ramp for good.
        if (isNewCapture)
            m_originals.erase(display);
        applied = m_applied;
        journal = m_journal;
    }
    writeJournal(applied, journal);
    return false;
}

void GammaState::reset(std::uint32_t display)
{
    const std::lock_guard sequence(m_sequence);
    std::optional<Ramp> original;
    bool wasApplied = false;
    Factors applied;
    QString journal;
    {
        const std::lock_guard lock(m_lock);
        if (const auto it = m_originals.find(display); it != m_originals.end())
            original = it->second;
        wasApplied = m_applied.erase(display) > 0;
        applied = m_applied;
        journal = m_journal;
    }
    if (!wasApplied && !original)
        return;
    if (original)
        tables().write(display, *original);
    else
        tables().restoreSystemColours();
    writeJournal(applied, journal);
}

void GammaState::resetAll()
{
    const std::lock_guard sequence(m_sequence);
    std::vector<std::pair<std::uint32_t, Ramp>> putBack;
    QString journal;
    {
        const std::lock_guard lock(m_lock);
        for (const auto& [display, factor] : m_applied) {
            if (const auto it = m_originals.find(display); it != m_originals.end())
                putBack.emplace_back(display, it->second);
        }
        m_applied.clear();
        journal = m_journal;
    }
    for (const auto& [display, original] : putBack)
        tables().write(display, original);
    tables().restoreSystemColours();
    writeJournal({}, journal);
}

GammaState::Factors GammaState::configure(const QString& journal)
{
    const std::lock_guard sequence(m_sequence);
    {
        const std::lock_guard lock(m_lock);
        m_journal = journal;
        m_originalsSaved = false;
    }
    const Factors recovered = JournalFile::read(journal);
    if (recovered.empty())
        return recovered;

    // The previous run ended with these displays changed.
    tables().restoreSystemColours();
    const auto saved = GammaOriginalsFile::read(GammaOriginalsFile::pathBeside(journal));
    for (const auto& [display, factor] : recovered)
        recover(display, saved);
    writeJournal({}, journal);
    return recovered;
}

std::optional<double> GammaState::appliedFactor(std::uint32_t display) const
{
    const std::lock_guard lock(m_lock);
    const auto it = m_applied.find(display);
    if (it == m_applied.end())
        return std::nullopt;
    return it->second;
}

GammaState::Capture GammaState::capture(std::uint32_t display)
{
    {
        const std::lock_guard lock(m_lock);
        if (const auto it = m_originals.find(display); it != m_originals.end())
            return { it->second, false };
    }

    const int capacity = usableCapacity(tables(), display);
    const std::optional<Ramp> read = tables().read(display, capacity);
    Ramp original;
    // A system may hand back channels of unequal length or longer than asked: the samples are what
    // all three channels hold within the capacity.
    const std::size_t samples = read ? std::min({ read->red.size(), read->green.size(), read->blue.size(),
                                    static_cast<std::size_t>(capacity) })
                                     : 0;
    if (samples < 2) {
        original = identityRamp(capacity);
    } else {
        const auto first = [samples](const std::vector<float>& table) {
            return std::vector<float>(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(samples));
        };
        original = Ramp { first(read->red), first(read->green), first(read->blue) };
    }

    const std::lock_guard lock(m_lock);
    m_originalsSaved = false;
    m_originals.insert_or_assign(display, original);
    return { std::move(original), true };
}

void GammaState::recover(std::uint32_t display, const std::map<std::uint32_t, Ramp>& saved)
{
    std::optional<Ramp> original;
    {
        const std::lock_guard lock(m_lock);
        if (const auto it = m_originals.find(display); it != m_originals.end()) {
            original = it->second;
        } else if (const auto it = saved.find(display); it != saved.end()) {
            // The tables in the system are still ours, so the saved ones stay this display's originals.
            original = it->second;
            m_originals.emplace(display, it->second);
            m_originalsSaved = false;
        }
    }
    if (!original) {
        // Journalled but without saved tables (the file was lost): a linear ramp beats staying dimmed.
        // Only for a display that is there; nothing else is touched.
        const int reported = tables().capacity(display);
        if (reported < 2)
            return;
        original = identityRamp(std::min(reported, maximumCapacity));
    }
    tables().write(display, *original);
}

void GammaState::writeJournal(const Factors& factors, const QString& journal) const
{
    if (!journal.isEmpty())
        JournalFile::write(factors, journal);
}

} // namespace Lumivane
