/*
 * Walks folders depth first on an explicit stack of frames, each holding an open descriptor, an
 * optional copy descriptor and a slice of one shared buffer of subfolder names still to visit.
 * enter() fills that slice through addFolder(); the loop opens each child relative to its parent
 * and pushes it, then pops once the slice is used up. keepBound() and reopenParent() together keep
 * the number of open levels bounded.
 */
#include "fileops/FolderWalk.h"

#include "fileops/ComponentWalk.h"
#include "fileops/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

void closeIfOpen(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The folder above fd, if it is still the one the walk left there.
UniqueFd reopenAbove(int fd, quint64 device, quint64 inode)
{
    UniqueFd up = UniqueFd::fromCall(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!up.valid())
        return up;
    const ItemIdentity id = ItemIdentity::ofOpen(up.get());
    if (!id.ok())
        return UniqueFd::failed(id.error);
    // A folder moved or replaced meanwhile has another inode under "..", so the walk ends with
    // ESTALE instead of going on in the wrong place.
    if (!id.sameItem(device, inode))
        return UniqueFd::failed(ESTALE);
    return up;
}

} // namespace

int FolderWalk::run(const QByteArray &path, int parentFd, const char *name, int fd, const ItemIdentity &identity,
                    Visitor &visitor, int parentCopyFd, const std::atomic<bool> *isStop)
{
    m_frames.clear();
    m_names.clear();
    m_offsets.clear();
    m_firstOpen = 1;
    m_path = path;
    m_topName = name;
    m_parentFd = parentFd;
    m_parentCopyFd = parentCopyFd;
    m_device = identity.device;
    m_copyDevice = 0;
    m_failedPath.clear();

    push(fd, identity.inode);
    int outcome = 0;
    // Children added by enter() lie from firstChild to the current end of m_offsets; recording
    // that end fixes the range the loop walks. Skip pops the frame without calling leave().
    auto entered = [&](Step step) {
        m_frames.back().endChild = m_offsets.size();
        if (step == Step::Stop)
            outcome = ECANCELED;
        else if (step == Step::Skip)
            pop();
    };
    entered(visitor.enter(*this));

    while (outcome == 0 && !m_frames.empty()) {
        // Read once per step, so a stop takes effect between folders, not during a visitor call.
        if (isStop && isStop->load(std::memory_order_relaxed)) {
            outcome = ECANCELED;
            break;
        }
        Frame &top = m_frames.back();
        if (top.nextChild < top.endChild) {
            const char *child = nameAt(top.nextChild++);
            ItemIdentity childIdentity;
            UniqueFd childFd = ComponentWalk::openChildFolder(top.fd, child, m_device, &childIdentity);
            if (!childFd.valid()) {
                if (visitor.cannotOpen(*this, child, childFd.error()) == Step::Stop)
                    outcome = ECANCELED;
                continue;
            }
            push(childFd.release(), childIdentity.inode);
            keepBound();
            entered(visitor.enter(*this));
            continue;
        }
        // Runs before leave(), so the visitor always finds parentFd() open; a failure here ends
        // the walk without leave().
        if (const int error = reopenParent()) {
            outcome = error;
            break;
        }
        if (visitor.leave(*this) == Step::Stop)
            outcome = ECANCELED;
        pop();
    }
    closeAll();
    return outcome;
}

int FolderWalk::parentFd() const
{
    return m_frames.size() == 1 ? m_parentFd : m_frames[m_frames.size() - 2].fd;
}

int FolderWalk::parentCopyFd() const
{
    return m_frames.size() == 1 ? m_parentCopyFd : m_frames[m_frames.size() - 2].copyFd;
}

const char *FolderWalk::name() const
{
    // The parent's nextChild has already moved past the folder being walked, so one back is that
    // folder's name.
    return m_frames.size() == 1 ? m_topName.constData() : nameAt(m_frames[m_frames.size() - 2].nextChild - 1);
}

void FolderWalk::setCopyFd(int copyFd)
{
    Frame &top = m_frames.back();
    closeIfOpen(top.copyFd);
    top.copyFd = copyFd;
    const ItemIdentity id = ItemIdentity::ofOpen(copyFd);
    top.copyInode = id.inode;
    // Only the top copy's device is kept; reopenParent() checks every copy level against it.
    if (m_frames.size() == 1)
        m_copyDevice = id.device;
}

void FolderWalk::closeCurrent()
{
    if (m_frames.size() > 1)
        closeIfOpen(m_frames.back().fd);
}

void FolderWalk::addFolder(const char *name)
{
    m_offsets.push_back(m_names.size());
    m_names.append(name);
    m_names.push_back('\0');
}

QByteArray FolderWalk::pathOf(const char *child) const
{
    QByteArray path = m_path;
    for (std::size_t level = 1; level < m_frames.size(); ++level)
        path.append('/').append(nameAt(m_frames[level - 1].nextChild - 1));
    if (child)
        path.append('/').append(child);
    return path;
}

void FolderWalk::push(int fd, quint64 inode)
{
    Frame frame;
    frame.fd = fd;
    frame.inode = inode;
    frame.namesSize = m_names.size();
    frame.firstChild = frame.nextChild = frame.endChild = m_offsets.size();
    m_frames.push_back(frame);
}

void FolderWalk::keepBound()
{
    // Level 0 stays open; of the others the shallowest open one closes.
    if (1 + m_frames.size() - m_firstOpen <= kOpenLevels)
        return;
    Frame &closing = m_frames[m_firstOpen++];
    closeIfOpen(closing.fd);
    closeIfOpen(closing.copyFd);
}

int FolderWalk::reopenParent()
{
    // Level 0 never closes; a closed parent is always the deepest closed level.
    if (m_frames.size() < 3 || m_frames.size() - 2 >= m_firstOpen)
        return 0;
    const std::size_t parent = m_frames.size() - 2;
    Frame &child = m_frames.back();
    Frame &above = m_frames[parent];
    UniqueFd up = reopenAbove(child.fd, m_device, above.inode);
    UniqueFd upCopy;
    if (up.valid() && child.copyFd >= 0)
        upCopy = reopenAbove(child.copyFd, m_copyDevice, above.copyInode);
    if (!up.valid() || (child.copyFd >= 0 && !upCopy.valid())) {
        const QByteArray childPath = pathOf();
        // failedPath() names the parent that could not be reached: the child's path without its
        // last name.
        m_failedPath = childPath.left(childPath.lastIndexOf('/'));
        return up.valid() ? upCopy.error() : up.error();
    }
    above.fd = up.release();
    above.copyFd = upCopy.valid() ? upCopy.release() : -1;
    m_firstOpen = parent;
    return 0;
}

void FolderWalk::pop()
{
    Frame &frame = m_frames.back();
    if (m_frames.size() > 1)
        closeIfOpen(frame.fd);
    closeIfOpen(frame.copyFd);
    // Only this frame's children are dropped; its own name is part of the parent's slice.
    m_offsets.resize(frame.firstChild);
    m_names.resize(frame.namesSize);
    m_frames.pop_back();
}

void FolderWalk::closeAll()
{
    while (!m_frames.empty())
        pop();
}

} // namespace tarnwick
