/*
 * Drives one report from writing to its outcome and turns that state into the texts and buttons
 * the window shows. send() posts through a coroutine whose reply lands as sent, saved or failed;
 * emailInstead() and save() write a file first and then change the phase. The phase decides which
 * actions may run, and setPhase() announces each change. The draft is kept apart from the text: it
 * is emptied once the report has been sent or stored in a file, while the text stays for a way
 * back. Late answers from the mail program or file manager return through forFile(), which drops
 * outdated ones.
 */
#include "ReportModel.h"

#include "Deck/CopiedFlag.h"
#include "Platform/Linux/SystemClock.h"
#include "ReportBuilder.h"
#include "ReportDraft.h"
#include "ReportSheetState.h"
#include "ReportVerdict.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace Lumivane {

namespace {

// The clock used when the services bring none. Being static, it is made at the first call and
// outlives the models that refer to it.
Clock& machineClock()
{
    static SystemClock clock;
    return clock;
}

QString notSavedEither(const QString& appName)
{
    return appName
        + QStringLiteral(" could not write a file to your Desktop either, so the report was not saved.");
}

// Borrows the phase's own way of cutting a path, so recorded lines carry the file's name without
// its folder.
QString nameOf(const QString& file)
{
    return ReportPhase::emailed(file).fileName();
}

} // namespace

// The arguments are moved into the members first, so the later initialisers read m_services and
// m_config, not the emptied parameters. This relies on the members' declaration order in the
// class: m_copied and m_sendingAllowed must stay below the two they read.
ReportModel::ReportModel(
    ReportConfig config, ReportServices services, std::shared_ptr<ReportDraft> draft, QString text)
    : m_config(std::move(config))
    , m_services(std::move(services))
    , m_draft(std::move(draft))
    , m_copied(std::make_unique<CopiedFlag>(m_services.clock ? *m_services.clock : machineClock()))
    , m_text(std::move(text))
    , m_sendingAllowed(m_config.consent ? m_config.consent->get() : true)
{
    // The footer and the can... properties notify through stateChanged alone, so each signal that
    // can alter them is passed on to it. A new input to footer() needs the same link, or the
    // buttons go stale.
    connect(m_copied.get(), &CopiedFlag::changed, this, &ReportModel::stateChanged);
    connect(this, &ReportModel::textChanged, this, &ReportModel::stateChanged);
    connect(this, &ReportModel::phaseChanged, this, &ReportModel::stateChanged);
    connect(this, &ReportModel::sendingAllowedChanged, this, &ReportModel::stateChanged);
}

ReportModel::~ReportModel() = default;

// Shared ownership is a precondition of send() and forFile(): shared_from_this() throws on a model
// no shared_ptr owns, and weak_from_this() would give a pointer that never locks.
std::shared_ptr<ReportModel> ReportModel::make(
    ReportConfig config, ReportServices services, std::shared_ptr<ReportDraft> draft, QString text)
{
    return std::make_shared<ReportModel>(
        std::move(config), std::move(services), std::move(draft), std::move(text));
}

void ReportModel::setText(const QString& text)
{
    // An unchanged text must neither touch the draft nor notify: the draft may have been emptied
    // while m_text was kept.
    if (text == m_text)
        return;
    m_text = text;
    m_draft->setText(text);
    Q_EMIT textChanged();
}

void ReportModel::setPhase(const ReportPhase& phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    // Both flags speak of the file on the page being left, so a new phase starts without them. An
    // equal phase returns above and keeps them.
    m_mailNotTaken = false;
    m_fileNotShown = false;
    Q_EMIT phaseChanged();
}

