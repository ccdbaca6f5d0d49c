#pragma once

#include "Platform/GammaTables.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace Lumivane {

// Everything the process changed in the displays' gamma tables: each display's original tables, the
// factor applied to each changed display, and the journal that lets the next launch undo the changes
// after a crash. Safe to use from any thread.
//
// Changes are made one at a time: a display's originals are captured once, before anything of ours
// touches its tables, and the journal writes and table changes follow the applied factors in the
// order they changed, so the journal always ends up holding the latest factors. A display stays
// applied, and in the journal, until its originals are really back in its tables. The journal names
// only displays whose originals of this run are on disk beside it, so a recovery never puts back
// another run's tables. The state lock is held only around the fields, never while tables or files
// are read or written, so looking at the applied factors never waits on the display server or the
// disk.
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
    // The journal is written before the tables change. False when the system refuses the tables; the
    // display then keeps the factor it had before (or none), in the journal too.
    bool apply(double factor, std::uint32_t display, double ceiling);
    // Puts the display's original tables back and forgets its factor; a display whose tables are
    // refused keeps it.
    void reset(std::uint32_t display);
    // Puts back every changed display and empties the journal of them. Displays that were not changed
    // are never touched; those whose tables are refused stay changed.
    void resetAll();
    // Journals to the file at journal from now on (an empty path turns the journal off). When the file
    // holds factors left by a run that did not end cleanly, puts those displays' original tables back
    // and takes them out of the file; one whose saved tables are refused stays changed. Returns what
    // the file held.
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
    // Restores a display that a previous run left changed; false when its saved tables were refused.
    bool recover(std::uint32_t display, const std::map<std::uint32_t, Ramp>& saved);
    // Writes the originals file when it lacks some captured tables; called with m_sequence held.
    void saveOriginals();
    // The applied factors of the displays whose originals are on disk; called with m_lock held.
    Factors journaledLocked() const;
    // Writes the journal from the current fields; called with m_sequence held.
    void updateJournal() const;
    GammaTables& tables() const { return *m_tables.load(); }

    std::atomic<GammaTables*> m_tables;

    // Makes changes one at a time; always taken before m_lock, never while holding it.
    std::mutex m_sequence;

    mutable std::mutex m_lock;
    std::map<std::uint32_t, Ramp> m_originals;
    Factors m_applied;
    QString m_journal;
    // The displays whose entry of m_originals is in the originals file beside the journal.
    std::set<std::uint32_t> m_originalsOnDisk;
};

} // namespace Lumivane
