/*
 * Builds the sentence and button state for one stray program. The stray's id decides between
 * advice to restart playback and an offer to move it, while a running move disables the button in
 * both cases.
 */
#include "StrayNote.h"

namespace Lumivane {

StrayNote StrayNote::make(const StrayPlayback& stray, const QSet<QString>& unmoved, bool movingSound)
{
    const QString app = displayName(stray.player.app);
    StrayNote note;
    if (unmoved.contains(stray.id())) {
        note.text = app + QStringLiteral(" is still playing on ") + stray.deviceName
            + QStringLiteral(". Pause it and play it again.");
        note.showsMoveButton = false;
    } else {
        note.text
            = app + QStringLiteral(" is playing on ") + stray.deviceName + QStringLiteral(", not here.");
    }
    note.moveEnabled = !movingSound;
    return note;
}

// "rhythmbox" becomes "Rhythmbox"; an empty name comes back empty, as there is no first character
// to read.
QString StrayNote::displayName(const QString& app)
{
    if (app.isEmpty())
        return app;
    // The first character may be a surrogate pair, and upper-casing may lengthen it ("ß" gives "SS").
    const qsizetype firstLength = app.at(0).isHighSurrogate() && app.size() > 1 ? 2 : 1;
    return app.left(firstLength).toUpper() + app.mid(firstLength);
}

} // namespace Lumivane
