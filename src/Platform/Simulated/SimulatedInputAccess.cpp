/*
 * Answers input access calls with scripted values and counts or records what callers asked for,
 * all under one mutex. Requests never change the grant: only setGranted does.
 */
#include "SimulatedInputAccess.h"

namespace Lumivane {

bool SimulatedInputAccess::isGranted() const
{
    std::lock_guard lock(m_mutex);
    return m_granted;
}

InputAccess::Reset SimulatedInputAccess::resetStaleRecord()
{
    std::lock_guard lock(m_mutex);
    // Each call counts, whatever the scripted answer, and the grant is left as it is.
    ++m_resets;
    return m_resetAnswer;
}

void SimulatedInputAccess::prompt()
{
    std::lock_guard lock(m_mutex);
    // Like the system's request, it is shown only while the right is missing.
    if (!m_granted)
        ++m_prompts;
}

QUrl SimulatedInputAccess::settingsUrl() const
{
    // A fixed address that touches no shared state, hence no lock.
    return QUrl(QStringLiteral("file:///simulated/input-access.rules"));
}

bool SimulatedInputAccess::open(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    // Recorded before answering, so addresses whose opening is scripted to fail appear in opened()
    // too.
    m_opened.append(url);
    return m_opens;
}

void SimulatedInputAccess::showWhereToGrant()
{
    std::lock_guard lock(m_mutex);
    ++m_placesShown;
}

void SimulatedInputAccess::setOpens(bool opens)
{
    std::lock_guard lock(m_mutex);
    m_opens = opens;
}

int SimulatedInputAccess::placesShown() const
{
    std::lock_guard lock(m_mutex);
    return m_placesShown;
}

void SimulatedInputAccess::setGranted(bool granted)
{
    std::lock_guard lock(m_mutex);
    // The counters and the opened addresses are kept when the grant changes.
    m_granted = granted;
}

void SimulatedInputAccess::setResetAnswer(Reset answer)
{
    std::lock_guard lock(m_mutex);
    m_resetAnswer = answer;
}

int SimulatedInputAccess::resets() const
{
    std::lock_guard lock(m_mutex);
    return m_resets;
}

int SimulatedInputAccess::prompts() const
{
    std::lock_guard lock(m_mutex);
    return m_prompts;
}

QList<QUrl> SimulatedInputAccess::opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

} // namespace Lumivane
