#pragma once

#include <QByteArray>

namespace tarnwick {

// Carries the extended attributes of an item onto its copy on another file
// system: user.*, security.* and system.* alike, ACLs among them (they are the
// attributes system.posix_acl_access and system.posix_acl_default), byte for
// byte. Every attribute the source lists must arrive; one the destination
// refuses (no support, no permission, too large) fails the copy and is named.
// An ACL the copy inherited from its new folder that the source does not have
// is taken off again, so the copy lets no one in whom the source kept out.
// Stateless; runs on the calling thread (the move's).
namespace ExtendedAttributes {

// An item: open (fd), or named inside an open folder and never followed (a
// symbolic link, a FIFO that must not be opened).
struct Item
{
    int fd = -1;
    int folderFd = -1;
    const char *name = nullptr;
};

struct Failure
{
    int error = 0;
    QByteArray attribute; // empty when listing failed
    bool onSource = false; // reading the source failed, not writing the copy
};

Failure copy(const Item &source, const Item &copy);

} // namespace ExtendedAttributes

} // namespace tarnwick
