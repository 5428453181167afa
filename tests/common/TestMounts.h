#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// File systems a test mounts for itself: a tmpfs (a second file system
// beside the fixture's), a loop-mounted ext4 image made with options of the
// test's choosing (say, without birth times), a bind mount. Each lives as long
// as its object and is unmounted lazily at the end, so a failed test never
// leaves a mount behind. Mounting needs root (CAP_SYS_ADMIN); where it is
// refused, ok() is false and why() tells the test what to skip with.
namespace TestMounts {

class Mount
{
public:
    Mount() = default;
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;
    ~Mount()
    {
        if (m_mounted)
            ::umount2(m_target.constData(), MNT_DETACH);
    }

    bool ok() const { return m_mounted; }
    const QByteArray &path() const { return m_target; }
    const QString &why() const { return m_why; }

    // A fresh tmpfs at target (an existing empty folder).
    bool tmpfs(const QByteArray &target, const char *options = "size=64m") { return memory("tmpfs", target, options); }

    // A fresh file system of a kind that keeps its files in memory ("tmpfs",
    // "ramfs": one without extended attributes) at target.
    bool memory(const char *type, const QByteArray &target, const char *options = nullptr)
    {
        m_target = target;
        return finish(::mount("tarnwick-test", target.constData(), type, 0, options));
    }

    // source (a folder) seen again at target.
    bool bind(const QByteArray &source, const QByteArray &target)
    {
        m_target = target;
        return finish(::mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr));
    }

    // An ext4 image of sizeMb at image, made with mkfs.ext4 and the given
    // options (e.g. {"-I", "128"}: inodes too small for birth times), mounted
    // at target through a loop device.
    bool ext4(const QByteArray &image, const QByteArray &target, const QStringList &mkfsOptions, int sizeMb = 32)
    {
        m_target = target;
        if (::geteuid() != 0)
            return refuse(QStringLiteral("loop mounts need root"));
        QProcess mkfs;
        QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-F")};
        arguments += mkfsOptions;
        arguments << QString::fromLocal8Bit(image) << QStringLiteral("%1M").arg(sizeMb);
        mkfs.start(QStringLiteral("mkfs.ext4"), arguments);
        if (!mkfs.waitForFinished(60000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0)
            return refuse(QStringLiteral("mkfs.ext4 is missing or failed: ") + QString::fromLocal8Bit(mkfs.readAllStandardError()));
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), QString::fromLocal8Bit(image),
                                              QString::fromLocal8Bit(target)});
        if (!mount.waitForFinished(60000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return refuse(QStringLiteral("loop mount refused here: ") + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
        m_mounted = true;
        return true;
    }

private:
    bool finish(int rc)
    {
        if (rc == 0) {
            m_mounted = true;
            return true;
        }
        return refuse(QStringLiteral("mount refused here (%1); run as root where mounts are allowed")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    bool refuse(const QString &why)
    {
        m_why = why;
        return false;
    }

    QByteArray m_target;
    QString m_why;
    bool m_mounted = false;
};

} // namespace TestMounts
