#pragma once

#include "KeyRoutingModel.h"
#include "MediaKeyTap.h"

#include <QObject>
#include <memory>

namespace Lumivane {

class FlightRecorder;
class InputAccess;
class KeyHelperLauncher;
class Notifications;
class PointerPosition;
class SessionEvents;

// Turns the media-key tap into the keys the user sees: keeps its claims current, keeps a working tap
// while the settings ask for one, and carries out each key it hands over through the model. No tap runs
// while the input grant is missing or another session has the seat: its keystrokes must not pass
// through this process.
class KeyRouting : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        KeyHelperLauncher& keyHelper;
        PointerPosition& pointer;
        InputAccess& access;
        FlightRecorder& recorder;
        // Its changes of the session's active state stop and start the tap at once.
        SessionEvents& session;
    };

    KeyRouting(KeyRoutingModel& model, Services services, QObject* parent = nullptr);
    ~KeyRouting() override;

    // Replaces the tap's claims from the model; nothing more when there is no tap yet.
    void refreshKeyEligibility();
    // Makes sure a working tap runs when the settings ask for one (rebuilding a dead one) and none runs
    // without the grant or an active session, then refreshes the claims. Run at launch and on every
    // change of access, key settings, session activity or activation. Never waits for the key helper:
    // the tap takes keys from the helper's first report on.
    void startMediaKeys();
    // Re-tests the tap and refreshes the claims on every "app.vane.accessibilityChanged" and
    // "app.vane.keysChanged", each time in a call of its own after the posting returned. Screen changes
    // call refreshKeyEligibility() and the application becoming active startMediaKeys().
    void observe(Notifications& hub);
    // Carries out one taken key. Brightness keys go to the key target's rows for the pointer location
    // the press was decided at, or the location now when the decision did not need one.
    void handle(MediaKey key, KeyModifiers modifiers, std::optional<QPointF> pointer = std::nullopt);

    // The tap, once made; for the views and tests.
    MediaKeyTap* mediaKeys() const { return m_mediaKeys.get(); }

private:
    KeyRoutingModel& m_model;
    Services m_services;
    std::unique_ptr<MediaKeyTap> m_mediaKeys;
};

} // namespace Lumivane
