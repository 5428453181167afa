#pragma once

#include <QByteArray>
#include <QString>

// Outcome of one file operation on one item: success, or the errno and a text
// that names the item. A value, so a failure can never pass as a bare false.
struct FileOpResult
{
    int errorCode = 0;
    QByteArray path; // the item the error concerns
    QString message;

    bool ok() const { return errorCode == 0; }
    explicit operator bool() const { return ok(); }

    static FileOpResult success() { return {}; }
    static FileOpResult failure(int errorCode, const QByteArray &path, const QString &what);
};
