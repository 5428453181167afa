#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

namespace tarnwick {

// The shared freedesktop thumbnail cache: PNGs under
// $XDG_CACHE_HOME/thumbnails/{normal,large}/<md5 of the file URI>.png that
// carry the URI and the file's modification time in the text keys
// Thumb::URI and Thumb::MTime, so thumbnails any desktop application made are
// reused and ours are reused by them. A thumbnail whose MTime differs from
// the file's is stale and made again. Failures are remembered under
// fail/tarnwick so a damaged image is not decoded on every visit. Pure apart
// from the files; any thread.
class ThumbnailCache
{
public:
    // The edge of each size the cache keeps.
    static constexpr int kNormalPixels = 128;
    static constexpr int kLargePixels = 256;

    // The cache at root ("<XDG cache>/thumbnails").
    explicit ThumbnailCache(QByteArray root);
    // The cache of the current user: $XDG_CACHE_HOME/thumbnails, else
    // ~/.cache/thumbnails. Reads the environment: call on the UI thread.
    static QByteArray defaultRoot();

    const QByteArray &root() const { return m_root; }
    // The cache file of uri in the folder for thumbnails of edge pixels.
    QByteArray pathFor(const QByteArray &uri, int pixels) const;
    QByteArray failurePathFor(const QByteArray &uri) const;
    // True when path lies inside the cache: such files get no thumbnail file.
    bool contains(const QByteArray &path) const;

    // A thumbnail of the image at path whose longer side is at most pixels,
    // upright: from the cache when a fresh one is there, else decoded
    // (never at full size) and stored. Null when the file is no image Qt can
    // read, or stopRequested answered true.
    QImage thumbnail(const QByteArray &path, int pixels, const std::function<bool()> &stopRequested = {}) const;

    // Writes image as uri's thumbnail file at cachePath: a temporary file
    // made 0600 in the same folder, renamed over the old one; folders made
    // 0700. False when anything failed; nothing half-written stays.
    static bool writeAtomically(const QByteArray &cachePath, QImage image, const QByteArray &uri, qint64 mtimeSeconds,
                                qint64 fileSize);

private:
    QByteArray m_root;
};

} // namespace tarnwick
