#pragma once

#include "fileops/UniqueFd.h"

#include <QByteArray>

#include <functional>

namespace tarnwick {

// The lock of a folder where operations keep items of their own while they
// run (a move's temporary items, the records of a batch still to go to the
// Trash). Each operation holds it shared while it may have such items there;
// one that can take it alone on the way in first sweeps what killed ones
// left, as nobody else is at work in the folder then. A lock held by a
// process dies with it, so a killed operation never blocks a sweep, and a
// live one, however slow, is never swept. Where the file system offers no
// locks nothing is swept, and held() says so. Made by the operation, on its
// thread.
class SweepLock
{
public:
    // sweep is called with the folder, opened anew, while the lock is held
    // alone.
    SweepLock(int folderFd, const std::function<void(int folderFd)> &sweep);

    bool held() const { return m_lock.valid(); }

    // A fresh name of an operation's own: prefix and a random part. A sweep
    // takes only names that isRandomName() knows for that prefix.
    static QByteArray randomName(const char *prefix);
    static bool isRandomName(const char *name, const char *prefix);

private:
    UniqueFd m_lock;
};

} // namespace tarnwick
