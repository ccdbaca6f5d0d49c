#pragma once

#include "LumivaneCore/AudioDevice.h"

#include <QList>
#include <QString>

namespace Lumivane {

// What the panel's sound block lists: the output in use with its slider and at most three others to
// switch to, a link counting the rest, and the folding list of inputs.
namespace MenuSoundSection {

inline constexpr int otherOutputsShown = 3;

inline const QString heading = QStringLiteral("Sound");
inline const QString settingsLink = QStringLiteral("Sound Settings…");
inline const QString noOutput = QStringLiteral("No sound output.");
inline const QString inputTitle = QStringLiteral("Input");

// The outputs shown, in list order: the active ones and the first three others. Each shows its slider
// only when it is in use.
QList<AudioDevice> shownOutputs(const QList<AudioDevice>& outputs);
// The outputs not in use beyond the three shown; 0 when none is left out.
int moreCount(const QList<AudioDevice>& outputs);
// The link to the rest, as "2 more in Sound Settings…"; empty when none is left out.
QString moreLink(const QList<AudioDevice>& outputs);

// The name after "Input" on the folded header: the first input in use, else nothing.
QString activeInputName(const QList<AudioDevice>& inputs);
QString inputChevron(bool showsInput);
QString inputAccessibilityValue(bool showsInput);

} // namespace MenuSoundSection

} // namespace Lumivane
