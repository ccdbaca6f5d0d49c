/*
 * Holds the process-wide dark flag, created on first use and signalling real changes only.
 */
#include "Appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace Lumivane {

Appearance& Appearance::shared()
{
    static Appearance appearance;
    return appearance;
}

Appearance::Appearance()
{
    // A window colour of lightness below 128, of 255, counts as dark.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void Appearance::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

} // namespace Lumivane
