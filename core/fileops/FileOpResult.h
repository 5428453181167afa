#pragma once

#include <QByteArray>
#include <QString>

namespace tarnwick {

// Outcome of one file operation on one item: success, or the errno and a text
// that names the item. A value, so a failure can never pass as a bare false.
// A removal also tells what it released, measured as it went.
struct FileOpResult
{
    int errorCode = 0;
    QByteArray path; // the item the error concerns
    QString message;
    // Bytes a removal released: the blocks of each file whose last link it
    // took and of each folder it removed. A file with a link elsewhere frees
    // nothing.
    quint64 freedBytes = 0;
    // Nothing was there to act on: done, but nothing was freed.
    bool alreadyGone = false;

    bool ok() const { return errorCode == 0; }
    explicit operator bool() const { return ok(); }

    static FileOpResult success() { return {}; }
    static FileOpResult gone()
    {
        FileOpResult result;
        result.alreadyGone = true;
        return result;
    }
    static FileOpResult failure(int errorCode, const QByteArray &path, const QString &what);
};

} // namespace tarnwick
