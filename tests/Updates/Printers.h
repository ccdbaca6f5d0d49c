#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failures for the Qt values the update tests compare.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
