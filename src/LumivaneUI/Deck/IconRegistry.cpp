/*
 * Maps symbol names to the resource paths of SVG icons through one fixed table, which path()
 * searches and symbols() lists.
 */
#include "IconRegistry.h"

#include <QHash>

namespace Lumivane::IconRegistry {

namespace {

const QHash<QString, QString>& files()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("checkmark"), QStringLiteral("checkmark") },
        { QStringLiteral("chevron.down"), QStringLiteral("chevron-down") },
        { QStringLiteral("chevron.up"), QStringLiteral("chevron-up") },
        { QStringLiteral("plus"), QStringLiteral("plus") },
        { QStringLiteral("minus"), QStringLiteral("minus") },
        { QStringLiteral("xmark"), QStringLiteral("xmark") },
        { QStringLiteral("trash"), QStringLiteral("trash") },
    };
    return table;
}

} // namespace

QString path(const QString& symbol)
{
    const auto file = files().constFind(symbol);
    // A symbol outside the table gives an empty string, so callers can tell it from a real path.
    if (file == files().constEnd())
        return {};
    // "chevron.down" becomes ":/qt/qml/Deck/icons/chevron-down.svg".
    return QStringLiteral(":/qt/qml/Deck/icons/%1.svg").arg(*file);
}

QStringList symbols()
{
    // QHash keeps no fixed order, so the sort makes the list the same on each run.
    QStringList names = files().keys();
    names.sort();
    return names;
}

} // namespace Lumivane::IconRegistry
