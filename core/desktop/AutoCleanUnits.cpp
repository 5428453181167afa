/*
 * Builds, checks and removes the systemd user service and timer that run tarnwick-clean --auto,
 * and finds that program. write() vets the program path, makes the unit folder and saves the
 * service before the timer, each through a temporary file. isWritten() compares the files on disk
 * with the texts write() would produce, and remove() unlinks the timer first. The program lookup
 * tries beside the running program, then the build tree, then the PATH.
 */
#include "desktop/AutoCleanUnits.h"

#include "desktop/UserFolders.h"
#include "support/RegularFile.h"
#include "support/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr const char *kCleanProgramName = "tarnwick-clean";

// A header that tells whoever opens the file where it comes from: the next
// change in Preferences writes it anew.
constexpr const char *kWrittenBy = "# Written by Tarnwick for its automatic clean-up; Preferences replace it.\n";

// Stateless, so no partial sequence carries over between calls; a truncated or malformed sequence
// sets the error flag.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding is what raises the decoder's error flag.
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString displayed(const QByteArray &path)
{
    return QFile::decodeName(path);
}

// Always returns false, so a caller can set the message and fail in a single return.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a reader never
// sees half a unit. On a short write the error text is read before cancelWriting, and the write is
// cancelled so the target stays as it was.
bool saveAtomically(const QByteArray &path, const QByteArray &text, QString *error)
{
    QSaveFile file(QFile::decodeName(path));
    const auto failed = [&](const QString &reason) {
        return fail(error, Translations::localized("Tarnwick could not write “%1”: %2").arg(displayed(path), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

// isFile rules out folders, which access with X_OK also passes because they can be searched;
// access checks the raw bytes of the path.
bool isExecutableFile(const QByteArray &path)
{
    const QFileInfo info(QFile::decodeName(path));
    return info.isFile() && ::access(path.constData(), X_OK) == 0;
}

} // namespace

namespace AutoCleanUnits {

QString frequencyName(Frequency frequency)
{
    switch (frequency) {
    case Frequency::Daily: return QStringLiteral("daily");
    case Frequency::Weekly: return QStringLiteral("weekly");
    case Frequency::Monthly: return QStringLiteral("monthly");
    }
    // Reached only for a value outside the three enumerators, which falls back to weekly.
    return QStringLiteral("weekly");
}

// Matches only the exact, case-sensitive names that frequencyName gives; any other name is
// nullopt.
std::optional<Frequency> frequencyFromName(const QString &name)
{
    for (const Frequency frequency : {Frequency::Daily, Frequency::Weekly, Frequency::Monthly}) {
        if (name == frequencyName(frequency))
            return frequency;
    }
    return std::nullopt;
}

QByteArray unitFolder()
{
    return UserFolders::configHome() + "/systemd/user";
}

// Example: /opt/a"b%$ becomes "/opt/a\"b%%$$" inside the surrounding quotes, and a tab byte
// becomes \x09, padded to two lowercase hex digits. A control byte skips the raw append through
// continue, while every other byte, escaped or doubled, falls through and is appended once more.
QByteArray execQuoted(const QByteArray &program)
{
    QByteArray quoted("\"");
    for (const char c : program) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            quoted += '\\';
        else if (c == '%' || c == '$')
            quoted += c;
        else if (byte < 0x20 || byte == 0x7f) {
            quoted += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
            continue;
        }
        quoted += c;
    }
    return quoted + '"';
}

QByteArray serviceText(const QByteArray &program)
{
    return QByteArray(kWrittenBy)
        + "[Unit]\n"
          "Description=Tarnwick automatic clean-up\n"
          "Documentation=man:tarnwick-clean(1)\n"
          "\n"
          "[Service]\n"
          "Type=oneshot\n"
        + "ExecStart=" + execQuoted(program) + " --auto\n"
        + "Nice=19\n"
          "IOSchedulingClass=idle\n"
          "KillSignal=SIGTERM\n"
        + "TimeoutStopSec=" + QByteArray::number(kStopTimeoutSeconds) + "\n";
}

QByteArray timerText(Frequency frequency)
{
    // Persistent catches up on a run missed while the machine was off; the
    // random delay keeps the run away from the busy minutes after a login,
    // and the accuracy lets systemd batch the wake-up with others.
    return QByteArray(kWrittenBy)
        + "[Unit]\n"
          "Description=Tarnwick automatic clean-up ("
        + frequencyName(frequency).toLatin1()
        + ")\n"
          "Documentation=man:tarnwick-clean(1)\n"
          "\n"
          "[Timer]\n"
          "OnCalendar="
        + frequencyName(frequency).toLatin1()
        + "\n"
          "Persistent=true\n"
          "RandomizedDelaySec=1h\n"
          "AccuracySec=15min\n"
          "\n"
          "[Install]\n"
          "WantedBy=timers.target\n";
}

// Empty means usable; a relative path or invalid UTF-8 gives a localized reason that names the
// path.
QString unusableProgram(const QByteArray &program)
{
    if (!program.startsWith('/') || !isValidUtf8(program))
        return Translations::localized("systemd cannot run “%1”: its path must be absolute and valid UTF-8.")
            .arg(displayed(program));
    return {};
}

// Returns early, touching no file, when the program is unusable or the folder cannot be made.
bool write(const QByteArray &program, Frequency frequency, QString *error)
{
    const QString unusable = unusableProgram(program);
    if (!unusable.isEmpty())
        return fail(error, unusable);
    const QByteArray folder = unitFolder();
    if (!QDir().mkpath(QFile::decodeName(folder)))
        return fail(error, Translations::localized("Tarnwick could not make the folder “%1”.").arg(displayed(folder)));
    // The service first: a timer never points at a service that is not there.
    return saveAtomically(folder + '/' + kServiceName, serviceText(program), error)
        && saveAtomically(folder + '/' + kTimerName, timerText(frequency), error);
}

// Each file is read with a cap one byte past the expected text, so a longer file cannot pass as
// equal. A file that is missing, unreadable or different in any byte makes the answer false.
bool isWritten(const QByteArray &program, Frequency frequency)
{
    const QByteArray folder = unitFolder();
    const auto holds = [](const QByteArray &path, const QByteArray &text) {
        QByteArray found;
        QString error;
        return RegularFile::readAll(path, &found, &error, text.size() + 1) == RegularFile::Outcome::Read
            && found == text;
    };
    return holds(folder + '/' + kServiceName, serviceText(program))
        && holds(folder + '/' + kTimerName, timerText(frequency));
}

// A file that is already missing counts as removed; the first other failure stops the loop, so the
// service stays when the timer could not be removed.
bool remove(QString *error)
{
    const QByteArray folder = unitFolder();
    // The timer first, so a service is never left behind a timer that runs it.
    for (const char *name : {kTimerName, kServiceName}) {
        const QByteArray path = folder + '/' + name;
        // errno is read at once, before any other call can change it.
        if (::unlink(path.constData()) == 0 || errno == ENOENT)
            continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail(error, Translations::localized("Tarnwick could not remove “%1”: %2").arg(displayed(path), reason));
    }
    return true;
}

QByteArray cleanProgram()
{
    return siblingProgram(kCleanProgramName, "tools");
}

QByteArray cleanProgramFrom(const QByteArray &programFolder)
{
    return siblingProgramFrom(programFolder, kCleanProgramName, "tools");
}

QByteArray siblingProgram(const char *name, const char *buildFolder)
{
    return siblingProgramFrom(QFile::encodeName(QCoreApplication::applicationDirPath()), name, buildFolder);
}

// Tries name beside programFolder, then programFolder/../buildFolder/name, and a hit is made
// absolute and cleaned so the "/.." is resolved. With no folder or no hit, the PATH search is
// used, and its answer must still be an executable file.
QByteArray siblingProgramFrom(const QByteArray &programFolder, const char *name, const char *buildFolder)
{
    if (!programFolder.isEmpty()) {
        for (const QByteArray &candidate :
             {programFolder + '/' + name, programFolder + "/../" + buildFolder + '/' + name}) {
            if (isExecutableFile(candidate))
                return QFile::encodeName(QDir::cleanPath(QFileInfo(QFile::decodeName(candidate)).absoluteFilePath()));
        }
    }
    const QString onPath = QStandardPaths::findExecutable(QLatin1String(name));
    if (!onPath.isEmpty() && isExecutableFile(QFile::encodeName(onPath)))
        return QFile::encodeName(QFileInfo(onPath).absoluteFilePath());
    return {};
}

} // namespace AutoCleanUnits

} // namespace tarnwick
