/*
 * Compares versions by cutting each into runs of digits and runs of letters and walking the two
 * lists in step. The first pair that differs decides; when one list is the start of the other, the
 * kind of the next segment does. Digits are never converted to an integer, so a long run cannot
 * overflow. Separators do not count: "1.0" equals "1-0".
 */
#include "VersionComparison.h"

#include <QList>
#include <QStringView>

namespace Lumivane::VersionComparison {

namespace {

struct Segment
{
    bool number = false;
    QStringView text;
};

// "1.0b12" gives 1, 0, b and 12. The segments are views into `version`, which must outlive them.
QList<Segment> segments(const QString& version)
{
    QList<Segment> result;
    qsizetype at = 0;
    while (at < version.size()) {
        const QChar first = version.at(at);
        if (!first.isLetterOrNumber()) {
            ++at;
            continue;
        }
        const bool number = first.isDigit();
        qsizetype end = at + 1;
        while (
            end < version.size() && version.at(end).isLetterOrNumber() && version.at(end).isDigit() == number)
            ++end;
        result.append({ number, QStringView(version).mid(at, end - at) });
        at = end;
    }
    return result;
}

// Numbers of any length: without leading zeros, the longer is larger, and equal lengths compare as text.
int compareNumbers(QStringView a, QStringView b)
{
    const auto trimmed = [](QStringView digits) {
        qsizetype zeros = 0;
        // Stops before the last digit, so "000" becomes "0" and not an empty run.
        while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
            ++zeros;
        return digits.mid(zeros);
    };
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int compare(const QString& a, const QString& b)
{
    const QList<Segment> left = segments(a);
    const QList<Segment> right = segments(b);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Segment& l = left.at(i);
        const Segment& r = right.at(i);
        if (l.number != r.number)
            return l.number ? 1 : -1;
        const int order = l.number ? compareNumbers(l.text, r.text) : sign(l.text.compare(r.text));
        if (order != 0)
            return sign(order);
    }
    // All common segments are equal here. An extra number counts even when it is zero, so "1.0.0"
    // is newer than "1.0".
    if (left.size() == right.size())
        return 0;
    // The longer one's next segment decides: a number adds to it, text marks a pre-release of it.
    if (left.size() > right.size())
        return left.at(common).number ? 1 : -1;
    return right.at(common).number ? -1 : 1;
}

bool isNewer(const QString& candidate, const QString& than)
{
    return compare(candidate, than) > 0;
}

} // namespace Lumivane::VersionComparison
