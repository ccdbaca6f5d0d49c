#pragma once

#include "InputAccess.h"

#include <QList>
#include <mutex>

namespace Lumivane {

// Input access that a test grants, refuses and watches.
class SimulatedInputAccess final : public InputAccess
{
public:
    bool isGranted() const override;
    Reset resetStaleRecord() override;
    void prompt() override;
    QUrl settingsUrl() const override;
    bool open(const QUrl& url) override;
    void showWhereToGrant() override;

    void setGranted(bool granted);
    // Whether the desktop's handler starts for the addresses opened from now on.
    void setOpens(bool opens);
    // What every reset answers from now on; each reset counts in resets().
    void setResetAnswer(Reset answer);

    int resets() const;
    int prompts() const;
    QList<QUrl> opened() const;
    int placesShown() const;

private:
    mutable std::mutex m_mutex;
    bool m_granted = false;
    Reset m_resetAnswer;
    int m_resets = 0;
    int m_prompts = 0;
    QList<QUrl> m_opened;
    bool m_opens = true;
    int m_placesShown = 0;
};

} // namespace Lumivane
