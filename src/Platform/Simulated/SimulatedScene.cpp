/*
 * Turns a JSON description of a machine into devices on a SimulatedPlatform. load() picks the
 * built-in scene or a file and passes the object to apply(), which sets up monitors, the built-in
 * display, light sensors and sound in that order. The helpers return an error text on failure and
 * an empty optional on success, the reverse of the value parsers number() and fraction(), where
 * empty means refused. The first error ends the work, and devices added before it stay on the
 * platform.
 */
#include "SimulatedScene.h"

#include "SimulatedEDID.h"
#include "SimulatedMonitor.h"
#include "SimulatedPlatform.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <map>

namespace Lumivane::SimulatedScene {

namespace {

// Must stay valid JSON, as defaultScene() parses it without looking at the parse error and a slip
// would give an empty scene. The three monitors cover different cases: DP-1 keeps the simulated
// monitor's own features, HDMI-A-1 replaces them, and DP-2 acknowledges nothing. The space in "usb
// " fills the transport to four characters.
const char* const defaultSceneText = R"scene({
  "monitors": [
    { "connector": "DP-1", "number": 101, "vendor": "0x10AC", "model": "0xA0C4", "serial": 4097,
      "name": "Vantage 27" },
    { "connector": "HDMI-A-1", "number": 102, "vendor": "0x1E6D", "model": "0x5B09", "serial": 8194,
      "name": "LG Monitor",
      "features": { "0x10": [70, 100], "0x12": [70, 100], "0x60": [17, 18], "0x62": [20, 100],
                    "0x8D": [2, 2], "0xD6": [1, 5], "0xDF": [514, 65535], "0xF4": [144, 255] },
      "capabilities": "(prot(monitor)type(LCD)model(LG Monitor)cmds(01 02 03 0C E3 F3)vcp(10 12 60(0F 11 12) 62 8D(01 02) D6(01 04 05) DF F4)mccs_ver(2.1))" },
    { "connector": "DP-2", "number": 103, "vendor": "0x4C2D", "model": "0x0F3A", "serial": 12291,
      "name": "Office 24", "fault": "ddcOff" }
  ],
  "builtIn": { "connector": "eDP-1", "number": 1, "vendor": "0x30E4", "model": "0x0641", "serial": 0,
               "name": "", "backlight": 0.7 },
  "lightSensors": [ { "name": "als", "lux": 320 } ],
  "audio": {
    "outputs": [
      { "id": 1, "name": "Built-in Speakers", "transport": "bltn", "volume": 0.5, "muted": false },
      { "id": 2, "name": "Vantage 27", "transport": "hdmi", "volume": 0.8, "muted": false,
        "monitorName": "Vantage 27" },
      { "id": 3, "name": "USB Headset", "transport": "usb ", "volume": 0.35, "muted": false }
    ],
    "inputs": [
      { "id": 11, "name": "Built-in Microphone", "transport": "bltn", "volume": 0.6, "muted": false },
      { "id": 12, "name": "USB Headset Microphone", "transport": "usb ", "volume": 0.7, "muted": false }
    ],
    "defaultOutput": 1,
    "defaultInput": 11
  }
})scene";

// The words a scene may use for "fault", matched with case. A new SimulatedMonitor::Fault needs an
// entry here before a scene can name it. The map is built on the first call and kept, so iterators
// from separate calls can be compared.
const std::map<QString, SimulatedMonitor::Fault>& faults()
{
    using Fault = SimulatedMonitor::Fault;
    static const std::map<QString, Fault> names {
        { QStringLiteral("none"), Fault::None },
        { QStringLiteral("noReply"), Fault::NoReply },
        { QStringLiteral("nullMessage"), Fault::NullMessage },
        { QStringLiteral("badChecksum"), Fault::BadChecksum },
        { QStringLiteral("writeError"), Fault::WriteError },
        { QStringLiteral("readError"), Fault::ReadError },
        { QStringLiteral("writeOnly"), Fault::WriteOnly },
        { QStringLiteral("asleep"), Fault::Asleep },
        { QStringLiteral("ddcOff"), Fault::DDCOff },
        { QStringLiteral("endlessCapabilities"), Fault::EndlessCapabilities },
    };
    return names;
}

