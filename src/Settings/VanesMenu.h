#pragma once

#include "MenuChoice.h"
#include "VanesChoices.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace Lumivane {

// A pop-up menu: a button showing the current choice that opens the list of all choices. With a single
// choice there is no button: the choice is plain text and the selection is never written. Main thread
// only.
class VanesMenu final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool onlyChoice READ isOnlyChoice NOTIFY choicesChanged)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY currentChanged)
    Q_PROPERTY(QString currentSymbol READ currentSymbol NOTIFY currentChanged)
    Q_PROPERTY(bool presented READ isPresented NOTIFY presentedChanged)
    Q_PROPERTY(VanesChoices* list READ list CONSTANT)

public:
    explicit VanesMenu(Clock& clock, QObject* parent = nullptr);

    // Not drawn: the control's accessible name.
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // Set by the owner; a choice writes it and reports it through selectionWritten.
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);

    const QList<MenuChoice>& choices() const { return m_list.choices(); }
    void setChoices(QList<MenuChoice> choices);

    bool isOnlyChoice() const { return choices().size() == 1; }
    // The first choice whose value is the selection, else the first choice; -1 with no choices.
    int currentIndex() const;
    QString currentLabel() const;
    QString currentSymbol() const;

    bool isPresented() const { return m_presented; }
    VanesChoices* list() { return &m_list; }

    // The button is clicked: the list opens or closes. A single choice is no button.
    Q_INVOKABLE void click();
    // The list is closed without a choice.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void titleChanged();
    void selectionChanged();
    void choicesChanged();
    void currentChanged();
    void presentedChanged();
    // A choice was made; emitted even when it is the value already selected.
    void selectionWritten(const QVariant& value);

private:
    void setPresented(bool presented);
    void choose(const QVariant& value);

    QString m_title;
    QVariant m_selection;
    bool m_presented = false;
    VanesChoices m_list;
};

} // namespace Lumivane
