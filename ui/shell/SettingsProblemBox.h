#pragma once

class QWidget;

namespace tarnwick {

class SettingsFile;

// The one warning about the settings file, given at launch: it was damaged
// and moved aside, or it cannot be read and nothing will be saved, so the
// defaults the user now sees are no surprise. UI thread.
namespace SettingsProblemBox {

// Opens the warning window-modal on parent when settings has a problem to
// report; does nothing otherwise. The box deletes itself when closed.
void openIfNeeded(const SettingsFile &settings, QWidget *parent);

} // namespace SettingsProblemBox

} // namespace tarnwick
