#pragma once

#include "LumivaneCore/AudioDevice.h"
#include "LumivaneCore/StrayPlayback.h"
#include "SoundSlider.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <optional>

namespace Lumivane {

// What the row of one sound device shows: its line (active mark, symbol, name and aside), the slider
// under it, and whether the notes of sound playing elsewhere follow it. Worked out afresh from the model
// at each redraw.
struct AudioDeviceRow
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString aside MEMBER aside)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(QString activeMark MEMBER activeMark)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(bool makesActiveOnClick MEMBER makesActiveOnClick)
    Q_PROPERTY(bool showsSlider MEMBER showsSlider)
    Q_PROPERTY(Lumivane::SoundSlider slider MEMBER slider)
    Q_PROPERTY(bool showsStrayNotes MEMBER showsStrayNotes)

public:
    // The speakers of the monitor that an output device stands for, as the model has them.
    struct Monitor
    {
        std::optional<double> volume;
        bool muted = false;

        friend bool operator==(const Monitor&, const Monitor&) = default;
    };

    QString name;
    // The text in parentheses after the name; empty for none.
    QString aside;
    bool active = false;
    QString activeMark;
    QString symbol;
    QString tooltip;
    // Clicking a device not in use makes it the default of its direction; clicking the one in use does
    // nothing.
    bool makesActiveOnClick = false;
    bool showsSlider = false;
    // Meaningful only when showsSlider.
    SoundSlider slider;
    // The active output lists the programs that still play elsewhere.
    bool showsStrayNotes = false;

    // The row of `device`. `monitor` is the monitor whose speakers the device is, when it is one; `strays`
    // are the model's stray playbacks; `allowSlider` says whether this place shows sliders at all.
    // Program names are joined as `locale` joins a list.
    static AudioDeviceRow make(const AudioDevice& device, const std::optional<Monitor>& monitor,
        const QList<StrayPlayback>& strays, bool allowSlider, const QLocale& locale = QLocale());

    friend bool operator==(const AudioDeviceRow&, const AudioDeviceRow&) = default;
};

} // namespace Lumivane
