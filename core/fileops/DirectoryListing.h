#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

// Shallow listing of a folder: every entry but "." and "..", hidden ones
// included, in the order the file system returns them. Any thread.
struct DirectoryListing
{
    std::vector<QByteArray> names;
    int error = 0; // errno when the folder could not be listed

    bool ok() const { return error == 0; }

    static DirectoryListing ofPath(const QByteArray &path);
    // Cheaper than a full listing when only emptiness matters; a folder that
    // cannot be listed counts as empty.
    static bool isEmptyFolder(const QByteArray &path);
    // Whether path is still the folder of device and inode, a link not
    // followed, and holds no entry, hidden ones included. Stricter than
    // isEmptyFolder: a folder that cannot be opened or read through, or
    // another item in its place, is not called empty.
    static bool isEmptyFolderOf(const QByteArray &path, quint64 device, quint64 inode);

    // The entries of an open folder with the type its listing gives (a d_type:
    // DT_DIR, DT_LNK, ...; DT_UNKNOWN where the file system does not say),
    // for walks that list many folders: one object is reused from folder to
    // folder, and nothing is allocated per name.
    struct Entries
    {
        std::string names; // every name ends with '\0'
        std::vector<std::pair<std::size_t, unsigned char>> offsetsAndTypes;
        std::vector<char> buffer;

        std::size_t size() const { return offsetsAndTypes.size(); }
        const char *name(std::size_t i) const { return names.data() + offsetsAndTypes[i].first; }
        unsigned char type(std::size_t i) const { return offsetsAndTypes[i].second; }
    };
    // Every entry but "." and ".." of the open folder dirFd, read through
    // that descriptor (no second one is opened) from where it stands, so all
    // of them for a descriptor just opened; into holds them afterwards. 0, or
    // the errno; entries read before an error stay in into.
    static int readEntries(int dirFd, Entries &into);

    // "." and "..", which no listing reports.
    static bool isDotOrDotDot(const char *name)
    {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }
};

} // namespace tarnwick
