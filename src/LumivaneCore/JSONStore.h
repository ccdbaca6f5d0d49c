#pragma once

#include "Decoded.h"
#include "FlightRecorder.h"
#include "JSONCodec.h"
#include "JSONCoding.h"
#include "ProcessClock.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace Lumivane {

class Clock;

// The file side of a JSONStore, the same for every value type.
class JSONStoreFile
{
public:
    JSONStoreFile(QString path, FlightRecorder& recorder, const Clock& clock);

    const QString& path() const { return m_path; }

    struct Missing
    {
    };
    struct Unreadable
    {
        QString error;
    };
    // The file's JSON, or why there is none.
    std::variant<Missing, Unreadable, QJsonValue> read() const;

    // Moves an unreadable file aside under a dated name and records "settings-unreadable". A file that
    // cannot be moved stays where it is, and saving will not replace it until it can be moved. Returns
    // the name the file is kept under: the dated one, or its own when it stayed.
    QString rescue(const QString& error) const;

    // Why a file's JSON would not load, or nothing when it would.
    using Check = std::function<std::optional<QString>(const QJsonValue&)>;

    // Writes the whole value atomically. Throws FileError, also when what would be written fails
    // `check` (a file that the next load would move aside is never written). `check` also tells
    // whether a file kept in place earlier has since been mended, and may be replaced.
    void write(const QJsonValue& json, const Check& check) const;

    // "settings.broken-2025-03-04T05-06-07Z.json" for "settings.json" at that time.
    static QString rescueName(const QString& fileName, const QDateTime& at);

private:
    // Moves the file aside; the name it went to, or the one it was meant to go to and the error.
    struct Move
    {
        QString name;
        std::optional<QString> error;
    };
    Move moveAside() const;

    // A file that could not be moved aside, shared by the copies of one store.
    struct Kept
    {
        std::mutex mutex;
        std::optional<QString> error;
    };

    QString m_path;
    FlightRecorder* m_recorder;
    const Clock* m_clock;
    std::shared_ptr<Kept> m_kept;
};

// One value kept whole in one JSON file. Loading never fails: a missing file gives the fallback, and an
// unreadable one is moved aside, reported with the reason, and replaced by the fallback. Saving throws
// FileError, also for a value whose file would not load again (an invalid date, say).
//
// T is coded through JSONCodec<T>. The store holds no copy of the value: every load reads the file and
// every save writes it whole, pretty-printed with keys in ascending order.
template<typename T>
class JSONStore
{
public:
    using Fallback = std::function<T()>;

    JSONStore(QString path, Fallback fallback, FlightRecorder& recorder = FlightRecorder::shared(),
        const Clock& clock = processClock())
        : m_file(std::move(path), recorder, clock)
        , m_fallback(std::move(fallback))
    { }

    const QString& path() const { return m_file.path(); }

    // What a load found: the value, and the name an unreadable file is kept under.
    struct Loaded
    {
        T value;
        std::optional<QString> keptAs;
    };

    T load() const { return loadKeeping().value; }

    Loaded loadKeeping() const
    {
        auto content = m_file.read();
        if (std::holds_alternative<JSONStoreFile::Missing>(content))
            return { m_fallback(), std::nullopt };
        if (const auto* json = std::get_if<QJsonValue>(&content)) {
            Decoded<T> value = JSONCodec<T>::decode(*json);
            if (value)
                return { std::move(value).value(), std::nullopt };
            return { m_fallback(), m_file.rescue(value.error().description()) };
        }
        return { m_fallback(), m_file.rescue(std::get<JSONStoreFile::Unreadable>(content).error) };
    }

    void save(const T& value) const
    {
        m_file.write(JSONCodec<T>::encode(value), [](const QJsonValue& json) -> std::optional<QString> {
            const Decoded<T> decoded = JSONCodec<T>::decode(json);
            if (decoded)
                return std::nullopt;
            return decoded.error().description();
        });
    }

private:
    JSONStoreFile m_file;
    Fallback m_fallback;
};

} // namespace Lumivane
