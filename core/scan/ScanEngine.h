#pragma once

#include "fileops/FileOpResult.h"
#include "model/Exclusions.h"
#include "scan/ScanEngineListener.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class ScanReadAhead;

// Walks one folder tree depth first and reports every item to its listener with
// the running progress: entries in listing order, each folder after its content,
// the root last. Symbolic links are leaves, so a link to an ancestor cannot
// loop; a root that is a link is followed, the root only. A folder inside the
// root that cannot be listed is reported as such, with its status, and the
// walk goes on with its siblings; so does an entry whose status cannot be
// taken, which the listener hears of as a failure, never as an item; an item
// gone since its folder was listed is not reported at all. The walk never
// leaves the root's file system: a folder on another device, or the root of a
// mount, is reported as a folder with nothing inside it walked or reported.
// What its exclusions name is neither reported nor counted: an entry by its
// name, a folder by its path (never entered). The root itself is the
// caller's to check.
// The walk keeps its own stack, so depth costs no call stack, memory grows
// linearly with depth, and at most a few dozen folders are open at once
// (deeper ones are reached again from their child through ".."). Every call
// is relative to an open folder, so no path length limit applies below the
// root. Owned by whoever runs the scan and reused for every root; runs on the
// thread that calls scanFor() and calls the listener on that thread. The stop
// flag is the only thing another thread may touch during a walk. When taking
// statuses makes the walk wait on the disk, a ScanReadAhead reads the rest of
// the tree on threads of its own just ahead of it; what is reported, and in
// what order, is the walk's alone.
class ScanEngine
{
public:
    // When the tree is read ahead of the walk.
    enum class ReadAhead { WhenWaiting, Always, Never };

    ScanEngine();
    ~ScanEngine();
    ScanEngine(const ScanEngine &) = delete;
    ScanEngine &operator=(const ScanEngine &) = delete;

    ScanEngineListener *listener() const { return m_listener; }
    // Not owned: the caller keeps the listener alive during a walk.
    void setListener(ScanEngineListener *listener) { m_listener = listener; }

    // What the walks leave out; set between walks, never during one.
    const Exclusions &exclusions() const { return m_exclusions; }
    void setExclusions(const Exclusions &exclusions) { m_exclusions = exclusions; }

    // Set between walks; tests and benchmarks compare the three.
    ReadAhead readAhead() const { return m_readAheadMode; }
    void setReadAhead(ReadAhead mode) { m_readAheadMode = mode; }
    // Whether the last walk was read ahead, for benchmarks.
    bool didReadAhead() const { return m_didReadAhead; }

    // Walks root with the given share of progress, added to total. Returns true
    // when the whole root was walked, folders that could not be listed inside
    // it included (the listener hears of each), also when the walk ended early
    // because isStop was raised; false when the root is missing or cannot be
    // listed, or a folder the walk was in changed so that it cannot go back
    // up, and then the error names it (its message with the path shortened in
    // the middle, its path in full). Items reported before an error stay
    // reported.
    bool scanFor(const QByteArray &root, double &total, double internal, const std::atomic<bool> &isStop,
                 FileOpResult *error = nullptr);

private:
    enum class Outcome { Done, Stopped, Failed };

    // One folder on the walk's own stack.
    struct Frame
    {
        int fd = -1; // -1 while closed to keep the number of open folders bounded
        ItemStatus status;
        double share = 0.0;      // of the progress, for the whole folder
        double childShare = 0.0; // of the progress, for each entry
        std::size_t pathLength = 0;
        std::size_t namesBegin = 0; // this folder's names in m_names
        std::size_t firstName = 0;  // and their offsets in m_nameOffsets
        std::size_t nextName = 0;
        std::size_t endName = 0;
    };

    Outcome walk(int rootFd, const ItemStatus &rootStatus, double share);
    bool pushFolder(int fd, const ItemStatus &status, double share);
    bool readNames(int fd);
    int openChild(const char *name);
    std::size_t openFolders() const { return 1 + m_frames.size() - m_firstOpen; }
    bool reopenParent(int childFd);
    bool reopenFromRoot(std::size_t index);
    void closeAll();
    void startReadAhead();
    ItemStatus timedStatusAt(int fd, const char *name);
    // pushFolder, timing the listing as timedStatusAt times a status.
    bool timedPushFolder(int fd, const ItemStatus &status, double share);
    FileOpResult failureHere(int errorCode, const QString &what) const;
    Outcome fail(int errorCode, const QString &what);
    void reportUnreadable(const ItemStatus &status, int errorCode, int depth);
    void report(const ItemStatus &status, bool isFolder, bool isEmpty, int depth);
    bool isSkippedFolder() const { return m_path == m_libraryPath; }
    const char *nameAt(std::size_t index) const { return m_names.data() + m_nameOffsets[index]; }

    ScanEngineListener *m_listener = nullptr;
    Exclusions m_exclusions;
    bool m_hasExcludedFolders = false; // spares a walk without any a path check per folder

    // Per-walk state, valid during scanFor() only.
    std::string m_path;
    std::vector<Frame> m_frames;
    // Names of every folder on the stack, each folder's after its parent's:
    // one buffer for the whole walk, trimmed as folders are left.
    std::string m_names;
    std::vector<std::size_t> m_nameOffsets;
    // Frames 1 to m_firstOpen - 1 are closed; the root and the rest are open.
    std::size_t m_firstOpen = 0;
    std::size_t m_maxOpen = 0;
    quint64 m_rootDevice = 0;
    // Raw entries of the folder being listed; names are copied out at once,
    // so one buffer serves every folder.
    std::unique_ptr<char[]> m_entryBuffer;
    std::string m_libraryPath;
    double *m_total = nullptr;
    const std::atomic<bool> *m_isStop = nullptr;
    FileOpResult m_error;

    ReadAhead m_readAheadMode = ReadAhead::WhenWaiting;
    std::unique_ptr<ScanReadAhead> m_readAhead; // during a walk, once started
    bool m_didReadAhead = false;
    std::size_t m_rootPathLength = 0;
    // Of the statuses timed in the current round: how many made the walk
    // wait, slow listings of folders counted with them.
    unsigned m_timedStatuses = 0;
    unsigned m_slowStatuses = 0;
    bool m_readAheadWanted = false; // enough waits: read ahead once the folder is pushed
};

} // namespace tarnwick
