#pragma once

#include "Decoded.h"
#include "JSONCoding.h"
#include "JSONRead.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <optional>
#include <utility>
#include <vector>

namespace Lumivane {

namespace Detail {
template<typename T>
Decoded<T> withReason(Decoded<T> decoded)
{
    return decoded;
}
// A decoder that gives no reason.
template<typename T>
Decoded<T> withReason(std::optional<T> decoded)
{
    if (!decoded)
        return DecodeError { {}, QStringLiteral("The data is not in the expected format.") };
    return std::move(*decoded);
}
} // namespace Detail

// How a value type becomes JSON and back. By default the type does it itself:
//
//     QJsonValue toJson() const;
//     static Decoded<T> fromJson(const QJsonValue& json);
//
// (a fromJson that gives std::optional<T> tells no reason). Types that cannot carry these members
// (dates, lists) get a specialisation here.
template<typename T>
struct JSONCodec
{
    static QJsonValue encode(const T& value) { return value.toJson(); }
    static Decoded<T> decode(const QJsonValue& json) { return Detail::withReason(T::fromJson(json)); }
};

// A single date, as the whole file's content.
template<>
struct JSONCodec<QDateTime>
{
    static QJsonValue encode(const QDateTime& value) { return JSONCoding::encodeDate(value); }
    static Decoded<QDateTime> decode(const QJsonValue& json)
    {
        if (std::optional<QDateTime> date = JSONCoding::decodeDate(json))
            return *date;
        return DecodeError { {}, QStringLiteral("unexpected value ") + JSONRead::excerpt(json) };
    }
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

    static Decoded<List> decode(const QJsonValue& json)
    {
        if (!json.isArray())
            return DecodeError { {}, QStringLiteral("expected an array") };
        const QJsonArray array = json.toArray();
        List values;
        values.reserve(array.size());
        for (qsizetype index = 0; index < array.size(); ++index) {
            Decoded<Element> value = JSONCodec<Element>::decode(array.at(index));
            if (!value)
                return value.error().inElement(index);
            values.push_back(std::move(value).value());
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
