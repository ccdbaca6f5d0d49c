/*
 * Serves display rows to views through Qt's list model interface. setRows is the way in: it
 * compares the new rows with the held ones and either resets the whole list or replaces changed
 * rows one at a time, signalling each. Views then read back through data, using the roles that
 * roleNames publishes.
 */
#include "DisplayRowModel.h"

#include <algorithm>

namespace Lumivane {

namespace {

// An absent level becomes an invalid QVariant, so a view can tell it from a real level of 0.
QVariant optionalValue(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Compares position by position, so a changed order counts as different displays, as does a
// different number of rows. Levels and capability are left out, since a change in those alone must
// not reset the list.
bool sameDisplays(const std::vector<DisplayRow>& a, const std::vector<DisplayRow>& b)
{
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const DisplayRow& x, const DisplayRow& y) {
            return x.identity == y.identity && x.cgID == y.cgID;
        });
}

} // namespace

DisplayRowModel::DisplayRowModel(QObject* parent)
    : QAbstractListModel(parent)
{ }

int DisplayRowModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist only under the invalid root index, and a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString DisplayRowModel::stateName(Capability::State state)
{
    switch (state) {
    case Capability::State::full:
        return QStringLiteral("full");
    case Capability::State::writeOnly:
        return QStringLiteral("writeOnly");
    case Capability::State::ddcDisabled:
        return QStringLiteral("ddcDisabled");
    case Capability::State::asleep:
        return QStringLiteral("asleep");
    case Capability::State::unreachable:
        return QStringLiteral("unreachable");
    case Capability::State::builtIn:
        return QStringLiteral("builtIn");
    }
    return {};
}

QVariant DisplayRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const DisplayRow& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name();
    case KeyRole:
        return row.id();
    case DisplayNumberRole:
        return QVariant::fromValue(row.cgID);
    case StateRole:
        return stateName(row.capability.state);
    case ExplanationRole:
        return row.capability.explanation;
    case RemedyRole:
        return row.capability.remedy ? QVariant(*row.capability.remedy) : QVariant();
    case ControllableRole:
        return row.isControllable();
    case BuiltInRole:
        return row.identity.isBuiltIn;
    case BrightnessRole:
        return optionalValue(row.brightness);
    case VolumeRole:
        return optionalValue(row.volume);
    case ContrastRole:
        return optionalValue(row.contrast);
    case HasAudioRole:
        return row.hasAudio();
    case RouteRole:
        return row.route ? QVariant(row.route->rawValue()) : QVariant();
    default:
        return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks its bindings. Qt::DisplayRole
// gets no name here, though data answers it with the display name.
QHash<int, QByteArray> DisplayRowModel::roleNames() const
{
    return {
        { KeyRole, "key" },
        { NameRole, "name" },
        { DisplayNumberRole, "displayNumber" },
        { StateRole, "state" },
        { ExplanationRole, "explanation" },
        { RemedyRole, "remedy" },
        { ControllableRole, "controllable" },
        { BuiltInRole, "builtIn" },
        { BrightnessRole, "brightness" },
        { VolumeRole, "volume" },
        { ContrastRole, "contrast" },
        { HasAudioRole, "hasAudio" },
        { RouteRole, "route" },
    };
}

void DisplayRowModel::setRows(std::vector<DisplayRow> rows)
{
    // A reset makes views drop their delegates and selection, so it is kept for a changed set of
    // displays. Past this test both vectors have the same length, which the indexing below relies
    // on.
    if (!sameDisplays(m_rows, rows)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Equality covers every field of the row, so an identical row sends no signal. If only the
        // second row's brightness goes from 0.5 to 0.6, one dataChanged is sent, for row 1.
        if (m_rows[i] == rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex changed = index(int(i));
        // Sent after the row is stored, because views read the new value in response. With no role
        // list given, every role counts as changed.
        Q_EMIT dataChanged(changed, changed);
    }
}

} // namespace Lumivane
