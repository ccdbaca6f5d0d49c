/*
 * Picks the symbol for a device from three sources in falling order of precision: the product id
 * in its model UID, words in its name, then its transport code. Inputs need only the transport.
 * Each test returns at once, so the order of the tests decides the result when several would
 * match.
 */
#include "AudioDevice.h"

#include "Platform/AudioSystem.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace Lumivane {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    return std::any_of(
        parts.begin(), parts.end(), [&](const char* part) { return text.contains(QLatin1String(part)); });
}

} // namespace

QString AudioDevice::symbol() const
{
    // Inputs leave here, so a headset's microphone gets a microphone symbol and never reaches the
    // headphone tests.
    if (!isOutput)
        return transport == fourCharCode("bltn") ? QStringLiteral("mic") : QStringLiteral("mic.fill");
    if (const auto headphones = headphonesSymbol(modelUID, name))
        return *headphones;
    // Names are tried before transport because they say more: a built-in output called "MacBook
    // Speakers" gives "laptopcomputer", not "speaker.wave.2". Lowering the name once lets the
    // lower-case parts below match any spelling.
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("macbook")))
        return QStringLiteral("laptopcomputer");
    if (lower.contains(QLatin1String("mac mini")))
        return QStringLiteral("macmini");
    if (lower.contains(QLatin1String("imac")))
        return QStringLiteral("desktopcomputer");
    if (containsAny(lower, { "display", "monitor" }))
        return QStringLiteral("display");
    if (transport == fourCharCode("airp"))
        return QStringLiteral("airplayaudio");
    if (transport == fourCharCode("blue") || transport == fourCharCode("blea"))
        return QStringLiteral("headphones");
    if (transport == fourCharCode("bltn"))
        return QStringLiteral("speaker.wave.2");
    if (transport == fourCharCode("dprt") || transport == fourCharCode("hdmi"))
        return QStringLiteral("display");
    // Reached by outputs with an unknown transport (0) or one not tested above.
    return QStringLiteral("hifispeaker");
}

std::optional<QString> AudioDevice::headphonesSymbol(const QString& modelUID, const QString& name)
{
    // "200e 4c" yields 0x200E and so "airpodspro", whatever the user has named the device. An id
    // missing from the table falls through to the name.
    if (const auto product = appleProductID(modelUID)) {
        const auto found = appleHeadphones().constFind(*product);
        if (found != appleHeadphones().constEnd())
            return *found;
    }
    const QString lower = name.toLower();
    // First match wins, so the longer names come before the ones they contain.
    static const std::array<std::pair<const char*, const char*>, 7> byName { {
        { "airpods max", "airpods.max" },
        { "airpods pro", "airpodspro" },
        { "airpods", "airpods" },
        { "studio buds", "beats.studiobuds" },
        { "fit pro", "beats.fitpro" },
        { "powerbeats", "beats.powerbeatspro" },
        { "beats", "beats.headphones" },
    } };
    for (const auto& [part, symbol] : byName) {
        if (lower.contains(QLatin1String(part)))
            return QString::fromLatin1(symbol);
    }
    // Generic words come last, since "buds" would also match "studio buds" and lose its own
    // symbol.
    if (containsAny(lower, { "headphone", "headset", "buds", "earphone", "wh-", "wf-", "quietcomfort" }))
        return QStringLiteral("headphones");
    return std::nullopt;
}

std::optional<quint16> AudioDevice::appleProductID(const QString& modelUID)
{
    // Lower-casing lets "4C" pass as "4c"; skipping empty parts tolerates repeated spaces.
    const QStringList pieces = modelUID.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Apple's Bluetooth company identifier is 0x4C.
    if (pieces.size() != 2 || pieces.at(1) != QLatin1String("4c"))
        return std::nullopt;
    bool ok = false;
    const qulonglong product = pieces.at(0).toULongLong(&ok, 16);
    // The range check comes before the narrowing: "1200e 4c" would otherwise be cut to 0x200E and
    // pass for a known product.
    if (!ok || product > 0xFFFF)
        return std::nullopt;
    return quint16(product);
}

const QHash<quint16, QString>& AudioDevice::appleHeadphones()
{
    static const QHash<quint16, QString> headphones {
        { 0x200A, QStringLiteral("airpods.max") },
        { 0x201F, QStringLiteral("airpods.max") },
        { 0x2002, QStringLiteral("airpods") },
        { 0x200F, QStringLiteral("airpods") },
        { 0x2013, QStringLiteral("airpods.gen3") },
        { 0x200E, QStringLiteral("airpodspro") },
        { 0x2014, QStringLiteral("airpodspro") },
        { 0x2024, QStringLiteral("airpodspro") },
    };
    return headphones;
}

} // namespace Lumivane
