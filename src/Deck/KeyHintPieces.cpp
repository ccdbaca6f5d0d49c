/*
 * Builds the pieces in one pass and in the order of the parts: a key group passes through whole,
 * text is cut at white space, and the last piece made decides whether leading punctuation joins
 * it.
 */
#include "KeyHintPieces.h"

namespace Lumivane {

namespace {

bool gluesToKeys(QChar c)
{
    return QStringView(u",.;:!?)").contains(c);
}

} // namespace

QList<KeyHintPiece> keyHintPieces(const QList<KeyHintPart>& parts)
{
    QList<KeyHintPiece> pieces;
    for (const KeyHintPart& part : parts) {
        if (part.kind == KeyHintPart::Keys) {
            pieces.append(KeyHintPiece::fromKeys(part.keys));
            continue;
        }
        QStringView rest = part.text;
        if (!pieces.isEmpty() && pieces.last().kind == KeyHintPiece::Keys && !rest.isEmpty()
            && gluesToKeys(rest.front())) {
            qsizetype end = 0;
            while (end < rest.size() && !rest[end].isSpace())
                ++end;
            // Takes everything up to the white space, not the punctuation alone: after a key
            // group, ".foo bar" gives the trailing ".foo" and the word "bar".
            pieces.last().trailing = rest.left(end).toString();
            rest = rest.mid(end);
        }
        qsizetype start = 0;
        while (start < rest.size()) {
            while (start < rest.size() && rest[start].isSpace())
                ++start;
            qsizetype end = start;
            while (end < rest.size() && !rest[end].isSpace())
                ++end;
            if (end > start)
                pieces.append(KeyHintPiece::fromWord(rest.mid(start, end - start).toString()));
            start = end;
        }
    }
    return pieces;
}

} // namespace Lumivane
