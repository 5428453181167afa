#pragma once

#include <QByteArray>

namespace tarnwick {

// Where the user's folders are. Paths are raw bytes, without a trailing slash.
// Any thread; every call reads the environment and files afresh.
namespace UserFolders {

// $HOME when it is an absolute path (the Linux convention, as GLib and Qt
// read it), else the home folder of the user database entry of the real user
// id; empty when neither is known.
QByteArray realHome();

// $XDG_CONFIG_HOME when it is an absolute path, else the real home's ".config".
QByteArray configHome();

// $XDG_DATA_HOME when it is an absolute path, else the real home's
// ".local/share".
QByteArray dataHome();

// $XDG_STATE_HOME when it is an absolute path, else the real home's
// ".local/state".
QByteArray stateHome();

// $XDG_CACHE_HOME when it is an absolute path, else the real home's ".cache".
QByteArray cacheHome();

// XDG_DOWNLOAD_DIR of user-dirs.dirs in the config folder, else real home +
// "/Downloads". A value that names the home folder itself means "not set" to
// xdg-user-dirs, and is treated so: a cleaner must never take the whole home
// for the Downloads folder.
QByteArray downloadsFolder();

// Parses the value of one key of a user-dirs.dirs text as the shell that
// sources it would (an "export" before the key, a "# comment" after the value,
// backslash escapes); empty when missing or not in one of the two forms the
// format allows ("$HOME/..." or "/...").
QByteArray parseUserDir(const QByteArray &fileText, const QByteArray &key, const QByteArray &home);

} // namespace UserFolders

} // namespace tarnwick
