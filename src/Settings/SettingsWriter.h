#pragma once

#include "LumivaneCore/LumivaneSettings.h"

#include <functional>

namespace Lumivane {

class AppModel;
class SavedToast;

// The one way a Settings control changes a setting: edit the model's settings, save them (which also
// hands the log settings to the lock and the log), and show "Saved" only when the file took the change.
class SettingsWriter
{
public:
    enum class Outcome
    {
        saved,
        // The edit changed nothing: nothing was written and nothing is shown.
        unchanged,
        // The settings changed in memory but the file could not be written; the model shows why.
        failed,
    };

    SettingsWriter(AppModel& model, SavedToast& toast);

    Outcome write(const std::function<void(LumivaneSettings&)>& edit) const;

private:
    AppModel& m_model;
    SavedToast& m_toast;
};

} // namespace Lumivane
