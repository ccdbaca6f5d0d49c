#pragma once

#include "ReportFooterButton.h"
#include "ReportPhase.h"

#include <QString>
#include <vector>

namespace Lumivane {

// What the report window shows for a state: the footer's buttons (which are there, enabled, primary)
// and whether the editor and the switch take input.
class ReportSheetState
{
public:
    struct Inputs
    {
        ReportPhase::Kind phase = ReportPhase::Kind::writing;
        bool sendingAllowed = false;
        bool canSend = false;
        bool canEmail = false;
        // Whether this copy has an endpoint to send to.
        bool canPost = true;
        // The editor holds more than white space.
        bool hasText = false;
        // The optional actions the window offers.
        bool hasBack = true;
        bool hasOpenPage = true;
        bool hasCopyReport = true;
        bool hasTryAgain = true;
        bool copied = false;
    };

    static std::vector<ReportFooterButton> footer(const Inputs& inputs);
    static bool editorEnabled(ReportPhase::Kind phase) { return phase != ReportPhase::Kind::sending; }
    // Without an endpoint there is nothing to consent to.
    static bool consentEnabled(bool canPost) { return canPost; }
};

} // namespace Lumivane
