/*
 * Gathers a preset, a kind of trigger, a time or an offset in minutes, and weekdays, and builds a
 * schedule from them in add. The offset is kept as the text typed, and the same static parser
 * serves the described time, the note about a problem and the stored value, so they agree on what
 * the text means. The menus report a pick through selectionWritten, and the form then sets their
 * selection to match its own state.
 */
#include "NewScheduleForm.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "TypedNumber.h"

#include <charconv>
#include <utility>

namespace Lumivane {

NewScheduleForm::NewScheduleForm(
    AppModel& model, SavedToast& toast, Clock& clock, const QLocale& locale, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_toast(toast)
    , m_presetMenu(clock)
    , m_kindMenu(clock)
    , m_time(QTime(20, 0), clock, locale)
{
    m_presetMenu.setTitle(QStringLiteral("Apply preset"));
    refreshPresetMenu();
    connect(&m_model, &AppModel::presetsChanged, this, [this] {
        refreshPresetMenu();
        Q_EMIT presetsChanged();
    });
    connect(&m_presetMenu, &VanesMenu::selectionWritten, this, [this](const QVariant& value) {
        // From here on preset() returns this pick and no longer the first preset of the model.
        m_presetID = QUuid::fromString(value.toString());
        refreshPresetMenu();
    });

    m_kindMenu.setTitle(QStringLiteral("Schedule timing"));
    // The icon set has no sunrise or sunset; a clear and a hazy sun stand for them.
    m_kindMenu.setChoices({
        { Schedule::Trigger::kindKey(Kind::time), QStringLiteral("At a time"), QStringLiteral("clock") },
        { Schedule::Trigger::kindKey(Kind::sunrise), QStringLiteral("Around sunrise"),
            QStringLiteral("sun.max") },
        { Schedule::Trigger::kindKey(Kind::sunset), QStringLiteral("Around sunset"),
            QStringLiteral("sun.haze") },
    });
    m_kindMenu.setSelection(Schedule::Trigger::kindKey(m_kind));
    connect(&m_kindMenu, &VanesMenu::selectionWritten, this, [this](const QVariant& value) {
        // The menu hands back a key, so the kind is found by comparing keys; a value that matches
        // none changes nothing.
        for (const Kind kind : { Kind::time, Kind::sunrise, Kind::sunset })
            if (Schedule::Trigger::kindKey(kind) == value.toString())
                setKind(kind);
    });

    connect(&m_model, &AppModel::settingsChanged, this, &NewScheduleForm::locationChanged);
    // Whether a schedule can be added depends on the kind too, but setKind emits offsetChanged, so
    // these two signals are enough.
    for (const auto signal : { &NewScheduleForm::presetsChanged, &NewScheduleForm::offsetChanged })
        connect(this, signal, this, &NewScheduleForm::canAddChanged);
}

bool NewScheduleForm::hasPresets() const
{
    return !m_model.presets().empty();
}

void NewScheduleForm::refreshPresetMenu()
{
    QList<MenuChoice> choices;
    for (const Preset& preset : m_model.presets())
        choices.append({ preset.id.toString(QUuid::WithoutBraces), preset.name, preset.symbol });
    m_presetMenu.setChoices(choices);
    const std::optional<QUuid> shown = preset();
    m_presetMenu.setSelection(shown ? QVariant(shown->toString(QUuid::WithoutBraces)) : QVariant());
}

std::optional<QUuid> NewScheduleForm::preset() const
{
    if (m_presetID)
        return m_presetID;
    // Until the user picks one, the first preset counts as chosen; with no presets there is
    // nothing to add.
    if (m_model.presets().empty())
        return std::nullopt;
    return m_model.presets().front().id;
}

void NewScheduleForm::setKind(Kind kind)
{
    // Set before the early return, so that the menu shows the kind even when the form already has
    // it.
    m_kindMenu.setSelection(Schedule::Trigger::kindKey(kind));
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    // The same text means another time for another kind, and for a plain time it is not read at
    // all, so what depends on the offset must be read again.
    Q_EMIT offsetChanged();
}

void NewScheduleForm::setOffsetText(const QString& text)
{
    if (text == m_offsetText)
        return;
    m_offsetText = text;
    Q_EMIT offsetChanged();
}

void NewScheduleForm::setOffsetAfter(bool after)
{
    if (after == m_offsetAfter)
        return;
    m_offsetAfter = after;
    Q_EMIT offsetChanged();
}

std::optional<qint64> NewScheduleForm::parseMinutes(const QString& text)
{
    const QByteArray trimmed = TypedNumber::trimmed(text).toUtf8();
    qsizetype start = 0;
    // One sign is stepped over by hand, because std::from_chars does not accept a plus.
    if (!trimmed.isEmpty() && (trimmed.front() == '+' || trimmed.front() == '-'))
        start = 1;
    // Catches both empty text and a sign standing alone.
    if (start == trimmed.size())
        return std::nullopt;
    // This also refuses a second sign: in "+-5" std::from_chars would take the rest as minus five.
    for (qsizetype i = start; i < trimmed.size(); ++i)
        if (trimmed[i] < '0' || trimmed[i] > '9')
            return std::nullopt;
    // The magnitude must fit too, so the most negative value, whose magnitude does not, reads as nothing.
    qint64 magnitude = 0;
    const char* const end = trimmed.constData() + trimmed.size();
    const auto [at, error] = std::from_chars(trimmed.constData() + start, end, magnitude);
    // Digits too large for 64 bits end here, through the error code.
    if (error != std::errc() || at != end)
        return std::nullopt;
    return trimmed.front() == '-' ? -magnitude : magnitude;
}

int NewScheduleForm::offsetMinutes(const QString& text, bool after)
{
    const std::optional<qint64> minutes = parseMinutes(text);
    // A typed sign is dropped, because the direction comes from the other argument: "-15" with
    // after set gives 15. Unreadable text counts as 0. Negating cannot overflow, since
    // parseMinutes never returns the most negative value.
    const int magnitude = minutes ? int(std::min(*minutes < 0 ? -*minutes : *minutes, maxOffset)) : 0;
    return after ? magnitude : -magnitude;
}

// Writes the offset as it will be used: "007" becomes "7", and a zero or unreadable text becomes
// empty.
QString NewScheduleForm::tidyOffset(const QString& text)
{
    const int magnitude = offsetMinutes(text, true);
    return magnitude == 0 ? QString() : QString::number(magnitude);
}

QString NewScheduleForm::offsetLine() const
{
    // Minutes that cannot be read give no time: the problem's note says why instead.
    if (!offsetProblem().isEmpty())
        return {};
    const Schedule::Trigger trigger = m_kind == Kind::sunrise ? Schedule::Trigger::sunrise(offsetMinutes())
                                                              : Schedule::Trigger::sunset(offsetMinutes());
    return trigger.label() + QLatin1Char('.');
}

QString NewScheduleForm::offsetProblem(const QString& text)
{
    if (TypedNumber::trimmed(text).isEmpty())
        return {};
    const std::optional<qint64> minutes = parseMinutes(text);
    if (!minutes)
        return QStringLiteral("Minutes need a whole number, 0 to %1.").arg(maxOffset);
    // Only a note: a number past the limit still counts as readable, so the schedule can be added
    // and gets the limit.
    if (*minutes > maxOffset || *minutes < -maxOffset)
        return QStringLiteral("Minutes run from 0 to %1; this keeps %1.").arg(maxOffset);
    return {};
}

QString NewScheduleForm::offsetFieldName() const
{
    return QStringLiteral("Minutes from ")
        + (m_kind == Kind::sunrise ? QStringLiteral("sunrise") : QStringLiteral("sunset"));
}

bool NewScheduleForm::showsLocationWarning() const
{
    return !m_model.settings().solarLocation.has_value();
}

bool NewScheduleForm::offsetReadable(const QString& text)
{
    return TypedNumber::trimmed(text).isEmpty() || parseMinutes(text).has_value();
}

bool NewScheduleForm::canAdd() const
{
    // Unreadable minutes stand in the way only of the sun triggers, because a plain time does not
    // use them.
    return hasPresets() && (m_kind == Kind::time || offsetReadable(m_offsetText));
}

void NewScheduleForm::commitOffset()
{
    // Unreadable text is left as typed, since tidying would empty it and take the note about the
    // problem away with it.
    if (offsetReadable(m_offsetText))
        setOffsetText(tidyOffset(m_offsetText));
}

bool NewScheduleForm::add()
{
    const std::optional<QUuid> presetID = preset();
    if (!presetID || !canAdd())
        return false;
    // A time is passed as minutes since midnight, so 20:00 gives 20 * 60 + 0 = 1200; a sun trigger
    // gets the signed offset.
    const int value
        = m_kind == Kind::time ? m_time.time().hour() * 60 + m_time.time().minute() : offsetMinutes();
    commitOffset();
    const Schedule::Trigger trigger = m_kind == Kind::time ? Schedule::Trigger::time(value)
        : m_kind == Kind::sunrise                          ? Schedule::Trigger::sunrise(value)
                                                           : Schedule::Trigger::sunset(value);
    Schedule schedule { .id = QUuid::createUuid(),
        .enabled = true,
        .presetID = *presetID,
        .trigger = trigger,
        .weekdays = m_weekdays.selection() };
    // The result decides only about the toast; the weekdays are cleared and true is returned
    // either way.
    const bool saved = m_model.addSchedule(std::move(schedule));
    m_weekdays.setSelection({});
    if (saved)
        m_toast.show();
    return true;
}

void NewScheduleForm::openPresets()
{
    m_model.setPendingPane(SettingsPane::presets);
}

} // namespace Lumivane
