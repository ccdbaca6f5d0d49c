#pragma once

#include "Backlight.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Lumivane {

// A scriptable brightness service with built-in panels. Nothing happens on its own: tests set levels,
// refusals and notices, and read back what was set, announced and registered.
class SimulatedBacklight final : public Backlight
{
public:
    bool isAvailable() const override;
    std::optional<bool> canChangeBrightness(std::uint32_t displayID) const override;
    std::optional<float> brightness(std::uint32_t displayID) const override;
    bool setBrightness(std::uint32_t displayID, float level) override;
    void announceBrightness(std::uint32_t displayID, float level) override;
    bool hasChangeNotices() override;
    bool registerForChanges(std::uint32_t displayID, ChangeNotice notice) override;
    void unregisterForChanges(std::uint32_t displayID) override;

    // The whole service is there (true by default).
    void setAvailable(bool available);
    // Change notices can be registered for (true by default).
    void setChangeNoticesAvailable(bool available);
    // The service has a way to announce a change (true by default); announcements are recorded.
    void setAnnounces(bool announces);

    // Adds a panel, or resets it, at the given level; it can be read, set and watched.
    void addPanel(std::uint32_t displayID, float level);
    void removePanel(std::uint32_t displayID);
    // What the service answers about changing the panel; nothing when it cannot tell.
    void setCanChange(std::uint32_t displayID, std::optional<bool> canChange);
    void setReadFails(std::uint32_t displayID, bool fails);
    void setSetFails(std::uint32_t displayID, bool fails);
    void setRegistrationFails(std::uint32_t displayID, bool fails);

    std::optional<float> panelLevel(std::uint32_t displayID) const;
    std::vector<std::pair<std::uint32_t, float>> setRequests() const;
    std::vector<std::pair<std::uint32_t, float>> announcements() const;
    std::vector<std::uint32_t> registeredDisplays() const;

    // Delivers a notice as the service would: to the display's registration, when there is one. Returns
    // whether it was delivered.
    bool postNotice(std::uint32_t displayID, const QVariantMap& details);
    // A notice with the panel's new level as "value", after changing it as another program would.
    bool changeFromOutside(std::uint32_t displayID, float level);

private:
    struct Panel
    {
        float level = 0;
        std::optional<bool> canChange = true;
        bool readFails = false;
        bool setFails = false;
        bool registrationFails = false;
    };

    mutable std::mutex m_mutex;
    bool m_available = true;
    bool m_changeNotices = true;
    bool m_announces = true;
    std::map<std::uint32_t, Panel> m_panels;
    std::map<std::uint32_t, ChangeNotice> m_registrations;
    std::vector<std::pair<std::uint32_t, float>> m_setRequests;
    std::vector<std::pair<std::uint32_t, float>> m_announcements;
};

} // namespace Lumivane
