#pragma once

#include "MenuCommand.h"
#include "PanelViewModel.h"

#include <QObject>
#include <QRect>
#include <QUrl>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickView;
class QScreen;

namespace Lumivane {

class AppModel;
class SoundViewModel;

// The frameless window the tray icon opens: shows the panel next to its anchor, refreshes the
// displays each time it is shown, and closes when it loses focus. What its rows lead to goes out as
// signals; the support folder is shown from here.
class MenuPanelWindow : public QObject
{
    Q_OBJECT

public:
    MenuPanelWindow(AppModel& model, PanelHooks hooks = {}, QObject* parent = nullptr);
    // The views made by an engine the application's other windows share, which outlives the window: one
    // engine costs less than one per window.
    MenuPanelWindow(AppModel& model, PanelHooks hooks, QQmlEngine& engine, QObject* parent = nullptr);
    ~MenuPanelWindow() override;

    // The anchor is the tray icon's rectangle when known, else the pointer's position as a 1×1 one.
    void showAt(const QRect& anchor);
    void toggleAt(const QRect& anchor);
    void hide();
    bool isVisible() const;

    // The panel drawn in the dark palette rather than the desktop's.
    void setDark(bool dark);
    // The sound section's model; without one the panel has no sound section. It outlives the window.
    void setSound(SoundViewModel* sound);

    PanelViewModel& viewModel() { return *m_viewModel; }
    QQuickView& view() { return *m_view; }
    // The panel's root item; null when the panel failed to load.
    QQuickItem* panel() const;

    // The address of one of the application's QML files (module Lumivane.Panel).
    static QUrl viewUrl(const QString& file);

Q_SIGNALS:
    void commandRequested(Lumivane::MenuCommand command);
    // A link of the application's own scheme ("lumivane:"), for the application to open in-process.
    void urlRequested(const QUrl& url);
    // The support folder, for the application to show in the file manager.
    void revealRequested(const QString& folder);
    // Settings' Displays pane, at the display of that key.
    void displaySettingsRequested(const QString& key);
    void shown();
    void hidden();

private:
    MenuPanelWindow(AppModel& model, PanelHooks hooks, QQmlEngine* engine, QObject* parent);

    QScreen* anchorScreen() const;
    void fitRoom();
    void place();
    void setOpen(bool open);

    std::unique_ptr<PanelViewModel> m_viewModel;
    std::unique_ptr<QQuickView> m_view;
    QRect m_anchor;
    bool m_wasActive = false;
};

} // namespace Lumivane
