#pragma once

#include <vector>

namespace Lumivane {

// A display's colour transfer tables: one table per channel, of equal length, values normally 0...1.
struct GammaRamp
{
    std::vector<float> red;
    std::vector<float> green;
    std::vector<float> blue;

    bool operator==(const GammaRamp&) const = default;
};

} // namespace Lumivane
