#pragma once

#include "DarkModeSwitch.h"

#include <mutex>

namespace Lumivane {

// A desktop appearance that a test sets, reads and makes fail; safe from any thread.
class SimulatedDarkModeSwitch final : public DarkModeSwitch
{
public:
    std::optional<bool> isDark() override
    {
        std::lock_guard lock(m_mutex);
        return m_dark;
    }
    bool canSet() override
    {
        std::lock_guard lock(m_mutex);
        return m_error.isEmpty();
    }
    Outcome setDark(bool dark) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_error.isEmpty())
            return { false, m_error };
        m_dark = dark;
        ++m_sets;
        return { true, {} };
    }

    void setCurrent(std::optional<bool> dark)
    {
        std::lock_guard lock(m_mutex);
        m_dark = dark;
    }
    // Every set fails with this text from now on; empty: sets work.
    void failWith(QString error)
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(error);
    }
    int sets() const
    {
        std::lock_guard lock(m_mutex);
        return m_sets;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<bool> m_dark = false;
    QString m_error;
    int m_sets = 0;
};

} // namespace Lumivane
