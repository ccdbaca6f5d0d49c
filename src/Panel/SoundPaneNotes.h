#pragma once

#include "LumivaneCore/AudioDevice.h"

#include <QList>
#include <QString>

namespace Lumivane {

// The words of the sound pane's two cards, and the note a card shows when its list is empty.
namespace SoundPaneNotes {

inline const QString outputTitle = QStringLiteral("Output");
inline const QString outputCaption = QStringLiteral(
    "Click a device to play through it. Each keeps its own volume; a monitor's is its own speakers.");
inline const QString inputTitle = QStringLiteral("Input");
inline const QString inputCaption
    = QStringLiteral("Click a microphone to record from it. Its level is how loud it hears you.");

// "No sound output." when there is no output; empty otherwise.
QString outputNote(const QList<AudioDevice>& outputs);
// "No microphone." when there is no input; empty otherwise.
QString inputNote(const QList<AudioDevice>& inputs);
// A rule stands between rows: before every device but the first. A monitor's speakers row always follows
// a rule, empty note or not.
bool ruleBeforeDevice(int index);

} // namespace SoundPaneNotes

} // namespace Lumivane
