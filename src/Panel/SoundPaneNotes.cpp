/*
 * Chooses the sound pane's empty-list notes and row rules; a non-empty list gives a null QString,
 * which isEmpty() also reports as empty.
 */
#include "SoundPaneNotes.h"

namespace Lumivane {

QString SoundPaneNotes::outputNote(const QList<AudioDevice>& outputs)
{
    return outputs.isEmpty() ? QStringLiteral("No sound output.") : QString();
}

QString SoundPaneNotes::inputNote(const QList<AudioDevice>& inputs)
{
    return inputs.isEmpty() ? QStringLiteral("No microphone.") : QString();
}

bool SoundPaneNotes::ruleBeforeDevice(int index)
{
    return index > 0;
}

} // namespace Lumivane
