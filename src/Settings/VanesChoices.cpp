/*
 * A flat list model of menu choices with a selected value and a highlighted row, driven by keys
 * and typed text. The selection is matched by value, the highlight by row number. appear(), move()
 * and typeToSelect() go through showHighlight(), which emits highlightShown even when the row
 * stays the same. Return emits chosen with the highlighted value and leaves the selection as it
 * is.
 */
#include "VanesChoices.h"

#include <algorithm>

namespace Lumivane {

namespace {

// Letters, marks, digits and punctuation select by typing; a space or a control key does not.
bool isTypeToSelectText(const QString& text)
{
    // all_of is true for an empty text, so that case is ruled out first.
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c.isPunct();
    });
}

} // namespace

VanesChoices::VanesChoices(Clock& clock, QObject* parent)
    : QAbstractListModel(parent)
    , m_clock(clock)
{ }

int VanesChoices::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant VanesChoices::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MenuChoice& choice = m_choices.at(index.row());
    switch (role) {
    case ValueRole:
        return choice.value;
    case Qt::DisplayRole:
    case LabelRole:
        return choice.label;
    case SymbolRole:
        return choice.symbol;
    case SelectedRole:
        // An invalid selection means none, so it marks no row.
        return m_selected.isValid() && choice.value == m_selected;
    case HighlightedRole:
        return index.row() == m_highlighted;
    }
    return {};
}

QHash<int, QByteArray> VanesChoices::roleNames() const
{
    return {
        { ValueRole, "value" },
        { LabelRole, "label" },
        { SymbolRole, "symbol" },
        { SelectedRole, "selected" },
        { HighlightedRole, "highlighted" },
    };
}

void VanesChoices::setChoices(QList<MenuChoice> choices)
{
    if (choices == m_choices)
        return;
    // Compared before the list is replaced, and announced after the reset, when count() gives the
    // new number.
    const bool countChanges = choices.size() != m_choices.size();
    beginResetModel();
    m_choices = std::move(choices);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void VanesChoices::setSelected(const QVariant& selected)
{
    // Validity is compared as well, because data() marks rows only for a valid selection.
    if (selected == m_selected && selected.isValid() == m_selected.isValid())
        return;
    m_selected = selected;
    // Any row may have gained or lost the mark, so the whole list is announced.
    if (!m_choices.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { SelectedRole });
    Q_EMIT selectedChanged();
}

void VanesChoices::setHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    const int before = m_highlighted;
    m_highlighted = index;
    // Both the row left and the row entered need a repaint; either number may lie outside the
    // list.
    for (const int row : { before, index }) {
        if (row >= 0 && row < count())
            Q_EMIT dataChanged(this->index(row), this->index(row), { HighlightedRole });
    }
    Q_EMIT highlightedChanged();
}

void VanesChoices::appear()
{
    const auto found = std::ranges::find_if(m_choices,
        [this](const MenuChoice& choice) { return m_selected.isValid() && choice.value == m_selected; });
    // Without a match the highlight starts at the first row.
    showHighlight(found == m_choices.end() ? 0 : int(found - m_choices.begin()));
}

void VanesChoices::move(int step)
{
    // With 5 rows and row 0 highlighted, a step of -1 gives (-1 + 5) % 5 = 4, and a step of 7
    // gives 2. An empty list returns early, since n is a divisor.
    const int n = count();
    if (n == 0)
        return;
    // The step is reduced first so that any step wraps, not only a single row.
    showHighlight(((m_highlighted + step % n) % n + n) % n);
}

void VanesChoices::chooseAt(int index)
{
    if (index >= 0 && index < count())
        Q_EMIT chosen(m_choices.at(index).value);
}

bool VanesChoices::keyPressed(int key, const QString& text)
{
    switch (key) {
    case Qt::Key_Up:
        move(-1);
        return true;
    case Qt::Key_Down:
        move(1);
        return true;
    case Qt::Key_Return:
        chooseAt(m_highlighted);
        return true;
    }
    return isTypeToSelectText(text) && typeToSelect(text);
}

bool VanesChoices::typeToSelect(const QString& text)
{
    const Clock::Duration now = m_clock.monotonic();
    // Letters typed within typingPause of each other add up to one search text; a longer gap
    // starts a new one.
    if (!m_typedAt || now - *m_typedAt > typingPause)
        m_typed.clear();
    m_typedAt = now;
    m_typed += text.toLower();

    // A label that starts with the text wins over an earlier one that only contains it: "b" picks
    // "Blue" even below "Amber".
    auto found = std::ranges::find_if(
        m_choices, [this](const MenuChoice& choice) { return choice.label.toLower().startsWith(m_typed); });
    if (found == m_choices.end())
        found = std::ranges::find_if(
            m_choices, [this](const MenuChoice& choice) { return choice.label.toLower().contains(m_typed); });
    // The highlight stays where it was, and the unmatched text is kept until the pause has passed.
    if (found == m_choices.end())
        return false;
    showHighlight(int(found - m_choices.begin()));
    return true;
}

void VanesChoices::showHighlight(int index)
{
    setHighlighted(index);
    Q_EMIT highlightShown(index);
}

} // namespace Lumivane
