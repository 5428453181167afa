#pragma once

#include "platform/FileOpResult.h"
#include "scan/TWScanEngineDelegete.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <string>

// Walks one folder tree depth first and reports every item to its delegate with
// the running progress: entries in listing order, each folder after its content,
// the root last. Symbolic links are leaves, so a link to an ancestor cannot
// loop. Owned by whoever runs the scan and reused for every root; runs on the
// thread that calls scanFor() and calls the delegate on that thread. The stop
// flag is the only thing another thread may touch during a walk.
class TWScanEngine
{
public:
    TWScanEngine() = default;

    TWScanEngineDelegete *delegete() const { return m_delegete; }
    // Not owned: the caller keeps the delegate alive during a walk.
    void setDelegete(TWScanEngineDelegete *delegate) { m_delegete = delegate; }

    // Walks root with the given share of progress, added to total. Returns true
    // when the walk ended without error, also when it ended early because
    // isStop was raised; false when the root is missing or a folder could not
    // be listed, and then the error names it. Items reported before an error stay reported.
    bool scanFor(const QByteArray &root, double &total, double internal, const std::atomic<bool> &isStop,
                 FileOpResult *error = nullptr);

private:
    enum class Outcome { Done, Stopped, Failed };

    Outcome walkFolder(int parentFd, const char *name, const ItemStatus &status, double share, int depth);
    void report(const ItemStatus &status, bool isFolder, bool isEmpty, int depth);
    bool isSkippedFolder() const { return m_path == m_libraryPath; }

    TWScanEngineDelegete *m_delegete = nullptr;

    // Per-walk state, valid during scanFor() only.
    std::string m_path;
    // Raw entries of the folder being listed; its names are copied out before
    // the walk descends, so one buffer serves every level.
    std::unique_ptr<char[]> m_entryBuffer;
    std::string m_libraryPath;
    double *m_total = nullptr;
    const std::atomic<bool> *m_isStop = nullptr;
    FileOpResult m_error;
};
