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
        // Sound devices and the on-screen display.
        { QStringLiteral("circle"), QStringLiteral("circle") },
        { QStringLiteral("largecircle.fill.circle"), QStringLiteral("largecircle-fill-circle") },
        { QStringLiteral("speaker.wave.2"), QStringLiteral("speaker-wave-2") },
        { QStringLiteral("speaker.wave.2.fill"), QStringLiteral("speaker-wave-2-fill") },
        { QStringLiteral("speaker.slash"), QStringLiteral("speaker-slash") },
        { QStringLiteral("speaker.slash.fill"), QStringLiteral("speaker-slash-fill") },
        { QStringLiteral("mic"), QStringLiteral("mic") },
        { QStringLiteral("mic.fill"), QStringLiteral("mic-fill") },
        { QStringLiteral("mic.slash"), QStringLiteral("mic-slash") },
        { QStringLiteral("display"), QStringLiteral("display") },
        { QStringLiteral("desktopcomputer"), QStringLiteral("desktopcomputer") },
        { QStringLiteral("laptopcomputer"), QStringLiteral("laptopcomputer") },
        { QStringLiteral("macmini"), QStringLiteral("macmini") },
        { QStringLiteral("hifispeaker"), QStringLiteral("hifispeaker") },
        { QStringLiteral("headphones"), QStringLiteral("headphones") },
        { QStringLiteral("airplayaudio"), QStringLiteral("airplayaudio") },
        { QStringLiteral("chevron.right"), QStringLiteral("chevron-right") },
        { QStringLiteral("exclamationmark.circle"), QStringLiteral("exclamationmark-circle") },
        { QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("exclamationmark-triangle-fill") },
        { QStringLiteral("sun.max.fill"), QStringLiteral("sun-max-fill") },
        { QStringLiteral("circle.righthalf.filled"), QStringLiteral("circle-righthalf-filled") },
        { QStringLiteral("airpods"), QStringLiteral("headphones") },
        { QStringLiteral("airpodspro"), QStringLiteral("headphones") },
        { QStringLiteral("airpods.max"), QStringLiteral("headphones") },
        { QStringLiteral("airpods.gen3"), QStringLiteral("headphones") },
    };
    return table;
}

} // namespace

QString path(const QString& symbol)
{
    const auto file = files().constFind(symbol);
    if (file == files().constEnd())
        return {};
    return QStringLiteral(":/qt/qml/Deck/icons/%1.svg").arg(*file);
}

QStringList symbols()
{
    QStringList names = files().keys();
    names.sort();
    return names;
}

} // namespace Lumivane::IconRegistry
