#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

namespace tarnwick {

// Opens files with their default application and shows them in the file
// manager, never through a shell, and says when neither happened. Opening
// runs the desktop's launcher (xdg-open) and reads its exit status, because
// QDesktopServices only tells whether a launcher started, not whether it found
// an application; without xdg-open, Qt's own choice of launcher (or a handler
// set with QDesktopServices::setUrlHandler) takes the file and its answer is
// trusted. Showing asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems) without waiting for its answer, so
// a hung file manager cannot freeze the window, and opens the parent folder
// when no file manager answers or it fails. Paths stay raw bytes: their URIs
// carry every byte percent-encoded, so a name that is not UTF-8 reaches the
// launcher and the file manager intact. Inside a Flatpak or Snap Qt opens
// files through the desktop portal from a decoded path instead, and such a
// name then fails to open. Owned by Application; UI thread.
class DesktopActions : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRevealTimeoutMs = 8000;

    // Why a file was not opened, as the launcher answered.
    enum class OpenFailure {
        NoApplication, // no launcher, or it knows no application for the file
        Gone,          // the file is no longer there
        LaunchFailed,  // the desktop's opener or the application failed
    };
    Q_ENUM(OpenFailure)

    explicit DesktopActions(QObject *parent = nullptr);
    ~DesktopActions() override;

    // The URL of a path with its exact bytes (QUrl::fromLocalFile would
    // replace bytes that are not UTF-8).
    static QUrl urlOf(const QByteArray &path);
    // Opens path with the desktop's default application; openFailed reports
    // a failure, and nothing is reported when it opened.
    void openFile(const QByteArray &path);
    // Shows path selected in the file manager; revealFinished reports how,
    // revealFailed that neither the file manager nor the parent folder opened.
    void revealFile(const QByteArray &path);

signals:
    void openFailed(const QByteArray &path, tarnwick::DesktopActions::OpenFailure failure);
    // byFileManager is false when the parent folder was opened instead.
    void revealFinished(const QByteArray &path, bool byFileManager);
    void revealFailed(const QByteArray &path);

private:
    using LaunchAnswer = std::function<void(bool opened, OpenFailure failure)>;
    // Hands url to the launcher; answer is called once, when it is known.
    void launch(const QUrl &url, LaunchAnswer answer);
    void openParentOf(const QByteArray &path);
};

} // namespace tarnwick
