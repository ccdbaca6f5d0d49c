#pragma once

#include "Platform/GammaTables.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace Lumivane {

// Everything the process changed in the displays' gamma tables: each display's original tables, the
// factor applied to each changed display, and the journal that lets the next launch undo the changes
// after a crash. Safe to use from any thread.
//
// Changes are made one at a time: a display's originals are captured once, before anything of ours
// touches its tables, and the journal writes and table changes follow the applied factors in the
// order they changed, so the journal always ends up holding the latest factors. The state lock is
// held only around the fields, never while tables or files are read or written, so looking at the
// applied factors never waits on the display server or the disk.
class GammaState
{
public:
    using Ramp = GammaRamp;
    using Factors = std::map<std::uint32_t, double>;

    explicit GammaState(GammaTables& tables);
    ~GammaState();

    GammaState(const GammaState&) = delete;
    GammaState& operator=(const GammaState&) = delete;

    // The process's state. It works on the tables given to bindShared(); until then every change is
    // refused.
    static GammaState& shared();
    // Hands the process's state the platform's tables; done once at launch, before any display is
    // touched.
    static void bindShared(GammaTables& tables);

    // Scales the display's original tables by factor, kept within the dimming minimum and ceiling.
    // The journal is written before the tables change. False, with the change undone in the journal,
    // when the system refuses the tables.
    bool apply(double factor, std::uint32_t display, double ceiling);
    // Puts the display's original tables back and forgets its factor.
    void reset(std::uint32_t display);
    // Puts back every changed display and empties the journal. Displays that were not changed are
    // never touched.
    void resetAll();
    // Journals to the file at journal from now on (an empty path turns the journal off). When the file
    // holds factors left by a run that did not end cleanly, puts those displays' original tables back
    // and empties the file. Returns what the file held.
    Factors configure(const QString& journal);

    // The factor applied to the display; nothing while it shows its original tables.
    std::optional<double> appliedFactor(std::uint32_t display) const;

private:
    struct Capture
    {
        Ramp original;
        // Read from the system just now, not kept from an earlier change.
        bool isNew = false;
    };

    // The display's original tables, read from the system the first time.
    Capture capture(std::uint32_t display);
    // Restores a display that a previous run left changed.
    void recover(std::uint32_t display, const std::map<std::uint32_t, Ramp>& saved);
    void writeJournal(const Factors& factors, const QString& journal) const;
    GammaTables& tables() const { return *m_tables.load(); }

    std::atomic<GammaTables*> m_tables;

    // Makes changes one at a time; always taken before m_lock, never while holding it.
    std::mutex m_sequence;

    mutable std::mutex m_lock;
    std::map<std::uint32_t, Ramp> m_originals;
    Factors m_applied;
    QString m_journal;
    // The originals file beside the journal holds every entry of m_originals.
    bool m_originalsSaved = false;
};

} // namespace Lumivane
