#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace Lumivane {

// Which monitor each HDMI or DisplayPort sound output plays to, by the monitor's own name as its
// graphics driver passes it to the sound driver.
//
// The exact answer is the sound card's "ELD" control of the output's PCM device. Where the card's
// controls cannot be read (no access to its device node), the card's text pages in /proc name the
// monitors on its pins without saying which pin feeds which PCM device: they name an output only when it
// is the one output of the card that the sound server sees plugged in and exactly one monitor is plugged
// into the card.
class AlsaMonitorNames
{
public:
    struct Options
    {
        // Where the sound device nodes (snd/controlC<N>) and the kernel's text pages (asound/) are.
        QString devRoot = QStringLiteral("/dev");
        QString procRoot = QStringLiteral("/proc");
    };

    // An output as the sound driver numbers it: the card and the PCM device on it.
    struct Output
    {
        int card = -1;
        int device = -1;
        // The sound server sees something plugged into the output's connector.
        bool plugged = false;

        bool operator==(const Output&) const = default;
    };

    AlsaMonitorNames();
    explicit AlsaMonitorNames(Options options);

    // The monitor's name for each of the digital video outputs, in their order; none where no monitor
    // is plugged in, it names none, or it cannot be told apart.
    std::vector<std::optional<QString>> names(const std::vector<Output>& outputs) const;

private:
    std::optional<QString> fromProc(const Output& output, const std::vector<Output>& outputs) const;

    Options m_options;
};

} // namespace Lumivane