// A whole number from a JSON number or "0x" text, within [0, maximum].
std::optional<quint64> number(const QJsonValue& value, quint64 maximum)
{
    // JSON numbers arrive as doubles, so fractions are refused by comparing with the floor: 2.5
    // fails because its floor is 2. The range is checked before the cast, which would be undefined
    // for a negative or too large value.
    if (value.isDouble()) {
        const double given = value.toDouble();
        if (given < 0 || given > double(maximum) || std::floor(given) != given)
            return std::nullopt;
        return quint64(given);
    }
    if (value.isString()) {
        const QString text = value.toString();
        bool ok = false;
        // Only the prefix selects base 16: "0x10" is 16, while "10" is ten. Feature codes come
        // through here as well, since the keys of a JSON object are text.
        const quint64 parsed = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
            ? text.mid(2).toULongLong(&ok, 16)
            : text.toULongLong(&ok, 10);
        if (ok && parsed <= maximum)
            return parsed;
    }
    return std::nullopt;
}

// Accepts a JSON number from 0 to 1, both ends included; text such as "0.5" is refused. The
// comparisons are negated so that a NaN would fail them too.
std::optional<double> fraction(const QJsonValue& value)
{
    if (!value.isDouble() || !(value.toDouble() >= 0) || !(value.toDouble() <= 1))
        return std::nullopt;
    return value.toDouble();
}

// What external monitors and the built-in display have in common. The path also serves as the key
// that ties a display to its link EDID and its monitor service.
struct Display
{
    QString path;
    std::uint32_t number = 0;
    QByteArray edid;
};

// Fills display only once every check has passed; on an error it is left as it was. The what text
// opens the message, so the reader can tell which entry is wrong.
std::optional<QString> readDisplay(const QJsonObject& object, const QString& what, Display& display)
{
    const QString connector = object.value(QStringLiteral("connector")).toString();
    // Accepts "DP-1", "eDP-1" and "HDMI-A-1", but not "DP1" or an empty text. A missing key reads
    // as empty text and is refused here.
    if (!QRegularExpression(QStringLiteral("^[A-Za-z]+(-[A-Za-z])?-[0-9]+$")).match(connector).hasMatch())
        return what + QStringLiteral(": \"connector\" must name a connector such as \"DP-1\"");
    const auto numberValue
        = number(object.value(QStringLiteral("number")), std::numeric_limits<std::uint32_t>::max());
    const auto vendor = number(object.value(QStringLiteral("vendor")), 0xFFFF);
    const auto model = number(object.value(QStringLiteral("model")), 0xFFFF);
    // A missing serial counts as 0, while one that is present but malformed is still an error.
    const auto serial = number(object.value(QStringLiteral("serial")).isUndefined()
            ? QJsonValue(0)
            : object.value(QStringLiteral("serial")),
        std::numeric_limits<std::uint32_t>::max());
    if (!numberValue || !vendor || !model || !serial)
        return what + QStringLiteral(": \"number\", \"vendor\" and \"model\" must be numbers in range");
    display.path = QStringLiteral("/sys/class/drm/card0-") + connector;
    display.number = std::uint32_t(*numberValue);
    display.edid = SimulatedEDID::make(quint16(*vendor), quint16(*model), std::uint32_t(*serial),
        object.value(QStringLiteral("name")).toString());
    return std::nullopt;
}

