/*
 * Settles one dark flag from a fixed launch choice, the settings' choice and the desktop's scheme.
 * The constructor subscribes to the portal's signal and starts a first read; a later colour-scheme
 * signal starts another, whose answer arrives asynchronously. Results go through setDark(), which
 * updates the shared Appearance and announces changes.
 */
#include "AppAppearance.h"

#include "Deck/Appearance.h"
#include "Platform/DarkModeSwitch.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDBusVariant>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace Lumivane {

AppAppearance::AppAppearance(DarkModeSwitch& desktop, QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    if (sessionBus.isConnected()) {
        sessionBus.connect(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
            SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    }
    readDesktop();
}

AppAppearance::~AppAppearance() = default;

bool AppAppearance::resolve(LumivaneSettings::Appearance appearance, std::optional<bool> desktopDark)
{
    switch (appearance) {
    case LumivaneSettings::Appearance::light:
        return false;
    case LumivaneSettings::Appearance::dark:
        return true;
    case LumivaneSettings::Appearance::system:
        break;
    }
    return desktopDark.value_or(false);
}

void AppAppearance::fix(bool dark)
{
    // A read begun in the constructor may still be under way; this flag keeps its answer from
    // undoing the fixed value.
    m_overridden = true;
    setDark(dark);
}

void AppAppearance::apply(LumivaneSettings::Appearance appearance)
{
    if (m_overridden)
        return;
    m_choice = appearance;
    setDark(resolve(m_choice, m_desktopDark));
}

void AppAppearance::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant&)
{
    // The signal's own value goes unused; the switch is asked again, as at startup.
    if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
        readDesktop();
}

void AppAppearance::readDesktop()
{
    // The switch may wait on the bus; the answer comes back here.
    [](QPointer<AppAppearance> self, DarkModeSwitch& desktop) -> QCoro::Task<> {
        // The coroutine keeps its parameters in its frame, whereas captures would die with the
        // temporary lambda. The switch must outlive this read.
        const std::optional<bool> dark = co_await QtConcurrent::run([&desktop] { return desktop.isDark(); });
        if (!self)
            co_return;
        // Nothing and light count as different here: a first answer of light emits
        // desktopDarkChanged(), though the drawn appearance stays light. This runs even when
        // overridden, so desktopDark() stays current.
        const bool changed = dark != self->m_desktopDark;
        self->m_desktopDark = dark;
        if (changed)
            emit self->desktopDarkChanged();
        if (!self->m_overridden)
            self->setDark(resolve(self->m_choice, dark));
    }(this, m_desktop);
}

void AppAppearance::setDark(bool dark)
{
    // Comes before the early return because a first result of light equals the initial m_dark and
    // would otherwise never reach the shared Appearance.
    Appearance::shared().setDark(dark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged(dark);
}

} // namespace Lumivane
