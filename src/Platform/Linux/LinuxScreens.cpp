#include "LinuxScreens.h"

#include "DisplayList.h"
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
    QString shorter = kernel;
    shorter.replace(QStringLiteral("HDMI-A-"), QStringLiteral("HDMI-"));
    return output == shorter;
}

std::vector<Screen> LinuxScreens::screens() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QList<QScreen*> all = QGuiApplication::screens();
    QStringList outputs;
    for (const QScreen* screen : all)
        outputs.append(screen->name());
    // A connector's number stays while it exists, so the match holds until the outputs change.
    if (outputs != m_matchedOutputs) {
        const std::vector<ListedDisplay> listed = m_displays.onlineDisplays();
        m_matchedNumbers.clear();
        for (const QString& output : outputs) {
            std::uint32_t number = 0;
            for (const ListedDisplay& display : listed) {
                if (outputMatchesConnector(output, display.location)) {
                    number = display.number;
                    break;
                }
            }
            m_matchedNumbers.push_back(number);
        }
        m_matchedOutputs = outputs;
    }

    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<Screen> result;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QScreen* screen = all[i];
        result.push_back(
            { m_matchedNumbers[std::size_t(i)], screen->model(), deviceFrame(*screen), screen == primary });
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
