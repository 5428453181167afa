#pragma once

#include "fileops/UniqueFd.h"

#include <QByteArrayList>

namespace tarnwick {

// A chain of folders below an open folder, made where missing: what a move
// into dated folders and a restore to a folder that went since both need.
// Each name is opened without following a link; a missing one is made with
// mode 0777 less the umask, as mkdir(1) would. A name that is a link answers
// ELOOP, one that is something else than a folder ENOTDIR, and nothing past
// it is made. Any thread.
namespace FolderChain {

// The last folder of names below dirFd, opened for reading. failedAt, when
// given, takes the index of the name that failed.
UniqueFd openMaking(int dirFd, const QByteArrayList &names, qsizetype *failedAt = nullptr);

} // namespace FolderChain

} // namespace tarnwick