QString ReportModel::phaseName() const
{
    // These words are the phase property the window reads, so renaming one means changing its
    // readers too. With no default case, a compiler can warn when a new kind is left out.
    switch (m_phase.kind) {
    case ReportPhase::Kind::sent:
        return QStringLiteral("sent");
    case ReportPhase::Kind::saved:
        return QStringLiteral("saved");
    case ReportPhase::Kind::emailed:
        return QStringLiteral("emailed");
    case ReportPhase::Kind::failed:
        return QStringLiteral("failed");
    case ReportPhase::Kind::writing:
        return QStringLiteral("writing");
    case ReportPhase::Kind::sending:
        return QStringLiteral("sending");
    }
    return {};
}

void ReportModel::setSendingAllowed(bool allowed)
{
    // Only the signal depends on a change. The consent is stored and the line recorded below even
    // when the value is the same.
    if (allowed != m_sendingAllowed) {
        m_sendingAllowed = allowed;
        Q_EMIT sendingAllowedChanged();
    }
    if (m_config.consent)
        m_config.consent->set(allowed);
    record(allowed ? QStringLiteral("report sending switched on")
                   : QStringLiteral("report sending switched off"));
}

bool ReportModel::hasText() const
{
    // White space alone is no report: " \n " trims to nothing and leaves send, email and save
    // closed.
    return !m_text.trimmed().isEmpty();
}

bool ReportModel::canSend() const
{
    return m_phase.kind == ReportPhase::Kind::writing && m_sendingAllowed && hasText() && m_config.canPost();
}

bool ReportModel::canEmail() const
{
    // The sending switch plays no part here, so mail stays open to a user who has turned sending
    // off. With an endpoint but no support address it is closed, since the mail would have nobody
    // to go to.
    return m_phase.kind == ReportPhase::Kind::writing && (m_config.supportEmail || !canPost()) && hasText();
}

bool ReportModel::canSave() const
{
    return m_phase.kind == ReportPhase::Kind::writing && !canPost() && hasText();
}

QString ReportModel::place() const
{
    const QString folder = QFileInfo(m_phase.file).absolutePath();
    // Compared as directories, not as strings, so different spellings of one folder still match.
    // "/home/u/r.txt" with home "/home/u" gives "your home folder"; a file in any other folder is
    // said to be on the Desktop.
    return QDir(folder) == QDir::home() ? QStringLiteral("your home folder") : QStringLiteral("your Desktop");
}

QString ReportModel::savedTitle() const
{
    return place() == QLatin1String("your Desktop") ? QStringLiteral("Saved on your Desktop")
                                                    : QStringLiteral("Saved in your home folder");
}

QString ReportModel::savedCardTitle() const
{
    // The phase has no mark for a report saved by hand, so its reason text serves as one. save()
    // must go on passing exactly savedWithoutEndpoint(), or the card will speak as after a failed
    // send.
    return m_phase.why == savedWithoutEndpoint(m_config.appName) ? QStringLiteral("Your report")
                                                                 : QStringLiteral("Nothing is lost");
}

QString ReportModel::fileShown() const
{
    return m_mailNotTaken || m_fileNotShown ? m_phase.file : fileName();
}

QString ReportModel::savedBody() const
{
    if (m_fileNotShown)
        return QStringLiteral("No file manager showed the file. It is here:");
    const QString where = place() == QLatin1String("your Desktop") ? QStringLiteral("on your Desktop")
                                                                   : QStringLiteral("in your home folder");
    return QStringLiteral("Everything you wrote, and what ") + m_config.appName
        + QStringLiteral(" attached, is in this file ") + where + QLatin1Char(':');
}

QString ReportModel::emailedTitle() const
{
    return m_mailNotTaken ? QStringLiteral("No mail opened") : QStringLiteral("Ready to email");
}

QString ReportModel::emailedCaption() const
{
    if (m_mailNotTaken) {
        // Without a support address the sentence still needs someone to name, so it points to
        // whoever supplied the app.
        const QString to = m_config.supportEmail
            ? *m_config.supportEmail
            : QStringLiteral("the support address of whoever gave you ") + m_config.appName;
        return QStringLiteral("No mail program opened. To send the report, attach this file to a mail to ")
            + to + QLatin1Char(':');
    }
    const QString attach
        = QStringLiteral(" If no mail opened, attach this file from ") + place() + QLatin1Char(':');
    if (m_config.supportEmail)
        return QStringLiteral("A new mail to ") + *m_config.supportEmail + QStringLiteral(" has it attached.")
            + attach;
    return QStringLiteral("A new mail has it attached: choose who it goes to.") + attach;
}

