#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

namespace tarnwick {

// Opens files with their default application and shows them in the file
// manager, never through a shell. Showing asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) without waiting for its answer, so
// a hung file manager cannot freeze the window, and opens the parent folder
// when no file manager answers or it fails. Paths stay raw bytes: their URIs
// carry every byte percent-encoded, so a name that is not UTF-8 reaches the
// launcher (Qt hands xdg-open the encoded URI) and the file manager intact.
// Inside a Flatpak or Snap Qt opens files through the desktop portal from a
// decoded path instead, and such a name then fails to open. Owned by the
// results view; UI thread.
class DesktopActions : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRevealTimeoutMs = 8000;

    explicit DesktopActions(QObject *parent = nullptr);

    // The URL of a path with its exact bytes (QUrl::fromLocalFile would
    // replace bytes that are not UTF-8).
    static QUrl urlOf(const QByteArray &path);
    // Opens path with the desktop's default application; false when no
    // launcher took it.
    static bool openFile(const QByteArray &path);
    // Shows path selected in the file manager; revealFinished reports how.
    void revealFile(const QByteArray &path);

signals:
    // byFileManager is false when the parent folder was opened instead.
    void revealFinished(const QByteArray &path, bool byFileManager);

private:
    void openParentOf(const QByteArray &path);
};

} // namespace tarnwick
