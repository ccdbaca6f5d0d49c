#pragma once

#include "MenuChoice.h"
#include "Platform/Clock.h"

#include <QAbstractListModel>
#include <QList>
#include <chrono>
#include <optional>

namespace Lumivane {

// The open list of a pop-up menu: its rows, the highlighted row, and the keyboard (arrows wrap around,
// Return chooses, typed characters select by label). Choosing only reports the value; the menu writes it.
// Main thread only.
class VanesChoices final : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(QVariant selected READ selected NOTIFY selectedChanged)

public:
    enum Role
    {
        ValueRole = Qt::UserRole + 1,
        LabelRole,
        SymbolRole,
        SelectedRole,
        HighlightedRole,
    };

    // Typed characters further apart than this start a new search.
    static constexpr std::chrono::milliseconds typingPause { 700 };

    explicit VanesChoices(Clock& clock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MenuChoice>& choices() const { return m_choices; }
    void setChoices(QList<MenuChoice> choices);
    int count() const { return int(m_choices.size()); }

    // The value whose row is marked; an invalid QVariant marks none.
    QVariant selected() const { return m_selected; }
    void setSelected(const QVariant& selected);

    int highlighted() const { return m_highlighted; }
    // The pointer entering a row highlights it.
    void setHighlighted(int index);

    // The list opens: the selected row (or the first) is highlighted and shown.
    Q_INVOKABLE void appear();
    // Moves the highlight by step rows, wrapping around at either end; nothing with no rows.
    Q_INVOKABLE void move(int step);
    // A click on a row.
    Q_INVOKABLE void chooseAt(int index);
    // A key press; text is what the key types. Returns whether the list handled it.
    Q_INVOKABLE bool keyPressed(int key, const QString& text);

Q_SIGNALS:
    void countChanged();
    void highlightedChanged();
    void selectedChanged();
    // The highlighted row should be scrolled into view.
    void highlightShown(int index);
    void chosen(const QVariant& value);

private:
    bool typeToSelect(const QString& text);
    void showHighlight(int index);

    Clock& m_clock;
    QList<MenuChoice> m_choices;
    QVariant m_selected;
    int m_highlighted = 0;
    QString m_typed;
    // When the last character was typed, on the monotonic clock; none is the distant past.
    std::optional<Clock::Duration> m_typedAt;
};

} // namespace Lumivane
