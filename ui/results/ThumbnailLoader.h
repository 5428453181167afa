#pragma once

#include "results/ThumbnailCache.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <deque>

namespace tarnwick {

// Makes image thumbnails on demand off the UI thread, through the shared
// freedesktop cache. Requests wait in a short stack: the newest is made
// first and the oldest falls out when the stack is full, so scrolling past
// thousands of rows only ever makes the ones last asked for. Finished
// thumbnails stay in a small memory cache; a file that gave none is not
// tried again. Owned by the results view; UI thread (its jobs run on a pool
// of its own and hand back copied images).
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultPixels = 64;
    static constexpr int kMaxPending = 48;
    static constexpr int kMaxRunning = 2;

    // The current user's cache; reads the environment.
    explicit ThumbnailLoader(QObject *parent = nullptr);
    ThumbnailLoader(const QByteArray &cacheRoot, QObject *parent);
    // Drops what waits and waits for the few running jobs.
    ~ThumbnailLoader() override;

    // Asks for path's thumbnail, pixels on its longer side. Nothing happens
    // when it is already made, failed before, waits or is being made; a
    // waiting request moves to the top. thumbnailReady follows when made.
    void requestThumbnail(const QByteArray &path, int pixels = kDefaultPixels);
    // The finished thumbnail, or null when there is none yet.
    QImage cachedThumbnail(const QByteArray &path, int pixels = kDefaultPixels) const;
    // True when no thumbnail could be made for path (no image, or damaged).
    bool hasFailed(const QByteArray &path, int pixels = kDefaultPixels) const;
    // Forgets every waiting request: for rows that scrolled out of view.
    void cancelPending();
    // Forgets what is known about path, for a file that changed.
    void forget(const QByteArray &path);

    int pendingCount() const { return int(m_pending.size()); }
    int runningCount() const { return int(m_running.size()); }
    const ThumbnailCache &cache() const { return m_cache; }

signals:
    void thumbnailReady(const QByteArray &path, const QImage &image);

private:
    struct Request
    {
        QByteArray path;
        int pixels = kDefaultPixels;
    };
    static QByteArray keyOf(const QByteArray &path, int pixels);
    void startNext();

    ThumbnailCache m_cache;
    QThreadPool m_pool;
    std::deque<Request> m_pending;
    QSet<QByteArray> m_running;
    QCache<QByteArray, QImage> m_images;
    QSet<QByteArray> m_failed;
};

} // namespace tarnwick
