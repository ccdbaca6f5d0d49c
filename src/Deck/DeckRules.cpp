/*
 * Lets QML call the C++ functions that decide key hints, scrolling, fades, segment dividers and
 * slider values. The object has no state: each call takes its whole input as arguments and returns
 * a result. Most of the code here converts between QML's loose types and the typed arguments of
 * those functions, and the rules themselves live in ScrollEdges, ScrollFadeSpec, RangeSliderMath
 * and the key hint code.
 */
#include "DeckRules.h"

#include "KeyHintPieces.h"
#include "RangeSliderMath.h"
#include "SegmentedDividers.h"

#include <QVariantMap>

namespace Lumivane {

namespace {

// QML passes a plain number, so 0 and below are turned into an empty optional here. NaN also fails
// the comparison and counts as no step.
std::optional<qreal> givenStep(qreal step)
{
    return step > 0 ? std::optional<qreal>(step) : std::nullopt;
}

} // namespace

DeckRules::DeckRules(QObject* parent)
    : QObject(parent)
{ }

// Works in two passes: the loose QML list becomes typed parts, and the resulting pieces become
// maps that QML can read by property name.
QVariantList DeckRules::keyHintPieces(const QVariantList& parts) const
{
    QList<KeyHintPart> sentence;
    for (const QVariant& part : parts) {
        // Only a string variant is running text. For example, "Press" followed by the list "Ctrl",
        // "K" gives one text part and one key group. Anything else goes through toStringList(),
        // which yields an empty list for a value it cannot convert.
        if (part.typeId() == QMetaType::QString)
            sentence.append(KeyHintPart::fromText(part.toString()));
        else
            sentence.append(KeyHintPart::fromKeys(part.toStringList()));
    }
    QVariantList pieces;
    // The namespace is spelled out because this method has the same name as the free function and
    // would hide it.
    for (const KeyHintPiece& piece : Lumivane::keyHintPieces(sentence)) {
        // A piece carries either a word or keys with a trailing value, so a delegate can tell the
        // two apart by which property is present.
        if (piece.kind == KeyHintPiece::Word)
            pieces.append(QVariantMap { { QStringLiteral("word"), piece.word } });
        else
            pieces.append(QVariantMap {
                { QStringLiteral("keys"), piece.keys }, { QStringLiteral("trailing"), piece.trailing } });
    }
    return pieces;
}

ScrollEdges DeckRules::scrollEdges(qreal visibleTop, qreal visibleHeight, qreal contentHeight) const
{
    return ScrollEdges::of(visibleTop, visibleHeight, contentHeight);
}

qreal DeckRules::scrollRevealing(qreal visibleTop, qreal visibleHeight, qreal contentHeight, qreal itemTop,
    qreal itemBottom, qreal topMargin, qreal bottomMargin) const
{
    return ScrollEdges::revealing(
        visibleTop, visibleHeight, contentHeight, itemTop, itemBottom, topMargin, bottomMargin);
}

qreal DeckRules::scrollRevealingUnder(qreal visibleTop, qreal visibleHeight, qreal contentHeight,
    qreal headingTop, qreal itemTop, qreal itemBottom, qreal topMargin, qreal bottomMargin) const
{
    return ScrollEdges::revealingUnder(
        visibleTop, visibleHeight, contentHeight, headingTop, itemTop, itemBottom, topMargin, bottomMargin);
}

QList<FadeStop> DeckRules::topFadeStops(const QColor& surface) const
{
    return ScrollFadeSpec::topStops(surface);
}

QList<FadeStop> DeckRules::bottomFadeStops(const QColor& surface) const
{
    return ScrollFadeSpec::bottomStops(surface);
}

// QML picks between the two overloads by the number of arguments, so this one needs both heights.
QList<FadeStop> DeckRules::bottomFadeStops(const QColor& surface, qreal fadeHeight, qreal bandHeight) const
{
    return ScrollFadeSpec::bottomStops(surface, fadeHeight, bandHeight);
}

qreal DeckRules::raisedWidth(qreal shared, qreal measured) const
{
    // With a shared width of 80, a member measuring 64 leaves 80 and one measuring 92 raises it to
    // 92. A NaN measurement fails the comparison and leaves the shared width as it was.
    return measured > shared ? measured : shared;
}

bool DeckRules::segmentDividerShows(int index, const QList<bool>& selected) const
{
    // Qualified for the same reason as keyHintPieces: the bare name would call this method again
    // without end.
    return Lumivane::segmentDividerShows(index, selected);
}

qreal DeckRules::sliderFraction(qreal value, qreal lower, qreal upper) const
{
    // The range is passed on each call and the helper object lives only for this line, so nothing
    // needs updating when a slider's limits change.
    return RangeSliderMath(lower, upper).fraction(value);
}

qreal DeckRules::sliderValueAt(qreal x, qreal width, qreal lower, qreal upper) const
{
    return RangeSliderMath(lower, upper).valueAt(x, width);
}

qreal DeckRules::sliderThumbOffset(qreal fraction, qreal width) const
{
    return RangeSliderMath::thumbOffset(fraction, width);
}

int DeckRules::sliderPercent(qreal fraction) const
{
    return int(RangeSliderMath::percent(fraction));
}

QString DeckRules::sliderSpokenValue(qreal fraction) const
{
    return RangeSliderMath::spokenValue(fraction);
}

qreal DeckRules::sliderIncrement(qreal value, qreal lower, qreal upper, qreal step) const
{
    return RangeSliderMath(lower, upper).increment(value, givenStep(step));
}

qreal DeckRules::sliderDecrement(qreal value, qreal lower, qreal upper, qreal step) const
{
    return RangeSliderMath(lower, upper).decrement(value, givenStep(step));
}

} // namespace Lumivane
