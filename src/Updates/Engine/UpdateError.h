#pragma once

#include <QString>

namespace Lumivane {

// Why an update step failed: a domain, a code and a sentence a person can read.
struct UpdateError
{
    // The feed could not be read (fetched, or parsed).
    static constexpr int feedUnreadable = 1000;
    // The check found nothing newer.
    static constexpr int noUpdate = 1001;
    // The feed was read but is not a feed.
    static constexpr int feedMalformed = 1002;
    // The engine's own failures.
    static constexpr int notServed = 2001;
    static constexpr int downloadFailed = 2002;
    static constexpr int verificationFailed = 2003;
    static constexpr int installFailed = 2004;
    static constexpr int relaunchFailed = 2005;
    static constexpr int startFailed = 2006;

    QString domain = QStringLiteral("lumivane.update");
    int code = 0;
    QString description;

    friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

} // namespace Lumivane
