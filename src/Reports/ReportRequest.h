#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Lumivane {

// One report on its way to the endpoint.
struct ReportRequest
{
    QUrl endpoint {};
    QString appToken {};
    QByteArray body {};
};

} // namespace Lumivane
