/*
 * Holds the state of the update window and derives its texts, progress, notes and buttons from it.
 * The setters store a value and emit changed only when it differs, and the getters compute their
 * results afresh from the stage and the stored values. Buttons travel as action words: buttons()
 * hands them out, and press() maps a word back to one of the callbacks its owner has set. Progress
 * values and notes stay stored across stage changes, so the getters check the stage before showing
 * them.
 */
#include "UpdateSession.h"

#include "Deck/InlineMarkdown.h"
#include "LumivaneCore/Branding.h"

#include <QDesktopServices>
#include <QImage>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>

namespace Lumivane {

namespace {

// From the offer to the end of the install the window is about one particular version, so its
// title, version line and notes stay up throughout.
bool showsOffer(UpdateSession::Stage stage)
{
    using Stage = UpdateSession::Stage;
    return stage == Stage::found || stage == Stage::downloading || stage == Stage::extracting
        || stage == Stage::installing;
}

QString megabytes(quint64 bytes)
{
    // Decimal megabytes with one digit after the point: 3140000 bytes gives 3.1 MB.
    return QString::asprintf("%.1f MB", double(bytes) / 1'000'000.0);
}

QVariantMap button(const QString& label, bool primary, const QString& action)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("primary"), primary },
        { QStringLiteral("action"), action } };
}

} // namespace

UpdateSession::UpdateSession(QObject* parent)
    : UpdateSession(Branding::version(), parent)
{ }

UpdateSession::UpdateSession(QString running, QObject* parent)
    : QObject(parent)
    , openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , m_running(std::move(running))
{ }

template<typename T>
void UpdateSession::set(T& field, T value)
{
    // An equal value sends no signal. A new one is stored before the signal, so a listener that
    // reads back sees it.
    if (field == value)
        return;
    field = std::move(value);
    emit changed();
}

void UpdateSession::setStage(Stage stage)
{
    // The same stage still counts as a change while a failure message is held, because the message
    // has to be cleared.
    if (stage == m_stage && m_message.isEmpty())
        return;
    m_stage = stage;
    m_message.clear();
    emit changed();
}

void UpdateSession::fail(const QString& message)
{
    if (m_stage == Stage::failed && m_message == message)
        return;
    m_stage = Stage::failed;
    m_message = message;
    emit changed();
}

void UpdateSession::setVersion(const QString& version)
{
    set(m_version, version);
}
void UpdateSession::setReleased(std::optional<QDateTime> released)
{
    set(m_released, std::move(released));
}
void UpdateSession::setNotes(const QList<ReleaseNotes::Section>& notes)
{
    set(m_notes, notes);
}
void UpdateSession::setNotesURL(std::optional<QUrl> url)
{
    // The address comes from the feed and is opened by the desktop: a secure web page or nothing.
    if (url && (url->scheme() != QLatin1String("https") || url->host().isEmpty()))
        url.reset();
    set(m_notesURL, std::move(url));
}
void UpdateSession::setNotesFailed(bool failed)
{
    set(m_notesFailed, failed);
}
void UpdateSession::setReceived(quint64 bytes)
{
    set(m_received, bytes);
}
void UpdateSession::setExpected(quint64 bytes)
{
    set(m_expected, bytes);
}
void UpdateSession::setExtraction(double fraction)
{
    set(m_extraction, fraction);
}

bool UpdateSession::showsProgress() const
{
    return m_stage == Stage::downloading || m_stage == Stage::extracting || m_stage == Stage::installing;
}

std::optional<double> UpdateSession::fraction() const
{
    if (m_stage == Stage::downloading) {
        // Without a known size there is no fraction, which also avoids dividing by zero. Otherwise
        // 1950000 of 3140000 gives about 0.62, and a download that runs past its announced size
        // stays at 1.0.
        if (m_expected == 0)
            return std::nullopt;
        return std::min(1.0, double(m_received) / double(m_expected));
    }
    if (m_stage == Stage::extracting)
        return m_extraction;
    // Installing lands here too: showsProgress is true for it, but there is no measure of how far
    // it is.
    return std::nullopt;
}

QString UpdateSession::productName() const
{
    return Branding::productName();
}

QString UpdateSession::kicker() const
{
    switch (m_stage) {
    case Stage::checking:
        return QStringLiteral("CHECKING");
    case Stage::found:
        return QStringLiteral("UPDATE AVAILABLE");
    case Stage::downloading:
    case Stage::extracting:
    case Stage::installing:
        return QStringLiteral("UPDATING");
    case Stage::upToDate:
        return QStringLiteral("UP TO DATE");
    case Stage::failed:
        return QStringLiteral("UPDATE STOPPED");
    }
    return {};
}

QString UpdateSession::title() const
{
    switch (m_stage) {
    case Stage::checking:
        return (QStringLiteral("Looking for a newer ") + productName()).toUpper();
    case Stage::found:
    case Stage::downloading:
    case Stage::extracting:
    case Stage::installing:
        // Only the name is put in capitals; the version is added afterwards and keeps its own
        // letters.
        return productName().toUpper() + QStringLiteral(" v") + m_version;
    case Stage::upToDate:
        return (QStringLiteral("You have the newest ") + productName()).toUpper();
    case Stage::failed:
        return QStringLiteral("THE UPDATE DID NOT FINISH");
    }
    return {};
}

QString UpdateSession::releaseDay(const QDateTime& released)
{
    // One fixed zone gives readers everywhere the same day. New York is four or five hours behind
    // UTC, so a release at 02:00 UTC shows the day before. Local time steps in when the zone data
    // is not available.
    const QTimeZone newYork(QByteArrayLiteral("America/New_York"));
    const QDateTime there = newYork.isValid() ? released.toTimeZone(newYork) : released.toLocalTime();
    return QLocale().toString(there.date(), QStringLiteral("MMM d, yyyy"));
}