std::optional<QString> applyMonitor(const QJsonObject& object, int index, SimulatedPlatform& platform)
{
    // Counts from one for the reader: the entry at index 0 is "monitor 1".
    const QString what = QStringLiteral("monitor %1").arg(index + 1);
    Display display;
    if (auto error = readDisplay(object, what, display))
        return error;
    // Uses the virtual clock even when the platform runs on system time, so reply delays pass only
    // as that clock moves. The path becomes the monitor's id.
    auto monitor = std::make_shared<SimulatedMonitor>(platform.virtualClock(), display.path);
    if (object.contains(QStringLiteral("features"))) {
        const QJsonObject features = object.value(QStringLiteral("features")).toObject();
        // A given list replaces the monitor's own features rather than adding to them, so an empty
        // object leaves it with none.
        monitor->clearFeatures();
        for (auto it = features.begin(); it != features.end(); ++it) {
            const auto code = number(it.key(), 0xFF);
            const QJsonArray pair = it.value().toArray();
            // The size is tested first, so a pair of the wrong length leaves both values empty and
            // is refused below. For example, "0x12": [70, 100] gives code 18 with current 70 and
            // maximum 100.
            const auto current = pair.size() == 2 ? number(pair.at(0), 0xFFFF) : std::nullopt;
            const auto maximum = pair.size() == 2 ? number(pair.at(1), 0xFFFF) : std::nullopt;
            if (!code || !current || !maximum)
                return what + QStringLiteral(": a feature is a code and [current, maximum]");
            monitor->setFeature(
                std::uint8_t(*code), { std::uint16_t(*current), std::uint16_t(*maximum), 0x00 });
        }
    }
    if (object.contains(QStringLiteral("capabilities")))
        monitor->setCapabilities(object.value(QStringLiteral("capabilities")).toString().toLatin1());
    if (object.contains(QStringLiteral("fault"))) {
        const auto fault = faults().find(object.value(QStringLiteral("fault")).toString());
        if (fault == faults().end())
            return what + QStringLiteral(": unknown \"fault\"");
        std::int32_t status = SimulatedMonitor::notAcknowledged;
        if (object.contains(QStringLiteral("faultStatus"))) {
            // The limit is the largest std::int32_t, so the cast below cannot overflow.
            const auto given = number(object.value(QStringLiteral("faultStatus")), 0x7FFFFFFF);
            if (!given)
                return what + QStringLiteral(": \"faultStatus\" is a positive error number");
            status = std::int32_t(*given);
        }
        monitor->setFault(fault->second, status);
    }
    // Without the key, number() gives nothing and the monitor keeps its delay of zero.
    if (const auto delay = number(object.value(QStringLiteral("replyDelayMs")), 10'000))
        monitor->setMinimumReplyDelay(std::chrono::milliseconds(*delay));

    // Registration starts only after the whole entry has been read, so a refused monitor leaves
    // nothing behind. The display list, the link EDID and the service must all get the same path.
    platform.simulatedDisplayList().addDisplay(
        { display.number, 0, false, display.path, display.edid, std::nullopt });
    // Every screen has gamma tables, as every output of an X server does.
    platform.simulatedGammaTables().addDisplay(display.number, {});
    platform.simulatedDisplayList().setLinkEDID(display.path, display.edid);
    platform.simulatedAVServices().addService({ display.path, monitor, std::nullopt });
    return std::nullopt;
}

// Adds no SimulatedMonitor and no service, so this display has no DDC/CI; its brightness comes
// from the backlight panel, which exists only if the scene gives a level.
std::optional<QString> applyBuiltIn(const QJsonObject& object, SimulatedPlatform& platform)
{
    Display display;
    if (auto error = readDisplay(object, QStringLiteral("built-in display"), display))
        return error;
    platform.simulatedDisplayList().addDisplay(
        { display.number, 0, true, display.path, display.edid, std::nullopt });
    platform.simulatedGammaTables().addDisplay(display.number, {});
    if (object.contains(QStringLiteral("backlight"))) {
        const auto level = fraction(object.value(QStringLiteral("backlight")));
        if (!level)
            return QStringLiteral("built-in display: \"backlight\" is a level from 0 to 1");
        platform.simulatedBacklight().addPanel(display.number, float(*level));
    }
    return std::nullopt;
}

std::optional<QString> applySensors(const QJsonArray& sensors, SimulatedPlatform& platform)
{
    std::vector<SimulatedLightSensor::Sensor> list;
    for (const QJsonValue& value : sensors) {
        const QJsonObject sensor = value.toObject();
        const QString name = sensor.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            return QStringLiteral("light sensor: \"name\" is needed");
        const QJsonValue lux = sensor.value(QStringLiteral("lux"));
        // A missing or null "lux" makes a sensor without a reading, which differs from 0, a
        // reading of darkness. Text and negative numbers are refused.
        if (!lux.isNull() && !lux.isUndefined() && !(lux.isDouble() && lux.toDouble() >= 0))
            return QStringLiteral("light sensor: \"lux\" is a reading of 0 or more, or null");
        list.push_back({ name, lux.isDouble() ? std::optional<double>(lux.toDouble()) : std::nullopt });
    }
    // A machine the scene gives no sensor has no source of light readings at all.
    platform.simulatedLightSensor().setSourceCount(list.empty() ? 0 : 1);
    if (list.empty())
        return std::nullopt;
    // Handed over as one list after every entry has passed, so a bad sensor changes nothing on the
    // platform.
    platform.simulatedLightSensor().setSensors(0, std::move(list));
    return std::nullopt;
}

// Packs four Latin-1 characters, first one highest: "bltn" becomes 0x626C746E. Shorter text is
// padded with spaces and longer text cut, so "usb" and "usb " give the same code.
quint32 fourCharacterCode(const QString& text)
{
    // The padding also makes the four index reads below valid for empty text. The casts to quint8
    // keep bytes from 0x80 up from being sign-extended into the higher ones.
    const QByteArray bytes = text.toLatin1().leftJustified(4, ' ', true);
    return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16)
        | (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
}

std::optional<QString> applyAudio(const QJsonObject& audio, SimulatedPlatform& platform)
{
    SimulatedAudioSystem& system = platform.simulatedAudio();
    for (const bool output : { true, false }) {
        const QString list = output ? QStringLiteral("outputs") : QStringLiteral("inputs");
        for (const QJsonValue& value : audio.value(list).toArray()) {
            const QJsonObject object = value.toObject();
            const auto id = number(object.value(QStringLiteral("id")), std::numeric_limits<quint32>::max());
            if (!id)
                return QStringLiteral("sound device: \"id\" is needed");
            AudioDeviceInfo device;
            device.id = quint32(*id);
            device.isOutput = output;
            device.name = object.value(QStringLiteral("name")).toString();
            device.transport = fourCharacterCode(object.value(QStringLiteral("transport")).toString());
            // The name was assigned just above, so it holds a value here, if only an empty text.
            device.modelUID = *device.name;
            // Without the key the device has no volume set and is not marked as settable; "muted"
            // works the same way.
            if (object.contains(QStringLiteral("volume"))) {
                device.volume = fraction(object.value(QStringLiteral("volume")));
                if (!device.volume)
                    return QStringLiteral("sound device: \"volume\" is a level from 0 to 1");
                device.volumeSettable = true;
            }
            if (object.contains(QStringLiteral("muted"))) {
                device.muted = object.value(QStringLiteral("muted")).toBool();
                device.muteSettable = true;
            }
            const QJsonValue monitorName = object.value(QStringLiteral("monitorName"));
            if (!monitorName.isUndefined()) {
                if (!monitorName.isString() || !output)
                    return QStringLiteral("sound device: \"monitorName\" is the text of an output");
                device.monitorName = monitorName.toString();
            }
            device.alive = true;
            device.canBeDefault = true;
            system.putDevice(device);
        }
        const QString defaultKey = output ? QStringLiteral("defaultOutput") : QStringLiteral("defaultInput");
        // Comes after the loop because the device must already be in the system to be found. The
        // lookup includes the direction, so in the default scene naming 11, a microphone, as
        // "defaultOutput" would be refused.
        if (audio.contains(defaultKey)) {
            const auto id = number(audio.value(defaultKey), std::numeric_limits<quint32>::max());
            if (!id || !system.device(quint32(*id), output))
                return QStringLiteral("sound: \"%1\" names no device of its kind").arg(defaultKey);
            system.putDefault(quint32(*id), output);
        }
    }
    return std::nullopt;
}

} // namespace

QJsonObject defaultScene()
{
    return QJsonDocument::fromJson(defaultSceneText).object();
}

// Missing keys read as empty arrays or objects, so an empty scene is accepted and only sets the
// light source count to 0. Use a fresh platform, since nothing is cleared first and a failed call
// is not undone.
std::optional<QString> apply(const QJsonObject& scene, SimulatedPlatform& platform)
{
    const QJsonArray monitors = scene.value(QStringLiteral("monitors")).toArray();
    for (int index = 0; index < monitors.size(); ++index) {
        if (auto error = applyMonitor(monitors.at(index).toObject(), index, platform))
            return error;
    }
    if (scene.contains(QStringLiteral("builtIn"))) {
        if (auto error = applyBuiltIn(scene.value(QStringLiteral("builtIn")).toObject(), platform))
            return error;
    }
    if (auto error = applySensors(scene.value(QStringLiteral("lightSensors")).toArray(), platform))
        return error;
    return applyAudio(scene.value(QStringLiteral("audio")).toObject(), platform);
}

std::optional<QString> load(const QString& path, SimulatedPlatform& platform)
{
    if (path.isEmpty())
        return apply(defaultScene(), platform);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    // A scenario is a few kilobytes; anything far larger is no scenario.
    const QByteArray text = file.read(4 * 1024 * 1024);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Valid JSON with an array at the top is refused as well, since apply() needs an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return path + QStringLiteral(": not a JSON object (") + error.errorString() + QLatin1Char(')');
    return apply(document.object(), platform);
}

} // namespace Lumivane::SimulatedScene
