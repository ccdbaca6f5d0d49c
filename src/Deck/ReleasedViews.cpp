/*
 * Collects destroyed signals into one timer, whose timeout runs the trim from the event loop;
 * windows destroyed in one go share a single trim.
 */
#include "ReleasedViews.h"

#include <QPixmapCache>
#include <QQmlEngine>
#include <QWindow>
#include <malloc.h>

namespace Lumivane {

ReleasedViews::ReleasedViews(QQmlEngine& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &ReleasedViews::trim);
}

void ReleasedViews::watch(QWindow* window)
{
    if (window)
        connect(window, &QObject::destroyed, &m_soon, qOverload<>(&QTimer::start));
}

void ReleasedViews::trim()
{
    m_engine.collectGarbage();
    m_engine.trimComponentCache();
    QPixmapCache::clear();
    // Last, so that memory freed by the steps above can go back too.
    malloc_trim(0);
    ++m_trims;
}

} // namespace Lumivane
