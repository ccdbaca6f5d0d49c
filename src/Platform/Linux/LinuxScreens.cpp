/*
 * Turns Qt's screens into Screen values by joining them to the listed DRM displays, and passes on
 * the pointer position rounded to whole pixels. The join goes by output name and its result is
 * cached, while frames and the primary flag are read from Qt on each call. The display list and
 * the pointer are held by reference and must outlive this object.
 */
#include "LinuxScreens.h"

#include "DisplayList.h"
#include "MonitorName.h"
#include "PointerPosition.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>

namespace Lumivane {

namespace {

// "card0-HDMI-A-1" -> "HDMI-A-1".
QString kernelConnectorName(const QString& location)
{
    static const QRegularExpression card(QStringLiteral("^card[0-9]+-"));
    QString name = QFileInfo(location).fileName();
    return name.remove(card);
}

// The screen's frame in device pixels: Qt keeps a screen's top-left corner in device pixels and scales
// only its size.
QRect deviceFrame(const QScreen& screen)
{
    // A logical 1536x864 at ratio 1.25 gives 1920x1080. Rounding, not truncating, keeps a product
    // that falls just under a whole number from losing a pixel.
    const QRect logical = screen.geometry();
    const qreal ratio = screen.devicePixelRatio();
    return QRect(logical.topLeft(),
        QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}

} // namespace

LinuxScreens::LinuxScreens(const DisplayList& displays, PointerPosition& pointer)
    : m_displays(displays)
    , m_pointer(pointer)
{ }

LinuxScreens::~LinuxScreens() = default;

bool LinuxScreens::outputMatchesConnector(const QString& output, const QString& connector)
{
    const QString kernel = kernelConnectorName(connector);
    if (output.isEmpty() || kernel.isEmpty())
        return false;
    if (output == kernel)
        return true;
    // Only the HDMI-A form is shortened: "HDMI-A-1" also matches "HDMI-1", while "DP-1" stays as
    // it is and has already failed the exact comparison.
    QString shorter = kernel;
    shorter.replace(QStringLiteral("HDMI-A-"), QStringLiteral("HDMI-"));
    return output == shorter;
}

std::vector<Screen> LinuxScreens::screens() const
{
    // A plain QCoreApplication, or none at all, has no screens to ask for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QList<QScreen*> all = QGuiApplication::screens();
    // Each output with the model it shows: another monitor on the same output reads its EDID afresh.
    QStringList outputs;
    // The list holds two entries for a screen and keeps Qt's order, so a mere reordering also
    // causes a new match. The cached vectors rely on that, being indexed by position.
    for (const QScreen* screen : all)
        outputs << screen->name() << screen->model();
    // A connector's number stays while it exists, so the match holds until the outputs change.
    if (outputs != m_matchedOutputs) {
        const std::vector<ListedDisplay> listed = m_displays.onlineDisplays();
        m_matchedNumbers.clear();
        m_matchedNames.clear();
        for (const QScreen* screen : all) {
            // A screen that matches no display keeps number 0 and no name. It is still pushed
            // below, so that both vectors stay as long as the screen list.
            std::uint32_t number = 0;
            std::optional<QString> name;
            for (const ListedDisplay& display : listed) {
                if (outputMatchesConnector(screen->name(), display.location)) {
                    number = display.number;
                    name = MonitorName::fromEDID(display.edid);
                    break;
                }
            }
            m_matchedNumbers.push_back(number);
            m_matchedNames.push_back(name);
        }
        m_matchedOutputs = outputs;
    }

    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<Screen> result;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QScreen* screen = all[i];
        const std::size_t matched = std::size_t(i);
        result.push_back(
            { m_matchedNumbers[matched], MonitorName::shown(screen->model(), m_matchedNames[matched]),
                deviceFrame(*screen), screen == primary });
    }
    return result;
}

std::optional<QPoint> LinuxScreens::pointerPosition() const
{
    const std::optional<QPointF> location = m_pointer.location();
    if (!location)
        return std::nullopt;
    return location->toPoint();
}

} // namespace Lumivane