QString ReportModel::emailedNote() const
{
    return m_mailNotTaken ? QStringLiteral("Changed your mind? Go back to your report.")
                          : QStringLiteral("Changed your mind? Go back, and close the mail that opened.");
}

QString ReportModel::copyHint() const
{
    return QStringLiteral("Copy Report puts it, with what ") + m_config.appName
        + QStringLiteral(" attaches, on the clipboard to paste into a mail")
        + (m_config.supportEmail ? QStringLiteral(" to ") + *m_config.supportEmail : QString())
        + QLatin1Char('.');
}

QString ReportModel::savedWithoutEndpoint(const QString& appName)
{
    return QStringLiteral("This copy of ") + appName
        + QStringLiteral(" sends no reports itself: the file is ready for you to pass on.");
}

bool ReportModel::copied() const
{
    return m_copied->isOn();
}

QVariantList ReportModel::footer() const
{
    // A fresh snapshot at each read. hasBack, hasCopyReport and hasTryAgain are not set here and
    // keep the defaults of Inputs.
    const std::vector<ReportFooterButton> buttons = ReportSheetState::footer({
        .phase = m_phase.kind,
        .sendingAllowed = m_sendingAllowed,
        .canSend = canSend(),
        .canEmail = canEmail(),
        .canPost = canPost(),
        .hasText = hasText(),
        .hasOpenPage = m_config.fallbackPage.has_value(),
        .copied = m_copied->isOn(),
    });
    // Plain maps let QML read the buttons without a registered type. The action string is what
    // comes back to trigger() when a button is pressed.
    QVariantList list;
    for (const ReportFooterButton& button : buttons) {
        list.append(QVariantMap {
            { QStringLiteral("action"), button.action },
            { QStringLiteral("label"), button.label },
            { QStringLiteral("kind"), button.kind },
            { QStringLiteral("shortcut"), button.shortcut },
            { QStringLiteral("enabled"), button.enabled },
            { QStringLiteral("widthOf"), button.widthOf },
        });
    }
    return list;
}

void ReportModel::record(const QString& line) const
{
    if (m_config.record)
        m_config.record(line);
}

std::function<void()> ReportModel::forFile(const QString& file, void (ReportModel::*change)())
{
    // Holds the model weakly, so a waiting answer does not keep a closed report alive. The file is
    // compared as well: after mailing r1, going back and mailing r2, a late answer for r1 finds r2
    // on the page and is dropped. In writing the phase has no file, so the answer is dropped there
    // too.
    return [self = weak_from_this(), file, change] {
        const std::shared_ptr<ReportModel> model = self.lock();
        if (model && !model->m_phase.file.isEmpty() && model->m_phase.file == file)
            (model.get()->*change)();
    };
}

void ReportModel::mailNotTaken()
{
    if (m_phase.kind != ReportPhase::Kind::emailed || m_mailNotTaken)
        return;
    // The phase itself stays equal, and setPhase() would ignore it, so the flag is set and
    // phaseChanged sent by hand to refresh the page's texts.
    m_mailNotTaken = true;
    record(QStringLiteral("no mail program took the report"));
    Q_EMIT phaseChanged();
}

void ReportModel::fileNotShown()
{
    if (m_fileNotShown)
        return;
    // Set directly for the same reason as in mailNotTaken(). From here fileShown() gives the whole
    // path.
    m_fileNotShown = true;
    record(QStringLiteral("no file manager showed the report"));
    Q_EMIT phaseChanged();
}

