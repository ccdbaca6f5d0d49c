#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace Lumivane {

class SimulatedPlatform;

// What a simulated machine has: external monitors that speak DDC/CI, a built-in panel with a backlight,
// light sensors and sound devices, described as JSON.
//
//     {
//       "monitors": [ { "connector": "DP-1", "number": 101, "vendor": "0x10AC", "model": "0xA0C4",
//                       "serial": 4097, "name": "Vantage 27",
//                       "features": { "0x10": [50, 100] }, "capabilities": "(...)",
//                       "fault": "ddcOff", "replyDelayMs": 40 } ],
//       "builtIn": { "connector": "eDP-1", "number": 1, "vendor": "0x30E4", "model": "0x0641",
//                    "serial": 0, "name": "", "backlight": 0.7 },
//       "lightSensors": [ { "name": "als", "lux": 320 } ],
//       "audio": { "outputs": [ { "id": 1, "name": "Speakers", "transport": "bltn", "volume": 0.5,
//                                 "muted": false, "monitorName": "Vantage 27" } ],
//                  "inputs": [ ... ], "defaultOutput": 1, "defaultInput": 11 }
//     }
//
// Numbers may be written as JSON numbers or as "0x" hexadecimal text. A monitor's "features" replace
// the simulated monitor's own set when given; "fault" is one of the simulated monitor's faults, and
// "faultStatus" the error number its failing transfers then report (13, EACCES: an adapter the user may
// not open). An output's "monitorName" is the name of the monitor it plays to over a video link.
namespace SimulatedScene {

// The scene a simulated process starts with when no scenario file is named: a monitor that answers
// everything, one with LG's input command set, one that refuses DDC/CI, a built-in panel with a
// backlight, a light sensor and a few sound devices, one of them the first monitor's speakers.
QJsonObject defaultScene();

// Sets the platform up as the scene says; why not, when the scene is malformed (the platform may then
// be set up in part).
std::optional<QString> apply(const QJsonObject& scene, SimulatedPlatform& platform);

// The scene of the JSON file at `path`, or the default scene when the path is empty.
std::optional<QString> load(const QString& path, SimulatedPlatform& platform);

} // namespace SimulatedScene

} // namespace Lumivane
