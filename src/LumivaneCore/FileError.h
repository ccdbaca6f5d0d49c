#pragma once

#include <QString>
#include <stdexcept>

namespace Lumivane {

// A file operation that failed; the text says what went wrong in words a user can be shown.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    { }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace Lumivane
