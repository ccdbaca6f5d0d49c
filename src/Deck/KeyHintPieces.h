#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Lumivane {

// One part of a key hint's sentence: running text, or one group of keys.
struct KeyHintPart
{
    enum Kind
    {
        Text,
        Keys
    };

    Kind kind = Text;
    QString text;
    QStringList keys;

    static KeyHintPart fromText(QString text) { return { Text, std::move(text), {} }; }
    static KeyHintPart fromKeys(QStringList keys) { return { Keys, {}, std::move(keys) }; }
    bool operator==(const KeyHintPart&) const = default;
};

// What the hint lays out: single words, and key groups with the punctuation that sticks to them.
struct KeyHintPiece
{
    enum Kind
    {
        Word,
        Keys
    };

    Kind kind = Word;
    QString word;
    QStringList keys;
    QString trailing;

    static KeyHintPiece fromWord(QString word) { return { Word, std::move(word), {}, {} }; }
    static KeyHintPiece fromKeys(QStringList keys, QString trailing = {})
    {
        return { Keys, {}, std::move(keys), std::move(trailing) };
    }
    bool operator==(const KeyHintPiece&) const = default;
};

// Splits the sentence into words; punctuation that directly follows a key group stays with it up to
// the next white space, so that a line never starts with it.
QList<KeyHintPiece> keyHintPieces(const QList<KeyHintPart>& parts);

} // namespace Lumivane
