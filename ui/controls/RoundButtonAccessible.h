#pragma once

namespace tarnwick {

// Assistive tools see a round button as a push button: its title is its
// name, its progress while work runs is its description, and their press
// action starts or stops the work as a click does. Without this a screen
// reader announces a nameless panel that cannot be pressed.
namespace RoundButtonAccessible {

// Installs the accessibility factory for RoundButton; once per process, any
// number of calls. UI thread.
void install();

} // namespace RoundButtonAccessible

} // namespace tarnwick
