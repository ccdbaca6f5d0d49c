#pragma once

#include "AppModel/SettingsPane.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace Lumivane {

// The words of each Settings pane: its rail row, page header and folio, and its page guide.
namespace SettingsPaneTexts {

// Every pane, in rail order.
QList<SettingsPane> railOrder();
// The pane `step` rows from `pane` on the rail, held at the rail's ends.
SettingsPane railNeighbour(SettingsPane pane, int step);
QString title(SettingsPane pane);
// The symbol name of its rail row.
QString symbol(SettingsPane pane);
// One sentence on what the pane is for: the folio's line and the guide's summary.
QString summary(SettingsPane pane);
// The guide's lines, in order; times in them as `locale` writes times. Without a tray they send the
// reader to nothing that is not there.
QStringList instructions(SettingsPane pane, const QLocale& locale = QLocale(), bool tray = true);
// The panes the guide links to, in order; never empty.
QList<SettingsPane> related(SettingsPane pane);

} // namespace SettingsPaneTexts

} // namespace Lumivane
