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

    std::optional<double> previous;
    {
        const std::lock_guard lock(m_lock);
        if (const auto it = m_applied.find(display); it != m_applied.end())
            previous = it->second;
        m_applied.insert_or_assign(display, factor);
    }
    // The originals reach the disk before the journal names the display, so that a recovery always
    // has them.
    saveOriginals();
    updateJournal();

    const Ramp scaled {
        SoftwareDimmer::scale(original.red, factor, ceiling),
        SoftwareDimmer::scale(original.green, factor, ceiling),
        SoftwareDimmer::scale(original.blue, factor, ceiling),
    };
    if (tables().write(display, scaled))
        return true;

    {
        const std::lock_guard lock(m_lock);
        if (previous) {
            // The tables of the earlier change are still in place.
            m_applied.insert_or_assign(display, *previous);
        } else {
            m_applied.erase(display);
            // Nothing of ours reached the tables, so the next try reads them afresh: a display that
            // could not be reached now (an output without a CRTC) would otherwise keep a stand-in ramp
            // for good.
            if (isNewCapture) {
                m_originals.erase(display);
                m_originalsOnDisk.erase(display);
            }
        }
    }
    updateJournal();
    return false;
}

void GammaState::reset(std::uint32_t display)
{
    const std::lock_guard sequence(m_sequence);
    std::optional<Ramp> original;
    bool wasApplied = false;
    {
        const std::lock_guard lock(m_lock);
        if (const auto it = m_originals.find(display); it != m_originals.end())
            original = it->second;
        wasApplied = m_applied.contains(display);
    }
    if (!wasApplied && !original)
        return;
    bool isBack = true;
    if (original)
        isBack = tables().write(display, *original);
    else
        tables().restoreSystemColours();
    if (isBack) {
        const std::lock_guard lock(m_lock);
        m_applied.erase(display);
    }
    updateJournal();
}

void GammaState::resetAll()
{
    const std::lock_guard sequence(m_sequence);
    std::vector<std::pair<std::uint32_t, Ramp>> putBack;
    std::vector<std::uint32_t> back;
    {
        const std::lock_guard lock(m_lock);
        for (const auto& [display, factor] : m_applied) {
            if (const auto it = m_originals.find(display); it != m_originals.end())
                putBack.emplace_back(display, it->second);
            else
                back.push_back(display);
        }
    }
    for (const auto& [display, original] : putBack) {
        if (tables().write(display, original))
            back.push_back(display);
    }
    tables().restoreSystemColours();
    {
        const std::lock_guard lock(m_lock);
        for (const std::uint32_t display : back)
            m_applied.erase(display);
    }
    updateJournal();
}

GammaState::Factors GammaState::configure(const QString& journal)
{
    const std::lock_guard sequence(m_sequence);
    {
        const std::lock_guard lock(m_lock);
        m_journal = journal;
        // Whatever the file beside this journal holds is another run's.
        m_originalsOnDisk.clear();
    }
    const Factors recovered = JournalFile::read(journal);
    if (recovered.empty())
        return recovered;

    // The previous run ended with these displays changed.
    tables().restoreSystemColours();
    const auto saved = GammaOriginalsFile::read(GammaOriginalsFile::pathBeside(journal));
    for (const auto& [display, factor] : recovered) {
        if (!recover(display, saved)) {
            // Still dimmed: it stays in the journal, and the next reset tries again.
            const std::lock_guard lock(m_lock);
            m_applied.insert_or_assign(display, factor);
        }
    }
    saveOriginals();
    updateJournal();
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
    m_originalsOnDisk.erase(display);
    m_originals.insert_or_assign(display, original);
    return { std::move(original), true };
}

bool GammaState::recover(std::uint32_t display, const std::map<std::uint32_t, Ramp>& saved)
{
    std::optional<Ramp> original;
    {
        const std::lock_guard lock(m_lock);
        if (const auto it = m_originals.find(display); it != m_originals.end()) {
            original = it->second;
        } else if (const auto it = saved.find(display); it != saved.end()) {
            // The tables in the system are still ours, so the saved ones stay this display's originals;
            // the file on disk holds them.
            original = it->second;
            m_originals.emplace(display, it->second);
            m_originalsOnDisk.insert(display);
        }
    }
    if (!original) {
        // Journalled but without saved tables (the file was lost): a linear ramp beats staying dimmed.
        // Only for a display that is there; nothing else is touched, and with nothing to put back
        // there is nothing to keep in the journal either.
        const int reported = tables().capacity(display);
        if (reported < 2)
            return true;
        tables().write(display, identityRamp(std::min(reported, maximumCapacity)));
        return true;
    }
    return tables().write(display, *original);
}

void GammaState::saveOriginals()
{
    std::optional<GammaOriginalsFile::Originals> unsaved;
    QString journal;
    {
        const std::lock_guard lock(m_lock);
        journal = m_journal;
        const bool complete = std::all_of(m_originals.begin(), m_originals.end(),
            [this](const auto& entry) { return m_originalsOnDisk.contains(entry.first); });
        if (journal.isEmpty() || complete)
            return;
        unsaved = m_originals;
    }
    if (!GammaOriginalsFile::write(*unsaved, GammaOriginalsFile::pathBeside(journal)))
        return;
    const std::lock_guard lock(m_lock);
    // Changes are sequenced, so m_originals still holds what was written.
    for (const auto& [display, ramp] : *unsaved)
        m_originalsOnDisk.insert(display);
}

GammaState::Factors GammaState::journaledLocked() const
{
    Factors journaled;
    for (const auto& [display, factor] : m_applied) {
        if (m_originalsOnDisk.contains(display))
            journaled.emplace(display, factor);
    }
    return journaled;
}

void GammaState::updateJournal() const
{
    Factors factors;
    QString journal;
    {
        const std::lock_guard lock(m_lock);
        factors = journaledLocked();
        journal = m_journal;
    }
    if (!journal.isEmpty())
        JournalFile::write(factors, journal);
}

} // namespace Lumivane
