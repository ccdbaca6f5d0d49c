#pragma once

#include "Decoded.h"
#include "JSONRead.h"

#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

namespace Lumivane {

namespace Detail {
template<typename Result>
struct DecodedValue;
template<typename T>
struct DecodedValue<std::optional<T>>
{
    using type = T;
};
template<typename T>
struct DecodedValue<Decoded<T>>
{
    using type = T;
};
} // namespace Detail

// Reads the members of one JSON object by the rules every stored file follows: a member that is absent
// or null is "not given"; a bad value of a strict member fails the whole object; a bad value of a
// tolerant member falls back alone. The first failure is kept and later reads change nothing, so that a
// decoder can read every member in turn and check once at the end.
//
// A decode function takes a QJsonValue and returns std::optional<T> (a leaf value) or Decoded<T> (a
// nested object, whose own failing key is kept in the error).
class JSONObjectReader
{
public:
    explicit JSONObjectReader(QJsonObject object)
        : m_object(std::move(object))
    { }

    // A member that must be present and not null.
    template<typename Decode>
    auto required(const QString& key, Decode decode) ->
        typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type
    {
        using T = typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type;
        const QJsonValue value = m_object.value(key);
        if (JSONRead::isAbsent(value)) {
            fail({ key,
                value.isNull() ? QStringLiteral("null where a value is required")
                               : QStringLiteral("missing") });
            return T {};
        }
        return take(key, decodeWith(value, decode)).value_or(T {});
    }

    // A member whose absence gives `fallback` and whose bad value fails the object.
    template<typename Decode, typename T>
    T strict(const QString& key, T fallback, Decode decode)
    {
        const QJsonValue value = m_object.value(key);
        if (JSONRead::isAbsent(value))
            return fallback;
        return take(key, decodeWith(value, decode)).value_or(std::move(fallback));
    }

    // An optional member whose bad value fails the object.
    template<typename Decode>
    auto strictOptional(const QString& key, Decode decode)
        -> std::optional<typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type>
    {
        const QJsonValue value = m_object.value(key);
        if (JSONRead::isAbsent(value))
            return std::nullopt;
        return take(key, decodeWith(value, decode));
    }

    // A member whose absence or bad value gives `fallback`.
    template<typename Decode, typename T>
    T tolerant(const QString& key, T fallback, Decode decode) const
    {
        auto decoded = decodeWith(m_object.value(key), decode);
        if (!decoded)
            return fallback;
        return std::move(decoded).value();
    }

    // An optional member whose bad value reads as absent.
    template<typename Decode>
    auto tolerantOptional(const QString& key, Decode decode) const
        -> std::optional<typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type>
    {
        const QJsonValue value = m_object.value(key);
        if (JSONRead::isAbsent(value))
            return std::nullopt;
        auto decoded = decodeWith(value, decode);
        if (!decoded)
            return std::nullopt;
        return std::move(decoded).value();
    }

    // Numbers whose type is checked like any other member and whose value must lie within low...high.
    // Out of range gives `fallback` (a stored value that would make no sense is ignored, not kept),
    // or, when clamping, the nearest bound.
    template<typename T>
    T strictWithin(const QString& key, T fallback, T low, T high)
    {
        return within(strict(key, fallback, JSONRead::numeric<T>), fallback, low, high);
    }
    template<typename T>
    T tolerantWithin(const QString& key, T fallback, T low, T high) const
    {
        return within(tolerant(key, fallback, JSONRead::numeric<T>), fallback, low, high);
    }
    template<typename T>
    T tolerantClamped(const QString& key, T fallback, T low, T high) const
    {
        return std::clamp(tolerant(key, fallback, JSONRead::numeric<T>), low, high);
    }

    void fail(DecodeError error)
    {
        if (!m_error)
            m_error = std::move(error);
    }

    bool failed() const { return m_error.has_value(); }
    const QJsonObject& object() const { return m_object; }

    // The decoded value, or the first failure met while reading it.
    template<typename T>
    Decoded<T> finish(T value) const
    {
        if (m_error)
            return *m_error;
        return Decoded<T>(std::move(value));
    }

private:
    template<typename Decode>
    static auto decodeWith(const QJsonValue& value, Decode& decode)
        -> Decoded<typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type>
    {
        using T = typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type;
        if (JSONRead::isAbsent(value))
            return DecodeError { {}, QStringLiteral("missing") };
        auto result = decode(value);
        if constexpr (std::is_same_v<decltype(result), Decoded<T>>) {
            return result;
        } else {
            if (!result)
                return DecodeError { {}, QStringLiteral("unexpected value ") + JSONRead::excerpt(value) };
            return Decoded<T>(std::move(*result));
        }
    }

    template<typename T>
    static T within(T value, T fallback, T low, T high)
    {
        return value >= low && value <= high ? value : fallback;
    }

    template<typename T>
    std::optional<T> take(const QString& key, Decoded<T> decoded)
    {
        if (!decoded) {
            fail(decoded.error().inside(key));
            return std::nullopt;
        }
        return std::move(decoded).value();
    }

    QJsonObject m_object;
    std::optional<DecodeError> m_error;
};

// A JSON object read as a map from member name to value; one member that does not decode, null
// included, fails the whole map.
template<typename Decode>
auto decodeMap(const QJsonValue& value, Decode decode) -> Decoded<
    std::map<QString, typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type>>
{
    using T = typename Detail::DecodedValue<std::invoke_result_t<Decode, const QJsonValue&>>::type;
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    const QJsonObject object = value.toObject();
    JSONObjectReader reader(object);
    std::map<QString, T> map;
    for (auto member = object.begin(); member != object.end(); ++member) {
        T element = reader.required(member.key(), decode);
        if (reader.failed())
            break;
        map.emplace(member.key(), std::move(element));
    }
    return reader.finish(std::move(map));
}

} // namespace Lumivane