void ReportModel::send()
{
    if (!canSend())
        return;
    // Leaving writing before anything else makes canSend() false, so a second press cannot post
    // the report twice.
    setPhase(ReportPhase::sending());
    const ReportFacts facts = m_services.facts();
    const QString installID = m_config.installID();
    const QString diagnostics = m_config.diagnostics();
    // A copy, since the text can still be edited during the send. If posting fails, the file then
    // holds what was posted, with the same id, diagnostics and facts.
    const QString text = m_text;
    ReportRequest request { m_config.endpoint, m_config.appToken,
        ReportBuilder::body(text, m_config.appName, installID, diagnostics, facts) };
    record(QStringLiteral("sending report"));
    m_draft->sendStarted();
    // The task is not awaited: the coroutine runs on by itself, and the shared pointer handed to
    // it keeps the model alive.
    deliver(shared_from_this(), std::move(request), text, installID, diagnostics, facts);
}

// Static and with every argument by value, because the coroutine outlives the send() that started
// it; references to that call's locals would dangle after the first wait.
QCoro::Task<> ReportModel::deliver(std::shared_ptr<ReportModel> self, ReportRequest request, QString text,
    QString installID, QString diagnostics, ReportFacts facts)
{
    // Holds the model until the outcome has landed, also when its window closed meanwhile.
    const ReportReply reply = co_await self->m_services.post(std::move(request));
    self->land(reply, text, installID, diagnostics, facts);
    // Comes after land(), so the draft has already been emptied or left alone when it learns that
    // the send is over.
    self->m_draft->sendEnded();
}

void ReportModel::land(const ReportReply& reply, const QString& text, const QString& installID,
    const QString& diagnostics, const ReportFacts& facts)
{
    // An id in the verdict is what counts as sent. Without one the report goes to a file, and if
    // that fails too, the draft is left as it is, so nothing written is lost.
    const ReportVerdict verdict = ReportVerdict::of(reply);
    if (verdict.id) {
        record(QStringLiteral("report sent as ") + *verdict.id);
        m_draft->setText({});
        setPhase(ReportPhase::sent(*verdict.id));
        return;
    }
    const std::optional<QString> file = m_services.saveFile(
        ReportBuilder::reportText(text, m_config.appName, installID, diagnostics, facts), m_config.appName);
    record(QStringLiteral("report not sent (") + verdict.why + QStringLiteral("); saved ")
        + (file ? nameOf(*file) : QStringLiteral("nothing")));
    if (file) {
        m_draft->setText({});
        setPhase(ReportPhase::saved(*file, verdict.why));
    } else {
        // Two sentences make one reason. With "No connection." and an app called Demo it reads "No
        // connection. Demo could not write a file to your Desktop either, so the report was not
        // saved."
        setPhase(ReportPhase::failed(verdict.why + QLatin1Char(' ') + notSavedEither(m_config.appName)));
    }
}

void ReportModel::emailInstead()
{
    if (!canEmail())
        return;
    const ReportFacts facts = m_services.facts();
    const QString installID = m_config.installID();
    const QString diagnostics = m_config.diagnostics();
    const std::optional<QString> file = m_services.saveFile(
        ReportBuilder::reportText(m_text, m_config.appName, installID, diagnostics, facts), m_config.appName);
    // Without a file there is nothing to attach, so no mail is opened and the draft stays.
    if (!file) {
        record(QStringLiteral("report not saved for email"));
        setPhase(ReportPhase::failed(notSavedEither(m_config.appName)));
        return;
    }
    record(QStringLiteral("report saved for email as ") + nameOf(*file));
    // The report is now in the file, so the draft can go; m_text remains for backToWriting().
    m_draft->setText({});
    setPhase(ReportPhase::emailed(*file));
    // The page is there before the mail program answers, for that answer to change it.
    if (m_services.compose)
        m_services.compose(m_config.supportEmail.value_or(QString()),
            m_config.appName + QStringLiteral(" problem report"), *file,
            forFile(*file, &ReportModel::mailNotTaken));
}

