#pragma once

#include <functional>

namespace Lumivane {

// Where the user's choice to let reports go over the internet is kept.
struct ReportConsent
{
    std::function<bool()> get {};
    std::function<void(bool)> set {};
};

} // namespace Lumivane
