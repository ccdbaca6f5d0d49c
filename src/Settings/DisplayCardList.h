#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace Lumivane {

// The display cards of the Displays pane, one per connected display, keyed by display key. While the
// same displays stay connected a changed card is redrawn in place, so a slider being dragged on
// another card (or on the same one) keeps its drag.
class DisplayCardList final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        keyRole = Qt::UserRole + 1,
        cardRole,
    };
    using Card = std::pair<QString, QVariantMap>;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_cards.size()); }
    const std::vector<Card>& cards() const { return m_cards; }
    void update(std::vector<Card> cards);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<Card> m_cards;
};

} // namespace Lumivane
