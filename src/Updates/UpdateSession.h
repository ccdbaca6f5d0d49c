#pragma once

#include "ReleaseNotes.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <optional>

namespace Lumivane {

// What the update window shows of one run of the updater. The update driver sets it; the window reads it
// and calls the callbacks from its buttons. Everything the window decides is here, so the view only binds.
class UpdateSession final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool hasFailed READ hasFailed NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString kicker READ kicker NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(QString stageNote READ stageNote NOTIFY changed)
    Q_PROPERTY(QVariantList noteSections READ noteSections NOTIFY changed)
    Q_PROPERTY(QString notesFallback READ notesFallback NOTIFY changed)
    Q_PROPERTY(QString notesLinkText READ notesLinkText NOTIFY changed)
    Q_PROPERTY(bool footerLink READ footerLink NOTIFY changed)
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY changed)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
    Q_PROPERTY(double fraction READ fractionOrNone NOTIFY changed)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)

public:
    enum class Stage
    {
        failed,
        checking,
        found,
        downloading,
        extracting,
        installing,
        upToDate,
    };
    Q_ENUM(Stage)

    // Notes lists taller than this scroll.
    static constexpr double notesMaxHeight = 290;

    // The installed version is the application's.
    explicit UpdateSession(QObject* parent = nullptr);
    UpdateSession(QString running, QObject* parent);

    Stage stage() const { return m_stage; }
    // The failure's message; empty in every other stage.
    QString message() const { return m_message; }
    bool hasFailed() const { return m_stage == Stage::failed; }
    // The progress card shows.
    bool showsProgress() const;
    void setStage(Stage stage);
    void fail(const QString& message);

    QString version() const { return m_version; }
    void setVersion(const QString& version);
    QString running() const { return m_running; }
    std::optional<QDateTime> released() const { return m_released; }
    void setReleased(std::optional<QDateTime> released);
    QList<ReleaseNotes::Section> notes() const { return m_notes; }
    void setNotes(const QList<ReleaseNotes::Section>& notes);
    std::optional<QUrl> notesURL() const { return m_notesURL; }
    // Anything but an https address reads as none.
    void setNotesURL(std::optional<QUrl> url);
    bool notesFailed() const { return m_notesFailed; }
    void setNotesFailed(bool failed);
    quint64 received() const { return m_received; }
    void setReceived(quint64 bytes);
    quint64 expected() const { return m_expected; }
    void setExpected(quint64 bytes);
    double extraction() const { return m_extraction; }
    void setExtraction(double fraction);

    // The progress bar's fraction; none: indeterminate, or no bar.
    std::optional<double> fraction() const;

    QString productName() const;
    QString kicker() const;
    QString title() const;
    // Empty in the stages that show none.
    QString versionLine() const;
    // The quiet note of the checking and up-to-date stages, or the one under a failure.
    QString stageNote() const;
    // One map per card: "heading" and "items" (styled text, http and https links only).
    QVariantList noteSections() const;
    // The line shown in place of notes, and the web link beside it; empty when neither shows.
    QString notesFallback() const;
    QString notesLinkText() const;
    // The footer's "Release notes ↗".
    bool footerLink() const;
    QString progressTitle() const;
    QString progressLine() const;
    double fractionOrNone() const { return fraction().value_or(-1); }
    // The footer's buttons, left to right: maps of "label", "primary" and "action" (a callback's name).
    QVariantList buttons() const;

    // The "MMM d, yyyy" of a release, in the New York zone whatever the user's.
    static QString releaseDay(const QDateTime& released);
    // An item's Markdown as styled text; links other than http and https keep only their text.
    static QString itemText(const QString& markdown);
    // The notes list's height for the measured height of its content.
    static double notesHeight(double measured);
    Q_INVOKABLE double listHeight(double measured) const { return notesHeight(measured); }

    // Runs a button's callback by its action name.
    Q_INVOKABLE void press(const QString& action) const;
    Q_INVOKABLE void openNotes() const;

    std::function<void()> onInstall = [] {};
    std::function<void()> onLater = [] {};
    std::function<void()> onCancel = [] {};
    std::function<void()> onClose = [] {};
    std::function<void()> onRetry = [] {};
    // Opens the notes' web page; the desktop's browser unless a test sets its own.
    std::function<void(const QUrl&)> openUrl;

Q_SIGNALS:
    void changed();

private:
    template<typename T>
    void set(T& field, T value);

    Stage m_stage = Stage::checking;
    QString m_message;
    QString m_version;
    const QString m_running;
    std::optional<QDateTime> m_released;
    QList<ReleaseNotes::Section> m_notes;
    std::optional<QUrl> m_notesURL;
    bool m_notesFailed = false;
    quint64 m_received = 0;
    quint64 m_expected = 0;
    double m_extraction = 0;
};

} // namespace Lumivane
