/*
 * Passes brightness reads and writes to the backlight service and relays its change notices to one
 * replaceable handler. The handler and the set of registered displays live in a shared
 * Observation, so copies of a handle act on the same registration. observeChanges() swaps the
 * handler and registers one closure for the given displays; a notice then passes noticeLevel(),
 * the weak pointer and currentHandler() before the handler runs.
 */
#include "BuiltInDisplay.h"

#include "Platform/Backlight.h"

#include <QMetaType>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace Lumivane {

struct BuiltInDisplay::Observation
{
    // Only observeChanges() touches the set, on the main thread.
    std::set<std::uint32_t> registered;

    // Notices may read the handler from any thread while the main thread replaces it.
    std::mutex handlerLock;
    std::shared_ptr<const ChangeHandler> handler;

    // Hands out shared ownership, so the caller runs the handler without holding handlerLock, and
    // a handler replaced meanwhile lives until that call ends.
    std::shared_ptr<const ChangeHandler> currentHandler()
    {
        const std::lock_guard guard(handlerLock);
        return handler;
    }
};

namespace {

// A notice's "value" as a level: only a finite number counts, never text that happens to parse.
std::optional<double> noticeLevel(const QVariantMap& details)
{
    const auto found = details.constFind(QStringLiteral("value"));
    if (found == details.constEnd())
        return std::nullopt;
    switch (found->metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        break;
    default:
        return std::nullopt;
    }
    const double level = found->toDouble();
    if (!std::isfinite(level))
        return std::nullopt;
    return level;
}

} // namespace

// Keeps only the address of the backlight, which therefore has to outlive this handle and its
// copies.
BuiltInDisplay::BuiltInDisplay(Backlight& backlight)
    : m_backlight(&backlight)
    , m_observation(std::make_shared<Observation>())
{ }

bool BuiltInDisplay::isAvailable() const
{
    return m_backlight->isAvailable();
}

bool BuiltInDisplay::canChangeBrightness(std::uint32_t displayID) const
{
    if (!isAvailable())
        return false;
    // A service that cannot tell is taken to allow it.
    return m_backlight->canChangeBrightness(displayID).value_or(true);
}

std::optional<double> BuiltInDisplay::brightness(std::uint32_t displayID) const
{
    if (!isAvailable())
        return std::nullopt;
    const std::optional<float> level = m_backlight->brightness(displayID);
    if (!level)
        return std::nullopt;
    return static_cast<double>(*level);
}

bool BuiltInDisplay::setBrightness(double level, std::uint32_t displayID) const
{
    if (!isAvailable())
        return false;
    // NaN is tested first because clamping would not turn it into a bound. A level of 1.7 becomes
    // 1.0 and -0.2 becomes 0.0.
    const float clamped = std::isnan(level) ? 0.0f : static_cast<float>(std::clamp(level, 0.0, 1.0));
    if (!m_backlight->setBrightness(displayID, clamped))
        return false;
    // Reached only after the service took the level, so a failed set is not announced; the notice
    // carries the clamped value.
    m_backlight->announceBrightness(displayID, clamped);
    return true;
}

void BuiltInDisplay::observeChanges(const std::vector<std::uint32_t>& displayIDs, ChangeHandler handler) const
{
    if (!m_backlight->hasChangeNotices())
        return;

    Observation& observation = *m_observation;
    for (const std::uint32_t displayID : observation.registered)
        m_backlight->unregisterForChanges(displayID);
    observation.registered.clear();

    {
        const std::lock_guard guard(observation.handlerLock);
        // An empty function is stored as a null pointer, which the notice tests for; wrapped in a
        // pointer it would pass that test and throw when called.
        observation.handler = handler ? std::make_shared<const ChangeHandler>(std::move(handler)) : nullptr;
    }

    // The notice holds the registration weakly: once every handle is gone, notices go nowhere.
    const std::weak_ptr<Observation> weakObservation = m_observation;
    const auto notice = [weakObservation](std::uint32_t displayID, const QVariantMap& details) {
        const std::optional<double> level = noticeLevel(details);
        if (!level)
            return;
        const std::shared_ptr<Observation> observation = weakObservation.lock();
        if (!observation)
            return;
        if (const auto current = observation->currentHandler())
            (*current)(displayID, *level);
    };

    for (const std::uint32_t displayID : displayIDs) {
        // Only displays the service accepted are remembered, so the next call unregisters just
        // those.
        if (m_backlight->registerForChanges(displayID, notice))
            observation.registered.insert(displayID);
    }
}

} // namespace Lumivane
