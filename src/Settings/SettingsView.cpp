/*
 * Keeps the state behind one Settings window and turns the page's calls into pane changes. Once
 * the page is shown, choices from the rail, the guide or the model's pending pane run through
 * setPane(), which swaps the pane's model in replaceModel() and then signals the page to reread
 * its properties. No pane model exists before show(), and after close() the pane no longer
 * changes. Titles, guide lines and status are not stored but worked out at each read.
 */
#include "SettingsView.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "GeneralPane.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/LumivanePaths.h"
#include "LumivaneCore/PlatformWords.h"
#include "PaneModel.h"
#include "Panel/AppStatus.h"
#include "Panel/MenuBarMark.h"
#include "Panel/PanelSupportFolder.h"
#include "Platform/Clock.h"
#include "SettingsPaneTexts.h"
#include "SettingsUpdateResume.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>

namespace Lumivane {

namespace {

QVariantMap paneEntry(SettingsPane pane)
{
    return { { QStringLiteral("name"), rawValue(pane) },
        { QStringLiteral("title"), SettingsPaneTexts::title(pane) },
        { QStringLiteral("symbol"), SettingsPaneTexts::symbol(pane) } };
}

} // namespace

SettingsView::SettingsView(AppModel& model, Clock& clock, SettingsPane pane, PaneModels paneModels,
    std::optional<QString> scrollTo, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_clock(clock)
    , m_paneModels(std::move(paneModels))
    , m_scrollTo(std::move(scrollTo))
    , m_pane(pane)
    , m_saved(new SavedToast(clock, this))
{
    connect(&m_model, &AppModel::pendingPaneChanged, this, &SettingsView::readPendingPane);
    connect(&m_model, &AppModel::rowsChanged, this, &SettingsView::statusChanged);
    connect(&m_model, &AppModel::settingsChanged, this, &SettingsView::statusChanged);
    connect(&m_model, &AppModel::saveProblemChanged, this, &SettingsView::saveProblemChanged);
    // The guide's lines depend on the pane and on m_tray, which replaceModel() settles just before
    // it emits paneModelChanged, so either signal makes them stale.
    connect(this, &SettingsView::paneChanged, this, &SettingsView::guideLinesChanged);
    connect(this, &SettingsView::paneModelChanged, this, &SettingsView::guideLinesChanged);
}

SettingsView::~SettingsView()
{
    // A view dropped without close(): its pane's model still hears that it leaves; QObject deletes it.
    if (!m_closed && m_paneModel)
        m_paneModel->disappear();
}

void SettingsView::show()
{
    if (m_shown || m_closed)
        return;
    m_shown = true;
    // A pane asked for before the window was made wins over the one it was made with.
    if (const std::optional<SettingsPane> pending = m_model.pendingPane()) {
        // Assigned directly, since setPane() would build the model here, m_shown being true, and
        // replaceModel() below would build it again.
        if (*pending != m_pane) {
            m_pane = *pending;
            emit paneChanged();
        }
        m_model.setPendingPane(std::nullopt);
    }
    SettingsUpdateResume::setPane(m_pane);
    replaceModel();
    // The lambda captures nothing and takes its values as parameters, which live in the
    // coroutine's frame; captures would be gone with the temporary lambda once the wait begins.
    if (m_scrollTo && !m_scrollTo->isEmpty()) {
        // Holds the view weakly: a window closed during the wait scrolls nothing.
        [](Clock& clock, QPointer<SettingsView> view, QString anchor) -> QCoro::Task<> {
            co_await clock.sleep(anchorDelay);
            if (view && !view->m_closed)
                emit view->scrollRequested(anchor);
        }(m_clock, this, *m_scrollTo);
    }
}

void SettingsView::close()
{
    if (m_closed)
        return;
    m_closed = true;
    disconnect(&m_model, nullptr, this, nullptr);
    if (PaneModel* model = m_paneModel) {
        m_paneModel.clear();
        model->disappear();
        // The page lets its view of the model go first, so that no binding reads a model that went.
        emit paneModelChanged();
        model->deleteLater();
    }
}

// Before show() the request stays in the model for show() to take. It is cleared even when the
// pane is already shown, and if the clearing signals, the second pass finds nothing pending and
// stops.
void SettingsView::readPendingPane()
{
    if (!m_shown)
        return;
    const std::optional<SettingsPane> pending = m_model.pendingPane();
    if (!pending)
        return;
    setPane(*pending);
    m_model.setPendingPane(std::nullopt);
}

// Before show() no model is made, only the pane is recorded and signalled. Afterwards the model is
// swapped ahead of paneChanged, so a listener finds the title and the model already matching.
void SettingsView::setPane(SettingsPane pane)
{
    if (pane == m_pane || m_closed)
        return;
    m_pane = pane;
    setShowingHelp(false);
    if (m_shown) {
        SettingsUpdateResume::setPane(pane);
        replaceModel();
    }
    emit paneChanged();
    emit scrollRequested(top());
}

void SettingsView::showPlace(SettingsPane pane, const QString& anchor)
{
    if (m_closed)
        return;
    setPane(pane);
    // On a change this follows setPane()'s request for the top, so the anchor is the last place
    // asked for; on the same pane it is the only one.
    emit scrollRequested(anchor);
}

void SettingsView::replaceModel()
{
    // The old model is told that it leaves before the new one is made and appears, so the two are
    // never active together. It is kept in a local pointer because its deletion waits until the
    // page has been told.
    PaneModel* const old = m_paneModel;
    m_paneModel.clear();
    if (old)
        old->disappear();
    if (m_paneModels) {
        m_paneModel = m_paneModels(m_pane, this);
        if (m_paneModel)
            m_paneModel->appear();
    }
    // The guide names the tray only where the desktop shows one, asked once a pane as General's pane asks;
    // General's own answer is taken, and followed.
    auto* general = qobject_cast<GeneralPane*>(m_paneModel.data());
    m_tray = general ? general->trayShown() : (m_trayShown ? m_trayShown() : true);
    if (general) {
        // The connection ends with the General model, so the captured pointer is valid whenever
        // this runs.
        connect(general, &GeneralPane::trayChanged, this, [this, general] {
            m_tray = general->trayShown();
            emit guideLinesChanged();
        });
    }
    // The page lets its view of the old model go first, so that no binding reads a model that went.
    emit paneModelChanged();
    if (old)
        old->deleteLater();
}

void SettingsView::choose(const QString& pane)
{
    if (const auto chosen = settingsPane(pane))
        setPane(*chosen);
}

void SettingsView::step(int rows)
{
    // At either end of the rail the neighbour is the pane itself, and setPane() then does nothing.
    setPane(SettingsPaneTexts::railNeighbour(m_pane, rows));
}

void SettingsView::navigate(const QString& pane)
{
    choose(pane);
    // setPane() closes the guide only when the pane changes; this closes it for a link to the
    // current pane too.
    setShowingHelp(false);
}

void SettingsView::openGuide()
{
    setShowingHelp(true);
}

void SettingsView::closeGuide()
{
    setShowingHelp(false);
}

void SettingsView::setShowingHelp(bool showing)
{
    if (m_showingHelp == showing)
        return;
    m_showingHelp = showing;
    emit showingHelpChanged();
}

void SettingsView::revealSupportFolder()
{
    PanelSupportFolder::reveal(LumivanePaths::support(), this);
}

QVariantList SettingsView::panes()
{
    QVariantList list;
    for (const SettingsPane pane : SettingsPaneTexts::railOrder())
        list.append(paneEntry(pane));
    return list;
}

QString SettingsView::title() const
{
    return SettingsPaneTexts::title(m_pane);
}

QString SettingsView::summary() const
{
    return SettingsPaneTexts::summary(m_pane);
}

QStringList SettingsView::guideLines() const
{
    return SettingsPaneTexts::instructions(m_pane, QLocale(), m_tray);
}

QVariantList SettingsView::related() const
{
    QVariantList list;
    for (const SettingsPane pane : SettingsPaneTexts::related(m_pane))
        list.append(paneEntry(pane));
    return list;
}

QObject* SettingsView::paneModel() const
{
    return m_paneModel.data();
}

QObject* SettingsView::savedObject() const
{
    return m_saved;
}

QString SettingsView::statusLine() const
{
    return AppStatus::line(AppStatus::rows(m_model));
}

bool SettingsView::needsAttention() const
{
    return AppStatus::needsAttention(AppStatus::rows(m_model));
}

QString SettingsView::saveProblem() const
{
    const std::optional<QString>& problem = m_model.saveProblem();
    return problem ? saveProblemSentence(*problem) : QString();
}

QString SettingsView::saveProblemSentence(const QString& problem)
{
    // The model's message is a clause of its own; it becomes a sentence before the next one starts.
    const bool ended = problem.endsWith(u'.') || problem.endsWith(u'!') || problem.endsWith(u'?');
    // "Disk full" becomes "Disk full. Changes made now...", while "Disk full!" gets no further
    // stop. Only the fixed sentence goes through arg(), so a %1 in the problem's own text stays as
    // it is.
    return problem + (ended ? QString() : QStringLiteral("."))
        + QStringLiteral(" Changes made now are lost when %1 quits unless saving works again.")
              .arg(Branding::productName());
}

QString SettingsView::revealTitle()
{
    return PlatformWords::showInFileManager();
}

QString SettingsView::productName()
{
    return Branding::productName();
}

QString SettingsView::version()
{
    return QStringLiteral("v") + Branding::version();
}

QUrl SettingsView::mark() const
{
    // The image is encoded in memory and handed over as a data URL, so the page needs no file for
    // it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    MenuBarMark::bandedImage(QSizeF(42, 32), 3).save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

} // namespace Lumivane