QString UpdateSession::versionLine() const
{
    if (!showsOffer(m_stage))
        return {};
    // The piece starts with the full stop that ends the first sentence, so the final one fits both
    // forms: "You have v1.2." and "You have v1.2. This one came out" with the day.
    const QString release
        = m_released ? QStringLiteral(". This one came out ") + releaseDay(*m_released) : QString();
    return QStringLiteral("You have v") + m_running + release + QStringLiteral(".");
}

QString UpdateSession::stageNote() const
{
    switch (m_stage) {
    case Stage::checking:
        return QStringLiteral("Reading ") + Branding::siteHost() + QStringLiteral(" for a newer version.");
    case Stage::upToDate:
        return QStringLiteral("Nothing newer is out. ") + productName()
            + QStringLiteral(" checks once a day, and its panel says when there is.");
    case Stage::failed:
        return QStringLiteral("The version you have is untouched and keeps working.");
    default:
        return {};
    }
}

QString UpdateSession::itemText(const QString& markdown)
{
    // Notes come from the network: a link may only lead to a web page.
    return InlineMarkdown::toStyledText(markdown, InlineMarkdown::Links::web);
}

QVariantList UpdateSession::noteSections() const
{
    QVariantList sections;
    if (!showsOffer(m_stage))
        return sections;
    for (const ReleaseNotes::Section& section : m_notes) {
        QStringList items;
        for (const QString& item : section.items)
            items.append(itemText(item));
        sections.append(
            QVariantMap { { QStringLiteral("heading"),
                              section.heading.isEmpty() ? QStringLiteral("What's New") : section.heading },
                { QStringLiteral("items"), items } });
    }
    return sections;
}

QString UpdateSession::notesFallback() const
{
    // Parsed notes win over the failed flag. With no notes, no failure and no address there is
    // nothing to wait for, so the loading line stays away; with an address it shows until notes or
    // a failure arrive.
    if (!showsOffer(m_stage) || !m_notes.isEmpty() || (!m_notesFailed && !m_notesURL))
        return {};
    return m_notesFailed ? QStringLiteral("The notes for this version did not load here.")
                         : QStringLiteral("Loading what's new…");
}

QString UpdateSession::notesLinkText() const
{
    if (notesFallback().isEmpty() || !m_notesURL)
        return {};
    return QStringLiteral("Read them on ") + Branding::siteHost() + QStringLiteral(" ↗");
}

bool UpdateSession::footerLink() const
{
    // Needs notes, while notesLinkText needs them to be missing, so the two links do not appear
    // together.
    return m_stage == Stage::found && m_notesURL && !m_notes.isEmpty();
}

QString UpdateSession::progressTitle() const
{
    switch (m_stage) {
    case Stage::downloading:
        return QStringLiteral("Downloading");
    case Stage::extracting:
        return QStringLiteral("Unpacking");
    case Stage::installing:
        return QStringLiteral("Installing");
    default:
        return {};
    }
}

QString UpdateSession::progressLine() const
{
    if (m_stage == Stage::extracting)
        return QStringLiteral("Checking the signature and unpacking.");
    if (m_stage == Stage::downloading)
        return m_expected == 0 ? megabytes(m_received)
                               : megabytes(m_received) + QStringLiteral(" of ") + megabytes(m_expected);
    // Reached by each stage other than the two above, though the sentence is meant for installing.
    return productName() + QStringLiteral(" closes and opens again as v") + m_version
        + QStringLiteral(" in a moment.");
}

QVariantList UpdateSession::buttons() const
{
    // The action words must match those press() compares, or a button does nothing. Installing has
    // no buttons, as it can be neither cancelled nor put off from here.
    switch (m_stage) {
    case Stage::checking:
    case Stage::downloading:
    case Stage::extracting:
        return { button(QStringLiteral("Cancel"), false, QStringLiteral("cancel")) };
    case Stage::found:
        return { button(QStringLiteral("Later"), false, QStringLiteral("later")),
            button(QStringLiteral("Install and Relaunch"), true, QStringLiteral("install")) };
    case Stage::installing:
        return {};
    case Stage::upToDate:
        return { button(QStringLiteral("OK"), true, QStringLiteral("close")) };
    case Stage::failed:
        return { button(QStringLiteral("Close"), false, QStringLiteral("close")),
            button(QStringLiteral("Try Again"), true, QStringLiteral("retry")) };
    }
    return {};
}

double UpdateSession::notesHeight(double measured)
{
    // A height that is zero or negative, as before the text is laid out, gets the full allowance.
    return measured > 0 ? std::min(measured, notesMaxHeight) : notesMaxHeight;
}

void UpdateSession::press(const QString& action) const
{
    // Copied first: a callback may replace the session's callbacks.
    std::function<void()> callback;
    if (action == QLatin1String("install"))
        callback = onInstall;
    else if (action == QLatin1String("later"))
        callback = onLater;
    else if (action == QLatin1String("cancel"))
        callback = onCancel;
    else if (action == QLatin1String("close"))
        callback = onClose;
    else if (action == QLatin1String("retry"))
        callback = onRetry;
    // An unknown word leaves the callback empty and ends here quietly, as does an action nobody
    // has set.
    if (callback)
        callback();
}

void UpdateSession::openNotes() const
{
    // setNotesURL has already dropped addresses that are not https or have no host.
    if (m_notesURL && openUrl)
        openUrl(*m_notesURL);
}

} // namespace Lumivane
