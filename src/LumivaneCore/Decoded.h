#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace Lumivane {

// Why a stored value could not be read: the key path that failed and what was wrong with it. Its
// description is the text that ends up in the record of a file that had to be moved aside.
struct DecodeError
{
    QString key;
    QString reason;

    // The same error seen from the enclosing object, whose member `outer` held the failing value.
    DecodeError inside(const QString& outer) const { return { outer + path(), reason }; }
    // The same error seen from the enclosing array, whose element `index` held the failing value:
    // "[2].createdAt".
    DecodeError inElement(qsizetype index) const
    {
        return { QLatin1Char('[') + QString::number(index) + QLatin1Char(']') + path(), reason };
    }

    QString description() const { return key.isEmpty() ? reason : key + QLatin1String(": ") + reason; }

    friend bool operator==(const DecodeError&, const DecodeError&) = default;

private:
    // The key as it follows an enclosing one: ".name", "[2]", or nothing.
    QString path() const
    {
        if (key.isEmpty() || key.startsWith(QLatin1Char('[')))
            return key;
        return QLatin1Char('.') + key;
    }
};

// A decoded value, or the reason why there is none.
template<typename T>
class Decoded
{
public:
    Decoded(T value)
        : m_state(std::move(value))
    { }
    Decoded(DecodeError error)
        : m_state(std::move(error))
    { }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const DecodeError& error() const { return std::get<DecodeError>(m_state); }

    // The value alone, for callers that need not know why there is none.
    operator std::optional<T>() const&
    {
        if (!ok())
            return std::nullopt;
        return value();
    }
    operator std::optional<T>() &&
    {
        if (!ok())
            return std::nullopt;
        return std::move(*this).value();
    }

private:
    std::variant<T, DecodeError> m_state;
};

} // namespace Lumivane
