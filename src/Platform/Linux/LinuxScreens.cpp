#include "LinuxScreens.h"

#include "DisplayList.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace Lumivane {

namespace {

// A pointer query answered later than this is given up: a key press never waits on a stalled server.
constexpr std::chrono::milliseconds pointerWait(100);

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

class LinuxScreens::Pointer
{
public:
    explicit Pointer(QByteArray displayName)
        : m_displayName(std::move(displayName))
    { }

    ~Pointer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    std::optional<QPoint> position()
    {
        std::lock_guard lock(m_mutex);
        xcb_connection_t* c = connection();
        if (!c)
            return std::nullopt;
        const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, m_root);
        xcb_flush(c);
        xcb_query_pointer_reply_t* reply = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + pointerWait;
        while (true) {
            void* answer = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (xcb_poll_for_reply(c, cookie.sequence, &answer, &error)) {
                free(error);
                reply = static_cast<xcb_query_pointer_reply_t*>(answer);
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(c))
                break;
            pollfd descriptor { xcb_get_file_descriptor(c), POLLIN, 0 };
            ::poll(&descriptor, 1, int(left.count()));
        }
        if (!reply) {
            // A late reply would come to a query nobody waits for; start afresh next time.
            drop();
            return std::nullopt;
        }
        const QPoint point(reply->root_x, reply->root_y);
        free(reply);
        return point;
    }

private:
    xcb_connection_t* connection()
    {
        if (m_connection && xcb_connection_has_error(m_connection))
            drop();
        if (m_connection || m_displayName.isEmpty())
            return m_connection;
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(m_displayName.constData(), &screenNumber);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0) {
            xcb_disconnect(c);
            return nullptr;
        }
        m_root = screens.data->root;
        m_connection = c;
        return m_connection;
    }

    void drop()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = nullptr;
    }

    const QByteArray m_displayName;
    std::mutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

LinuxScreens::LinuxScreens(const DisplayList& displays, QByteArray xDisplayName)
    : m_displays(displays)
    , m_pointer(std::make_unique<Pointer>(std::move(xDisplayName)))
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
    return m_pointer->position();
}

} // namespace Lumivane
