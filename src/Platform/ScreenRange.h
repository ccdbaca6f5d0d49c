#pragma once

#include <QString>

namespace Lumivane {

// How far a screen can show colours above standard white.
struct ScreenRange
{
    QString name;
    // Ratio of the possible peak to standard white; 1 for a standard-range screen.
    double potentialHeadroom = 1.0;
};

} // namespace Lumivane
