#pragma once

#include "ReportReply.h"

#include <QString>
#include <optional>

namespace Lumivane {

// How a reply was taken: accepted under an id, or not, with the sentence that says why.
struct ReportVerdict
{
    std::optional<QString> id;
    QString why;

    friend bool operator==(const ReportVerdict&, const ReportVerdict&) = default;

    static ReportVerdict of(const ReportReply& reply);
};

} // namespace Lumivane
