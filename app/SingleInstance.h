#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tarnwick {

// Keeps one Tarnwick per user: the first launch listens on a local socket in
// a folder only the user can enter; a later launch asks it to bring its window
// to the front and then exits instead of opening a second window, whose
// settings would otherwise overwrite the first one's. Only a peer of the same
// user is obeyed. Owned by main(); UI thread.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // name: the socket's full path; the default is per user.
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // tarnwick.socket in $XDG_RUNTIME_DIR when that is the user's own folder
    // and closed to others (0700), else in a folder of the user's own in the
    // temporary folder: "tarnwick-<uid>", made 0700 when missing. A folder of
    // that name that belongs to someone else, is open to others or is a link
    // is never used: the next of a few fixed names is, and when all are taken
    // a fresh folder, so another user can neither stop Tarnwick from starting
    // nor receive its requests. Empty when no folder could be made.
    static QString defaultName();

    // What a later launch asks of the running one.
    enum class Request { Activate, ShowRecentCleanups };

    // True when a running instance answered; it has been asked to come
    // forward, and for the Recent Clean-ups too when the request says so.
    bool notifyRunning(Request request = Request::Activate);
    // Starts listening; false when that failed (the application then simply
    // runs without the guard). A socket left behind by a crash is replaced.
    bool listen();

signals:
    // A later launch asked this instance to come forward.
    void activated();
    // A later launch asked for the Recent Clean-ups (a notification's
    // "Show"); activated() comes first.
    void recentCleanupsRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace tarnwick
