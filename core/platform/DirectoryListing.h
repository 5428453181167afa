#pragma once

#include <QByteArray>

#include <vector>

// Shallow listing of a folder: every entry but "." and "..", hidden ones
// included, in the order the file system returns them. Any thread.
struct DirectoryListing
{
    std::vector<QByteArray> names;
    int error = 0; // errno when the folder could not be listed

    bool ok() const { return error == 0; }

    static DirectoryListing ofPath(const QByteArray &path);
    // The listing of an open folder, which stays the caller's and may be
    // listed again; nothing is resolved by path, so the folder cannot be
    // swapped for another underneath.
    static DirectoryListing ofFolder(int dirFd);
    // Cheaper than a full listing when only emptiness matters; a folder that
    // cannot be listed counts as empty.
    static bool isEmptyFolder(const QByteArray &path);

    // "." and "..", which no listing reports.
    static bool isDotOrDotDot(const char *name)
    {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }
};
