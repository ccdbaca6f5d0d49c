/*
 * Starts, stops and rebuilds the media-key tap as the settings, the input grant and the session
 * change, and carries the keys it takes into the model. Session changes and posted notices both
 * lead to startMediaKeys(), which reads those three conditions afresh, so repeated calls do no
 * harm. Claims travel separately through refreshKeyEligibility() and can change without restarting
 * the tap. Taken presses come back through the tap's handler to handle(), which asks the model for
 * the step, rows and speakers at that moment.
 */
#include "KeyRouting.h"

#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "Platform/InputAccess.h"
#include "Platform/PointerPosition.h"
#include "Platform/SessionEvents.h"

#include <QPointer>

namespace Lumivane {

KeyRouting::KeyRouting(KeyRoutingModel& model, Services services, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_services(services)
{
    // Only changes arrive here; the first start needs a call of startMediaKeys() from the owner.
    connect(&m_services.session, &SessionEvents::sessionActiveChanged, this, &KeyRouting::startMediaKeys);
}

KeyRouting::~KeyRouting() = default;

void KeyRouting::refreshKeyEligibility()
{
    const MediaKeyTapClaims claims = KeyRoutingRules::claims(m_model.keyRoutingSnapshot());
    if (m_mediaKeys)
        m_mediaKeys->setClaims(claims);
}

void KeyRouting::startMediaKeys()
{
    const bool intercept = m_model.keyRoutingSnapshot().interceptMediaKeys;
    const bool granted = m_services.access.isGranted();
    const bool active = m_services.session.isSessionActive();
    if (m_mediaKeys && m_mediaKeys->isStarted()) {
        // With the setting off a running tap stays and passes every key; one still starting is left to
        // its helper's first report.
        if (granted && active && (m_mediaKeys->isRunning() || m_mediaKeys->isStarting() || !intercept)) {
            refreshKeyEligibility();
            return;
        }
        // Reached when the grant or the active session is gone, or when the setting is on and the
        // helper has ended. The stop must come before start() below, which leaves a tap alone as
        // long as it still has its connection, even a dead one.
        m_mediaKeys->stop();
        if (active) {
            m_services.recorder.record(QStringLiteral("media-keys-rebuilt"),
                { { QStringLiteral("granted"),
                    granted ? QStringLiteral("true") : QStringLiteral("false") } });
        } else {
            m_services.recorder.record(QStringLiteral("media-keys-stopped"),
                { { QStringLiteral("session"), QStringLiteral("inactive") } });
        }
    }
    // The grant is not tested here because start() refuses without it. With the setting off, an
    // existing tap gets claims that take nothing.
    if (!intercept || !active) {
        refreshKeyEligibility();
        return;
    }
    if (!m_mediaKeys) {
        QPointer<KeyRouting> self(this);
        m_mediaKeys = std::make_unique<MediaKeyTap>(m_services.keyHelper, m_services.pointer,
            m_services.access, [self](MediaKey key, KeyModifiers modifiers, std::optional<QPointF> pointer) {
                if (self)
                    self->handle(key, modifiers, pointer);
            });
        connect(m_mediaKeys.get(), &MediaKeyTap::startSettled, this, [this](bool serving) {
            if (serving)
                m_services.recorder.record(QStringLiteral("media-keys-started"));
        });
    }
    // The helper is told what it takes as it starts, so no key goes by under stale claims.
    refreshKeyEligibility();
    // A start that fails leaves the tap not started, so the next call of startMediaKeys() tries
    // again.
    m_mediaKeys->start();
}

void KeyRouting::observe(Notifications& hub)
{
    connect(&hub, &Notifications::posted, this, [this](const QString& name) {
        if (name == Notifications::accessibilityChanged || name == Notifications::keysChanged)
            QMetaObject::invokeMethod(this, &KeyRouting::startMediaKeys, Qt::QueuedConnection);
    });
}

void KeyRouting::handle(MediaKey key, KeyModifiers modifiers, std::optional<QPointF> pointer)
{
    const double step = KeyRoutingRules::step(m_model.keyStep(), m_model.fineStepDivisor(), modifiers);
    switch (key) {
    case MediaKey::brightnessUp:
    case MediaKey::brightnessDown: {
        if (!pointer)
            pointer = m_services.pointer.location();
        const double by = key == MediaKey::brightnessUp ? step : -step;
        for (const QString& displayKey : m_model.targetRows(pointer))
            m_model.step(PresetLevel::brightness, by, displayKey);
        return;
    }
    case MediaKey::volumeUp:
    case MediaKey::volumeDown:
    case MediaKey::mute: {
        // Read again because the press arrives through a queued call: the sound output may have
        // moved off the display since the key was claimed, and the key then does nothing.
        const std::optional<QString> speakers = m_model.keyRoutingSnapshot().speakerDisplay;
        if (!speakers)
            return;
        if (key == MediaKey::mute)
            m_model.toggleMute(*speakers);
        else
            m_model.step(PresetLevel::volume, key == MediaKey::volumeUp ? step : -step, *speakers);
        return;
    }
    }
}

} // namespace Lumivane
