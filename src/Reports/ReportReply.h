#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Lumivane {

// What came back for a report request: a transport failure, or a response with its status and body.
struct ReportReply
{
    // Set when the request itself failed (no connection, time-out, TLS refused): the error's text.
    std::optional<QString> transportError {};
    // Whether the response was an HTTP response; its status only then.
    bool isHttp = false;
    int status = 0;
    QByteArray body {};

    friend bool operator==(const ReportReply&, const ReportReply&) = default;
};

} // namespace Lumivane