void ReportModel::save()
{
    if (!canSave())
        return;
    const std::optional<QString> file
        = m_services.saveFile(ReportBuilder::reportText(m_text, m_config.appName, m_config.installID(),
                                  m_config.diagnostics(), m_services.facts()),
            m_config.appName);
    if (!file) {
        record(QStringLiteral("report not saved"));
        setPhase(ReportPhase::failed(notSavedEither(m_config.appName)));
        return;
    }
    record(QStringLiteral("report saved as ") + nameOf(*file));
    m_draft->setText({});
    // This exact reason is what savedCardTitle() looks for.
    setPhase(ReportPhase::saved(*file, savedWithoutEndpoint(m_config.appName)));
}

void ReportModel::backToWriting()
{
    if (m_phase.kind != ReportPhase::Kind::emailed)
        return;
    // emailInstead() emptied the draft, so it is filled again. The model's own setText() would not
    // do it: m_text has not changed, and it would return early.
    m_draft->setText(m_text);
    record(QStringLiteral("report back from email"));
    setPhase(ReportPhase::writing());
}

void ReportModel::copyReport()
{
    const QString installID = m_config.installID();
    const QString diagnostics = m_config.diagnostics();
    const QString report
        = ReportBuilder::reportText(m_text, m_config.appName, installID, diagnostics, m_services.facts());
    if (m_services.copyText)
        m_services.copyText(report);
    record(QStringLiteral("report copied"));
}

void ReportModel::tryAgain()
{
    // The text and the draft were both kept on failure, so going back to writing is enough.
    if (m_phase.kind == ReportPhase::Kind::failed)
        setPhase(ReportPhase::writing());
}

void ReportModel::close()
{
    if (m_close)
        m_close();
}

void ReportModel::showFile()
{
    // Saved and emailed are the kinds that carry a file; in the others the path is empty.
    const bool hasFile
        = m_phase.kind == ReportPhase::Kind::saved || m_phase.kind == ReportPhase::Kind::emailed;
    if (hasFile && m_services.reveal)
        m_services.reveal(m_phase.file, forFile(m_phase.file, &ReportModel::fileNotShown));
}

void ReportModel::openPage()
{
    if (m_config.fallbackPage && m_services.openURL)
        m_services.openURL(*m_config.fallbackPage);
}

void ReportModel::copyReportID()
{
    if (m_phase.kind != ReportPhase::Kind::sent)
        return;
    if (m_services.copyText)
        m_services.copyText(m_phase.id);
    // Starts the "Copied" label, whose change reaches the window through stateChanged.
    m_copied->press();
}

void ReportModel::trigger(const QString& action)
{
    using Action = void (ReportModel::*)();
    // Each name must match an action given out by ReportSheetState::footer(). The handlers check
    // the phase themselves where it matters, so a late press does no harm to the report's state.
    static const QHash<QString, Action> actions {
        { QStringLiteral("email"), &ReportModel::emailInstead },
        { QStringLiteral("cancel"), &ReportModel::close },
        { QStringLiteral("send"), &ReportModel::send },
        { QStringLiteral("save"), &ReportModel::save },
        { QStringLiteral("close"), &ReportModel::close },
        { QStringLiteral("showFile"), &ReportModel::showFile },
        { QStringLiteral("openPage"), &ReportModel::openPage },
        { QStringLiteral("back"), &ReportModel::backToWriting },
        { QStringLiteral("tryAgain"), &ReportModel::tryAgain },
    };
    // Kept out of the table because the button must also show "Copied"; a direct call of
    // copyReport() leaves the label alone.
    if (action == QLatin1String("copyReport")) {
        copyReport();
        m_copied->press();
        return;
    }
    // An unknown name, such as the empty action of a spacer, does nothing.
    if (const auto found = actions.find(action); found != actions.end())
        (this->*found.value())();
}

} // namespace Lumivane
