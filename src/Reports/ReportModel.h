#pragma once

#include "ReportConfig.h"
#include "ReportPhase.h"
#include "ReportServices.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace Lumivane {

class CopiedFlag;
class ReportDraft;

// One report window's report: the text, the phase it is in, the switch that lets it go over the
// internet, and what the window's buttons do with it. Made shared, so that a send under way keeps it
// after its window has gone. Main thread.
class ReportModel final : public QObject, public std::enable_shared_from_this<ReportModel>
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QString reportID READ reportID NOTIFY phaseChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY phaseChanged)
    Q_PROPERTY(QString fileShown READ fileShown NOTIFY phaseChanged)
    Q_PROPERTY(QString why READ why NOTIFY phaseChanged)
    Q_PROPERTY(bool sendingAllowed READ sendingAllowed WRITE setSendingAllowed NOTIFY sendingAllowedChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool canEmail READ canEmail NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(QString savedTitle READ savedTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString savedCardTitle READ savedCardTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString savedBody READ savedBody NOTIFY phaseChanged)
    Q_PROPERTY(QString emailedTitle READ emailedTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString emailedCaption READ emailedCaption NOTIFY phaseChanged)
    Q_PROPERTY(QString emailedNote READ emailedNote NOTIFY phaseChanged)
    Q_PROPERTY(QString copyHint READ copyHint CONSTANT)
    Q_PROPERTY(bool canPost READ canPost CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QVariantList footer READ footer NOTIFY stateChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY stateChanged)

public:
    // Use make().
    ReportModel(
        ReportConfig config, ReportServices services, std::shared_ptr<ReportDraft> draft, QString text);
    ~ReportModel() override;

    // A model in phase writing with the text; the switch as the consent has it (on without one). Leaves
    // the draft alone.
    static std::shared_ptr<ReportModel> make(
        ReportConfig config, ReportServices services, std::shared_ptr<ReportDraft> draft, QString text);

    QString text() const { return m_text; }
    // Every edit becomes the draft.
    void setText(const QString& text);
    const ReportPhase& phase() const { return m_phase; }
    // For a preview of a phase.
    void setPhase(const ReportPhase& phase);
    QString phaseName() const;
    QString reportID() const { return m_phase.id; }
    QString fileName() const { return m_phase.fileName(); }
    // The file as the page shows it: its name, or its whole path once no mail program or file manager
    // took it, for the user to find it by hand.
    QString fileShown() const;
    QString why() const { return m_phase.why; }
    bool sendingAllowed() const { return m_sendingAllowed; }
    // Stores the choice and records the switch, in any phase.
    void setSendingAllowed(bool allowed);
    bool canSend() const;
    // With a support address, or, without an endpoint, to whomever the user picks in the mail.
    bool canEmail() const;
    // Without an endpoint the report is saved by hand.
    bool canSave() const;
    // Where the saved or e-mailed file is, as its outcome's texts say it.
    QString savedTitle() const;
    // A report saved by hand is done, not rescued from a failed send.
    QString savedCardTitle() const;
    QString savedBody() const;
    QString emailedTitle() const;
    QString emailedCaption() const;
    QString emailedNote() const;
    // How Copy Report reaches the support address, or any.
    QString copyHint() const;
    // Why a report saved by hand was not sent.
    static QString savedWithoutEndpoint(const QString& appName);
    bool canPost() const { return m_config.canPost(); }
    QString appName() const { return m_config.appName; }
    QString supportEmail() const { return m_config.supportEmail.value_or(QString()); }
    QVariantList footer() const;
    bool copied() const;

    // What the window's Close does; set by the window.
    void setClose(std::function<void()> close) { m_close = std::move(close); }

    // Posts the report; on failure saves it in a file instead.
    Q_INVOKABLE void send();
    // Saves the report in a file and opens a mail with it attached.
    Q_INVOKABLE void emailInstead();
    // Saves the report in a file, where there is no endpoint to send it to.
    Q_INVOKABLE void save();
    Q_INVOKABLE void backToWriting();
    // The whole report on the clipboard, in any phase.
    Q_INVOKABLE void copyReport();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void close();
    Q_INVOKABLE void showFile();
    Q_INVOKABLE void openPage();
    // The report number alone on the clipboard.
    Q_INVOKABLE void copyReportID();
    // A footer button by its action's name.
    Q_INVOKABLE void trigger(const QString& action);

Q_SIGNALS:
    void textChanged();
    void phaseChanged();
    void sendingAllowedChanged();
    // Anything the footer and the buttons' states follow.
    void stateChanged();

private:
    bool hasText() const;
    // "your Desktop", or the home folder where the session has no Desktop.
    QString place() const;
    void record(const QString& line) const;
    // Runs `change` on this model if it is still there and still has `file` on its page.
    std::function<void()> forFile(const QString& file, void (ReportModel::*change)());
    void mailNotTaken();
    void fileNotShown();
    void land(const ReportReply& reply, const QString& text, const QString& installID,
        const QString& diagnostics, const ReportFacts& facts);
    static QCoro::Task<> deliver(std::shared_ptr<ReportModel> self, ReportRequest request, QString text,
        QString installID, QString diagnostics, ReportFacts facts);

    const ReportConfig m_config;
    const ReportServices m_services;
    const std::shared_ptr<ReportDraft> m_draft;
    const std::unique_ptr<CopiedFlag> m_copied;
    QString m_text;
    ReportPhase m_phase;
    bool m_sendingAllowed;
    // For the file on the page: no mail program took it; no file manager showed it.
    bool m_mailNotTaken = false;
    bool m_fileNotShown = false;
    std::function<void()> m_close;
};

} // namespace Lumivane
