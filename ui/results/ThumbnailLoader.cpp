/*
 * Takes thumbnail requests on the UI thread and runs at most two at once on a private pool through
 * ThumbnailCache. A request is keyed by path and pixels. The key sits in the running set while its
 * job runs, then moves into the memory cache or the failed set when the watcher finishes. Each
 * finish starts the next waiting request. Jobs get their own copies of the cache and the request,
 * so they read no loader state.
 */
#include "results/ThumbnailLoader.h"

#include "support/BackgroundWork.h"
#include "support/RunTask.h"

#include <QFutureWatcher>

#include <algorithm>
#include <memory>

namespace tarnwick {

ThumbnailLoader::ThumbnailLoader(QObject *parent)
    : ThumbnailLoader(ThumbnailCache::defaultRoot(), parent)
{
}

ThumbnailLoader::ThumbnailLoader(const QByteArray &cacheRoot, QObject *parent)
    : QObject(parent)
    , m_cache(cacheRoot)
{
    m_pool.setMaxThreadCount(kMaxRunning);
    // Cost in KiB: about a thousand 64-pixel thumbnails.
    m_images.setMaxCost(16 * 1024);
}

ThumbnailLoader::~ThumbnailLoader()
{
    // Waiting requests are dropped first, so only the jobs already running are waited for.
    m_pending.clear();
    m_pool.waitForDone();
}

QByteArray ThumbnailLoader::keyOf(const QByteArray &path, int pixels)
{
    // A NUL separates path and size, and forget matches keys by the path followed by that NUL.
    return path + '\0' + QByteArray::number(pixels);
}

void ThumbnailLoader::requestThumbnail(const QByteArray &path, int pixels)
{
    const QByteArray key = keyOf(path, pixels);
    if (m_images.contains(key) || m_failed.contains(key) || m_running.contains(key))
        return;
    const auto waiting = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&](const Request &r) { return r.path == path && r.pixels == pixels; });
    // An existing waiting request is removed and pushed again at the back, where requests are
    // taken first.
    if (waiting != m_pending.end())
        m_pending.erase(waiting);
    m_pending.push_back({path, pixels});
    if (m_pending.size() > std::size_t(kMaxPending))
        m_pending.pop_front();
    startNext();
}

QImage ThumbnailLoader::cachedThumbnail(const QByteArray &path, int pixels) const
{
    const QImage *image = m_images.object(keyOf(path, pixels));
    return image ? *image : QImage();
}

bool ThumbnailLoader::hasFailed(const QByteArray &path, int pixels) const
{
    return m_failed.contains(keyOf(path, pixels));
}

void ThumbnailLoader::cancelPending()
{
    m_pending.clear();
}

void ThumbnailLoader::forget(const QByteArray &path)
{
    const QByteArray prefix = path + '\0';
    const QList<QByteArray> keys = m_images.keys();
    for (const QByteArray &key : keys)
        if (key.startsWith(prefix))
            m_images.remove(key);
    m_failed.removeIf([&prefix](const QByteArray &key) { return key.startsWith(prefix); });
}

void ThumbnailLoader::startNext()
{
    while (!m_pending.empty() && m_running.size() < kMaxRunning) {
        // The newest request, at the back, runs first.
        const Request request = m_pending.back();
        m_pending.pop_back();
        const QByteArray key = keyOf(request.path, request.pixels);
        m_running.insert(key);

        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request, key] {
            watcher->deleteLater();
            m_running.remove(key);
            // No result counts as a failure, and the key is not tried again until forget clears
            // it.
            const QImage image = watcher->future().resultCount() > 0 ? watcher->future().result() : QImage();
            if (image.isNull()) {
                m_failed.insert(key);
            } else {
                // The cache owns the copy and may evict it by cost.
                m_images.insert(key, new QImage(image), int(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
                emit thumbnailReady(request.path, image);
            }
            // Each finish frees a slot for the next waiting request.
            startNext();
        });
        // A copy, so the job never reads the loader after it is queued.
        const ThumbnailCache cache = m_cache;
        watcher->setFuture(runTask(m_pool, [cache, request](const RunTask::CancelCheck &cancelled) {
            // Thumbnails are a nicety: on a machine with few cores they must
            // not take the time the window needs to scroll. Not SCHED_IDLE:
            // under a busy content search such a thread got no core for tens
            // of milliseconds while holding what the window then waited for.
            BackgroundWork::yieldToTheWindow(BackgroundWork::kLeastNice);
            return cache.thumbnail(request.path, request.pixels, cancelled);
        }));
    }
}

} // namespace tarnwick
