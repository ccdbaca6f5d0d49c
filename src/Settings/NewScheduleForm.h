#pragma once

#include "LumivaneCore/Schedule.h"
#include "VanesMenu.h"
#include "VanesTimeField.h"
#include "WeekdayPicker.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace Lumivane {

class AppModel;
class Clock;
class SavedToast;

// The card where a schedule is put together and added: the preset it applies, at a clock time or some
// minutes before or after sunrise or sunset, and on which weekdays. Main thread only.
class NewScheduleForm final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasPresets READ hasPresets NOTIFY presetsChanged)
    Q_PROPERTY(Lumivane::VanesMenu* presetMenu READ presetMenu CONSTANT)
    Q_PROPERTY(Lumivane::VanesMenu* kindMenu READ kindMenu CONSTANT)
    Q_PROPERTY(bool atTime READ atTime NOTIFY kindChanged)
    Q_PROPERTY(Lumivane::VanesTimeField* time READ timeField CONSTANT)
    Q_PROPERTY(QString offsetText READ offsetText WRITE setOffsetText NOTIFY offsetChanged)
    Q_PROPERTY(bool offsetAfter READ offsetAfter WRITE setOffsetAfter NOTIFY offsetChanged)
    Q_PROPERTY(QString offsetLine READ offsetLine NOTIFY offsetChanged)
    Q_PROPERTY(QString offsetProblem READ offsetProblem NOTIFY offsetChanged)
    Q_PROPERTY(QString offsetFieldName READ offsetFieldName NOTIFY kindChanged)
    Q_PROPERTY(bool showsLocationWarning READ showsLocationWarning NOTIFY locationChanged)
    Q_PROPERTY(Lumivane::WeekdayPicker* weekdays READ weekdays CONSTANT)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)

public:
    using Kind = Schedule::Trigger::Kind;

    // The most minutes an offset may be from the sun's event.
    static constexpr qint64 maxOffset = 180;

    // The clock times the menus' type-to-select; the time field runs on the locale's clock.
    NewScheduleForm(AppModel& model, SavedToast& toast, Clock& clock, const QLocale& locale = QLocale(),
        QObject* parent = nullptr);

    bool hasPresets() const;
    VanesMenu* presetMenu() { return &m_presetMenu; }
    VanesMenu* kindMenu() { return &m_kindMenu; }
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool atTime() const { return m_kind == Kind::time; }
    VanesTimeField* timeField() { return &m_time; }
    WeekdayPicker* weekdays() { return &m_weekdays; }

    QString offsetText() const { return m_offsetText; }
    void setOffsetText(const QString& text);
    bool offsetAfter() const { return m_offsetAfter; }
    void setOffsetAfter(bool after);

    // The minutes typed: an optional sign and digits within 64 bits, else nothing.
    static std::optional<qint64> parseMinutes(const QString& text);
    // The signed offset the field and the before/after choice stand for; the typed sign never counts.
    static int offsetMinutes(const QString& text, bool after);
    // The field's tidy form: nothing, or a whole number from 1 to the cap.
    static QString tidyOffset(const QString& text);
    int offsetMinutes() const { return offsetMinutes(m_offsetText, m_offsetAfter); }
    // The offset in words followed by a full stop: "45 minutes before sunrise.".
    QString offsetLine() const;
    // What is wrong with the minutes as typed, shown while they are typed; empty for none or a whole
    // number in range.
    static QString offsetProblem(const QString& text);
    QString offsetProblem() const { return offsetProblem(m_offsetText); }
    QString offsetFieldName() const;
    bool showsLocationWarning() const;
    // Whether the minutes as typed stand for an offset: nothing, or a whole number (one out of range is
    // capped). Other text is no offset at all, so it is neither added as 0 nor tidied away.
    static bool offsetReadable(const QString& text);
    // A preset to apply and, for a sunrise or sunset schedule, minutes that read as an offset.
    bool canAdd() const;

    // The preset the schedule applies: the one picked, else the first.
    std::optional<QUuid> preset() const;

    // Return in the minutes field, or the field losing the focus: readable minutes take their tidy form,
    // and other text stays as typed, with its problem shown.
    Q_INVOKABLE void commitOffset();
    // Adds the schedule and clears the days; false, adding nothing, when it cannot add.
    Q_INVOKABLE bool add();
    // The only-choice link: the Presets pane.
    Q_INVOKABLE void openPresets();

Q_SIGNALS:
    void presetsChanged();
    void kindChanged();
    void offsetChanged();
    void locationChanged();
    void canAddChanged();

private:
    void refreshPresetMenu();

    AppModel& m_model;
    SavedToast& m_toast;
    VanesMenu m_presetMenu;
    VanesMenu m_kindMenu;
    VanesTimeField m_time;
    WeekdayPicker m_weekdays;
    std::optional<QUuid> m_presetID;
    Kind m_kind = Kind::time;
    QString m_offsetText;
    bool m_offsetAfter = true;
};

} // namespace Lumivane
