/*
 * Runs the caller's edit on a copy of the model's settings, so that comparing the two shows
 * whether anything needs saving.
 */
#include "SettingsWriter.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"

namespace Lumivane {

SettingsWriter::SettingsWriter(AppModel& model, SavedToast& toast)
    : m_model(model)
    , m_toast(toast)
{ }

SettingsWriter::Outcome SettingsWriter::write(const std::function<void(LumivaneSettings&)>& edit) const
{
    LumivaneSettings settings = m_model.settings();
    edit(settings);
    if (settings == m_model.settings())
        return Outcome::unchanged;
    m_model.setSettings(std::move(settings));
    // The model already holds the edit here, and a failed save does not take it back.
    if (!m_model.saveSettings())
        return Outcome::failed;
    m_toast.show();
    return Outcome::saved;
}

} // namespace Lumivane
