#pragma once

#include "GlobalHotKeys.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace Lumivane {

// Hot keys as passive key grabs on the X server's root window, one for each state of Caps Lock and
// Num Lock. A grab refused with BadAccess means another client holds the combination. Every wait for the
// server ends within a short deadline.
class XcbGlobalHotKeys final : public GlobalHotKeys
{
    Q_OBJECT

public:
    // The display to grab on; empty: none (a Wayland session or no X server).
    explicit XcbGlobalHotKeys(QByteArray displayName, QObject* parent = nullptr);
    ~XcbGlobalHotKeys() override;

    // The display of this session's X server; empty in a Wayland session.
    static QByteArray sessionDisplay();
    // The X modifier mask of the modifiers (Control, Mod1 for Alt, Shift, Mod4 for Super).
    static std::uint16_t modifierMask(KeyModifiers modifiers);
    // The lock states a grab is made for: none, Caps Lock, Num Lock (the modifier it is mapped to) and both.
    static std::vector<std::uint16_t> lockVariants(std::uint16_t numLockMask);

    bool isAvailable() override;
    Registration registerHotKey(HotKeyID id, std::uint32_t keysym, KeyModifiers modifiers) override;
    void unregisterHotKey(HotKeyID id) override;

private:
    struct Connection;
    struct Grab
    {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
    };

    Connection* connection();
    std::vector<std::uint8_t> keycodesFor(std::uint32_t keysym);
    // The modifier Num Lock is mapped to; Mod2, where X servers put it, when the server does not say.
    std::uint16_t numLockMask();
    void ungrab(const Grab& grab);
    void readEvents();

    const QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<std::pair<HotKeyID, Grab>> m_grabs;
};

} // namespace Lumivane
