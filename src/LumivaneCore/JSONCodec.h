#pragma once

#include "JSONCoding.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <optional>
#include <vector>

namespace Lumivane {

// How a value type becomes JSON and back. By default the type does it itself:
//
//     QJsonValue toJson() const;
//     static std::optional<T> fromJson(const QJsonValue& json);
//
// Types that cannot carry these members (dates, lists) get a specialisation here.
template<typename T>
struct JSONCodec
{
    static QJsonValue encode(const T& value) { return value.toJson(); }
    static std::optional<T> decode(const QJsonValue& json) { return T::fromJson(json); }
};

// A single date, as the whole file's content.
template<>
struct JSONCodec<QDateTime>
{
    static QJsonValue encode(const QDateTime& value) { return JSONCoding::encodeDate(value); }
    static std::optional<QDateTime> decode(const QJsonValue& json) { return JSONCoding::decodeDate(json); }
};

// A list is an array; one element that does not decode makes the whole list unreadable.
template<typename List>
struct JSONListCodec
{
    using Element = typename List::value_type;

    static QJsonValue encode(const List& values)
    {
        QJsonArray array;
        for (const Element& value : values)
            array.append(JSONCodec<Element>::encode(value));
        return array;
    }

    static std::optional<List> decode(const QJsonValue& json)
    {
        if (!json.isArray())
            return std::nullopt;
        const QJsonArray array = json.toArray();
        List values;
        values.reserve(array.size());
        for (const QJsonValue& element : array) {
            std::optional<Element> value = JSONCodec<Element>::decode(element);
            if (!value)
                return std::nullopt;
            values.push_back(std::move(*value));
        }
        return values;
    }
};

template<typename T>
struct JSONCodec<QList<T>> : JSONListCodec<QList<T>>
{
};

template<typename T>
struct JSONCodec<std::vector<T>> : JSONListCodec<std::vector<T>>
{
};

} // namespace Lumivane
