#pragma once

#include "DisplayRow.h"

#include <QAbstractListModel>
#include <vector>

namespace Lumivane {

// The model's display rows as a list the views bind to. A level change of one row is one changed item;
// displays coming or going reset the list.
class DisplayRowModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        DisplayNumberRole,
        StateRole,
        ExplanationRole,
        RemedyRole,
        ControllableRole,
        BuiltInRole,
        BrightnessRole,
        VolumeRole,
        ContrastRole,
        HasAudioRole,
        RouteRole,
    };

    explicit DisplayRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<DisplayRow>& rows() const { return m_rows; }
    void setRows(std::vector<DisplayRow> rows);

    // The case name of a capability state: "full", "writeOnly", ...
    static QString stateName(Capability::State state);

private:
    std::vector<DisplayRow> m_rows;
};

} // namespace Lumivane
