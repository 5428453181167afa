#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A command-line tool run by a test: its exit status and what it wrote.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QByteArray all() const { return out + err; }
};

// Runs program on a terminal of its own (standard input, output and error),
// as a person at a shell would, with exactly the environment given. Waits for
// its "[y/N] " question, calls beforeAnswer (what changes then changes
// between what the tool showed and what it does), then types answer, or
// raises SIGTERM instead when answer is empty. Everything the tool wrote is
// in out.
inline ToolRun runOnTerminal(const QString &program, const QStringList &arguments, const QStringList &environment,
                             const QByteArray &answer, const std::function<void()> &beforeAnswer = {})
{
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argStore.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> envStore;
    for (const QString &entry : environment)
        envStore.push_back(entry.toLocal8Bit());
    std::vector<char *> argv;
    std::vector<char *> envp;
    for (QByteArray &arg : argStore)
        argv.push_back(arg.data());
    for (QByteArray &entry : envStore)
        envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ToolRun run;
    const auto readSome = [&] {
        pollfd wait{master, POLLIN, 0};
        if (::poll(&wait, 1, 60000) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            return false; // EIO once the tool has closed the terminal
        run.out.append(buffer, n);
        return true;
    };
    while (!run.out.contains("[y/N] ") && readSome()) {
    }
    if (run.out.contains("[y/N] ")) {
        if (beforeAnswer)
            beforeAnswer();
        if (answer.isEmpty())
            ::kill(pid, SIGTERM);
        else if (::write(master, answer.constData(), size_t(answer.size())) != answer.size())
            ::kill(pid, SIGKILL);
    }
    while (readSome()) {
    }
    ::close(master);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
