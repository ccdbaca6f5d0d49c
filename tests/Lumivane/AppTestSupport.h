#pragma once

#include "LumivaneCore/FlightRecorder.h"
#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

namespace Lumivane::Testing {

// The environment in which the program itself runs on the simulated machine, its files and preferences in
// `support`, not in the user's own.
inline QProcessEnvironment programEnvironment(const QString& support)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMIVANE_SUPPORT_DIR"), support);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), support);
    environment.insert(QStringLiteral("LUMIVANE_PLATFORM"), QStringLiteral("simulated"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

// Runs the work queued on the event loop, including work queued by that work.
inline void drainEvents()
{
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The diagnostics events written into `folder`, oldest first.
inline QList<QJsonObject> diagnostics(const QString& folder)
{
    QList<QJsonObject> events;
    const QByteArray text = readFile(folder + QStringLiteral("/diagnostics.jsonl"));
    for (const QByteArray& line : text.split('\n')) {
        if (!line.trimmed().isEmpty())
            events.append(QJsonDocument::fromJson(line).object());
    }
    return events;
}

// The events `recorder` has written into `folder` so far, oldest first.
inline QList<QJsonObject> recordedEvents(FlightRecorder& recorder, const QString& folder)
{
    recorder.flush();
    return diagnostics(folder);
}

inline QStringList eventNames(const QList<QJsonObject>& events)
{
    QStringList names;
    for (const QJsonObject& event : events)
        names.append(event.value(QStringLiteral("event")).toString());
    return names;
}

} // namespace Lumivane::Testing
