#pragma once

#include "AppModel/SettingsPane.h"
#include "PaneModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <optional>

namespace Lumivane {

class AppModel;
class Clock;
class SavedToast;

// What one Settings window shows and where it goes: the chosen pane and its model, whether the page
// guide is open, the window's "Saved" stamp, the rail's foot and the save problem. The window's views
// only draw it and hand it the user's choices.
class SettingsView final : public QObject
{
    Q_OBJECT
    // [{name, title, symbol}] in rail order.
    Q_PROPERTY(QVariantList panes READ panes CONSTANT)
    Q_PROPERTY(QString pane READ paneName NOTIFY paneChanged)
    Q_PROPERTY(QString title READ title NOTIFY paneChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY paneChanged)
    Q_PROPERTY(QStringList guideLines READ guideLines NOTIFY guideLinesChanged)
    // [{name, title}] of the panes the guide links to.
    Q_PROPERTY(QVariantList related READ related NOTIFY paneChanged)
    Q_PROPERTY(bool showingHelp READ showingHelp NOTIFY showingHelpChanged)
    Q_PROPERTY(QObject* saved READ savedObject CONSTANT)
    // The shown pane's model; null for a pane that has none.
    Q_PROPERTY(QObject* paneModel READ paneModel NOTIFY paneModelChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged)
    Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY statusChanged)
    // The save problem's sentence; empty while every file saves.
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QUrl mark READ mark CONSTANT)

public:
    // Makes the model of a pane, owned by parent; null for a pane without one.
    using PaneModels = std::function<PaneModel*(SettingsPane pane, QObject* parent)>;

    // How long after the page first shows the launch's scroll place is scrolled to.
    static constexpr std::chrono::milliseconds anchorDelay { 600 };
    // The place at the beginning of every page.
    static QString top() { return QStringLiteral("top"); }

    // `scrollTo`: the place every window of the run scrolls to once shown, from the launch. The clock
    // times that and the saved stamp, and must outlive the view.
    SettingsView(AppModel& model, Clock& clock, SettingsPane pane, PaneModels paneModels = {},
        std::optional<QString> scrollTo = std::nullopt, QObject* parent = nullptr);
    ~SettingsView() override;

    // The page is on screen for the first time: a pane still waiting in the model wins, the pane's model
    // appears, and the launch's scroll place is due in anchorDelay.
    void show();
    // The window is closing: the pane's model disappears and goes; nothing else changes from now on.
    void close();

    SettingsPane currentPane() const { return m_pane; }
    // Shows the pane; the same pane changes nothing.
    void setPane(SettingsPane pane);
    // Shows the pane scrolled to the item of that name, also when the pane is shown already.
    void showPlace(SettingsPane pane, const QString& anchor);
    PaneModel* currentModel() const { return m_paneModel; }
    // Whether the desktop shows a tray, for the guide's words; a tray is taken to be there without it.
    void setTrayShown(std::function<bool()> shown) { m_trayShown = std::move(shown); }
    SavedToast& saved() const { return *m_saved; }

    // A rail row: the pane with that id.
    Q_INVOKABLE void choose(const QString& pane);
    // Up and Down on the rail: the pane above or below the one shown.
    Q_INVOKABLE void step(int rows);
    // A link of the guide: that pane, and the guide closes.
    Q_INVOKABLE void navigate(const QString& pane);
    Q_INVOKABLE void openGuide();
    // Ctrl+Q in the window.
    Q_INVOKABLE void quit() { Q_EMIT quitRequested(); }
    Q_INVOKABLE void closeGuide();
    // Shows the support folder in the file manager.
    Q_INVOKABLE void revealSupportFolder();

    static QVariantList panes();
    QString paneName() const { return rawValue(m_pane); }
    QString title() const;
    QString summary() const;
    QStringList guideLines() const;
    QVariantList related() const;
    bool showingHelp() const { return m_showingHelp; }
    QObject* paneModel() const;
    QString statusLine() const;
    bool needsAttention() const;
    QString saveProblem() const;
    static QString saveProblemSentence(const QString& problem);
    static QString revealTitle();
    static QString productName();
    static QString version();
    QUrl mark() const;

Q_SIGNALS:
    void paneChanged();
    void guideLinesChanged();
    void showingHelpChanged();
    void paneModelChanged();
    void statusChanged();
    void saveProblemChanged();
    // The page should scroll so that the item with that name is at its top.
    void scrollRequested(const QString& anchor);
    // The application should quit as the tray's Quit does.
    void quitRequested();

private:
    void readPendingPane();
    void setShowingHelp(bool showing);
    // Drops the shown pane's model and, while the page is up, makes the current pane's.
    void replaceModel();
    QObject* savedObject() const;

    AppModel& m_model;
    Clock& m_clock;
    const PaneModels m_paneModels;
    const std::optional<QString> m_scrollTo;
    SettingsPane m_pane;
    bool m_showingHelp = false;
    bool m_shown = false;
    bool m_closed = false;
    SavedToast* m_saved;
    QPointer<PaneModel> m_paneModel;
    std::function<bool()> m_trayShown;
    // What the guide was last told of the tray.
    bool m_tray = true;
};

} // namespace Lumivane
