#pragma once

#include "LumivaneCore/FlightRecorder.h"
#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace Lumivane::Testing {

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
