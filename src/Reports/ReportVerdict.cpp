/*
 * Sorts a reply by trying the cases in order: no connection, a 2xx answer with a report id, an
 * error named in the body, then the bare status.
 */
#include "ReportVerdict.h"

#include "ReportBuilder.h"

namespace Lumivane {

ReportVerdict ReportVerdict::of(const ReportReply& reply)
{
    const QString maker = ReportBuilder::makerName();
    if (reply.transportError)
        return { std::nullopt,
            QStringLiteral("Could not reach ") + maker + QStringLiteral(" (") + *reply.transportError
                + QStringLiteral(").") };
    if (reply.isHttp && reply.status >= 200 && reply.status <= 299) {
        if (const auto id = ReportBuilder::reportID(reply.body))
            return { id, {} };
    }
    // A 2xx answer without an id falls through to here, so it counts as not accepted.
    if (const auto error = ReportBuilder::member(reply.body, QStringLiteral("error")))
        return { std::nullopt, maker + QStringLiteral(" said: ") + *error + QLatin1Char('.') };
    return { std::nullopt,
        maker + QStringLiteral(" answered ") + QString::number(reply.isHttp ? reply.status : 0)
            + QLatin1Char('.') };
}

} // namespace Lumivane
