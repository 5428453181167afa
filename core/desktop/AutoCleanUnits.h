#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnwick {

// The systemd user service and timer that run the automatic clean-up
// (`tarnwick-clean --auto`): their names, their texts and where they live.
// Paths are raw bytes. Stateless; any thread (cleanProgram() needs the
// QCoreApplication for the running program's folder).
namespace AutoCleanUnits {

inline constexpr const char *kServiceName = "tarnwick-autoclean.service";
inline constexpr const char *kTimerName = "tarnwick-autoclean.timer";
// How long systemd waits after SIGTERM before it kills the run: the tool
// stops after the item in hand, and a move to another file system may take
// a while to finish one large item.
inline constexpr int kStopTimeoutSeconds = 90;

enum class Frequency { Daily, Weekly, Monthly };

// "daily", "weekly", "monthly": systemd's calendar shorthands, also the names
// the settings may store.
QString frequencyName(Frequency frequency);
std::optional<Frequency> frequencyFromName(const QString &name);

// The user's own unit folder: the XDG config folder + "/systemd/user".
QByteArray unitFolder();

// The program path as one word of a systemd command line: in double quotes,
// with '\' and '"' escaped, '%' and '$' doubled (so no specifier nor variable
// is expanded) and control bytes as \xNN.
QByteArray execQuoted(const QByteArray &program);

QByteArray serviceText(const QByteArray &program);
QByteArray timerText(Frequency frequency);

// Why the program cannot go into a unit file, or empty when it can: it must
// be an absolute path, and valid UTF-8 (systemd reads unit files as UTF-8).
QString unusableProgram(const QByteArray &program);

// Writes the service and the timer into unitFolder(), each atomically, making
// the folders on the way. False with *error set when anything fails.
bool write(const QByteArray &program, Frequency frequency, QString *error = nullptr);

// Whether unitFolder() holds exactly what write() would put there: then a
// launch has nothing to tell the user manager.
bool isWritten(const QByteArray &program, Frequency frequency);

// Deletes both unit files; one already missing is fine.
bool remove(QString *error = nullptr);

// The absolute path of `tarnwick-clean`: beside the running program, else in
// the build tree's tools folder next to the application's, else on the PATH;
// empty when none is an executable file.
QByteArray cleanProgram();
QByteArray cleanProgramFrom(const QByteArray &programFolder);
// The same search for any of Tarnwick's programs: name beside the running
// program, else in the build tree's buildFolder ("tools", "app") next to
// its own, else on the PATH.
QByteArray siblingProgram(const char *name, const char *buildFolder);
QByteArray siblingProgramFrom(const QByteArray &programFolder, const char *name, const char *buildFolder);

} // namespace AutoCleanUnits

} // namespace tarnwick
