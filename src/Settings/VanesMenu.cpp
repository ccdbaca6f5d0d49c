/*
 * Holds the selection and whether the list is open, and keeps the list of rows it owns in step
 * with both. A row chosen there comes back through the chosen signal to choose(), which closes the
 * list, stores the value and reports it. A value set by the owner goes through setSelection()
 * alone, so it reaches the list without being reported as a choice.
 */
#include "VanesMenu.h"

#include <algorithm>

namespace Lumivane {

VanesMenu::VanesMenu(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_list(clock)
{
    connect(&m_list, &VanesChoices::chosen, this, &VanesMenu::choose);
}

void VanesMenu::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void VanesMenu::setSelection(const QVariant& selection)
{
    if (selection == m_selection && selection.isValid() == m_selection.isValid())
        return;
    m_selection = selection;
    m_list.setSelected(selection);
    Q_EMIT selectionChanged();
    Q_EMIT currentChanged();
}

void VanesMenu::setChoices(QList<MenuChoice> choices)
{
    if (choices == m_list.choices())
        return;
    m_list.setChoices(std::move(choices));
    Q_EMIT choicesChanged();
    Q_EMIT currentChanged();
}

int VanesMenu::currentIndex() const
{
    if (choices().isEmpty())
        return -1;
    const auto found = std::ranges::find_if(choices(),
        [this](const MenuChoice& choice) { return m_selection.isValid() && choice.value == m_selection; });
    return found == choices().end() ? 0 : int(found - choices().begin());
}

QString VanesMenu::currentLabel() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : choices().at(index).label;
}

QString VanesMenu::currentSymbol() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : choices().at(index).symbol;
}

void VanesMenu::click()
{
    if (!isOnlyChoice())
        setPresented(!m_presented);
}

// Works with a single choice too, unlike click(), so a list left open while its choices shrink to
// one can still be closed.
void VanesMenu::dismiss()
{
    setPresented(false);
}

void VanesMenu::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    // Each opening starts on the selected row.
    if (presented)
        m_list.appear();
    Q_EMIT presentedChanged();
}

void VanesMenu::choose(const QVariant& value)
{
    // A single choice is plain text: nothing is written, whatever the selection holds.
    if (isOnlyChoice())
        return;
    // The list closes first and the report goes last, so a receiver of selectionWritten finds the
    // menu closed and already holding the value.
    setPresented(false);
    setSelection(value);
    Q_EMIT selectionWritten(value);
}

} // namespace Lumivane
