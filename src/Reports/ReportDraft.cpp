/*
 * Passes each change of the text or the send count through update, which signals only when the
 * combined answer flips.
 */
#include "ReportDraft.h"

namespace Lumivane {

void ReportDraft::update(const std::function<void()>& change)
{
    const bool before = holdsUnsentWork();
    change();
    if (holdsUnsentWork() != before)
        Q_EMIT holdsUnsentWorkChanged(!before);
}

void ReportDraft::setText(const QString& text)
{
    update([&] { m_text = text; });
}

void ReportDraft::sendStarted()
{
    update([&] { ++m_sends; });
}

void ReportDraft::sendEnded()
{
    // An end without a matching start leaves the count at 0.
    update([&] { m_sends = std::max(0, m_sends - 1); });
}

bool ReportDraft::holdsUnsentWork() const
{
    return m_sends > 0 || !m_text.trimmed().isEmpty();
}

} // namespace Lumivane
