/*
 * Serves the display cards as a list model and takes in whole new sets through update(), which
 * compares the keys to choose between a full reset and redrawing single rows.
 */
#include "DisplayCardList.h"

#include <algorithm>

namespace Lumivane {

int DisplayCardList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DisplayCardList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Card& card = m_cards[std::size_t(index.row())];
    switch (role) {
    case keyRole:
        return card.first;
    case cardRole:
        return card.second;
    default:
        return {};
    }
}

QHash<int, QByteArray> DisplayCardList::roleNames() const
{
    return { { keyRole, "key" }, { cardRole, "card" } };
}

void DisplayCardList::update(std::vector<Card> cards)
{
    // Cards are matched by position, so the same keys in another order also lead to a reset.
    const bool sameDisplays = std::equal(m_cards.cbegin(), m_cards.cend(), cards.cbegin(), cards.cend(),
        [](const Card& a, const Card& b) { return a.first == b.first; });
    if (!sameDisplays) {
        const int before = count();
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
        // Sent after the reset, when count() already gives the new number.
        if (count() != before)
            Q_EMIT countChanged();
        return;
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // An equal card sends no signal, so its item is left alone.
        if (m_cards[i].second == cards[i].second)
            continue;
        m_cards[i].second = std::move(cards[i].second);
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed, { cardRole });
    }
}

} // namespace Lumivane
