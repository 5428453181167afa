#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one Tarnwick per user: the first launch listens on a local socket in
// the user's runtime folder; a later launch asks it to bring its window to
// the front and then exits instead of opening a second window, whose settings
// would otherwise overwrite the first one's. Owned by main(); UI thread.
class TWSingleInstance : public QObject
{
    Q_OBJECT

public:
    // name: the socket's full path; the default is per user.
    explicit TWSingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~TWSingleInstance() override;

    // $XDG_RUNTIME_DIR/tarnwick.socket, or a per-user name in the temporary
    // folder where there is no runtime folder.
    static QString defaultName();

    // True when a running instance answered; it has been asked to come forward.
    bool notifyRunning();
    // Starts listening; false when that failed (the application then simply
    // runs without the guard). A socket left behind by a crash is replaced.
    bool listen();

signals:
    // A later launch asked this instance to come forward.
    void activated();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
