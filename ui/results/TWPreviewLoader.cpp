/*
 * Makes previews on a private two-thread pool, one request at a time. Each request cancels the one
 * before it, takes a new ticket, and ties a QPromise to a QFutureWatcher whose finished signal
 * reports the result. Only the latest request's result is emitted, together with its ticket, so
 * callers can drop stale previews.
 */
#include "results/TWPreviewLoader.h"

#include "results/TWPreviewMaker.h"
#include "support/TWPoolTask.h"

#include <QPromise>

#include <memory>

TWPreviewLoader::TWPreviewLoader(QObject *parent)
    : QObject(parent)
{
    // Two threads: a job stuck in one slow decode cannot hold up the next.
    m_pool.setMaxThreadCount(2);
}

TWPreviewLoader::~TWPreviewLoader()
{
    // Cancels the current job and drops queued ones before waiting, so only jobs already running
    // delay destruction.
    cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

quint64 TWPreviewLoader::request(const TWPreviewItem &item, const QSize &areaPixels)
{
    cancel();
    const quint64 ticket = ++m_ticket;
    auto promise = std::make_shared<QPromise<TWPreviewContent>>();
    auto *watcher = new QFutureWatcher<TWPreviewContent>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        // The result is dropped when a newer request replaced this watcher, when the job was
        // cancelled, or when it stopped without adding content.
        if (watcher != m_watcher || ticket != m_ticket || watcher->future().isCanceled()
            || watcher->future().resultCount() == 0)
            return;
        m_watcher.clear();
        emit previewReady(ticket, watcher->future().result());
    });
    promise->start();
    watcher->setFuture(promise->future());
    TWPoolTask::start(m_pool, [promise, item, areaPixels] {
        const auto stopRequested = [&promise] { return promise->isCanceled(); };
        if (!stopRequested()) {
            TWPreviewContent content = TWPreviewMaker::make(item, areaPixels, stopRequested);
            if (!stopRequested())
                promise->addResult(std::move(content));
        }
        // Finished even when stopped, so the watcher's finished signal always comes.
        promise->finish();
    });
    return ticket;
}

void TWPreviewLoader::cancel()
{
    if (!m_watcher)
        return;
    QFutureWatcher<TWPreviewContent> *watcher = m_watcher;
    m_watcher.clear();
    // Disconnected before cancelling, so the old watcher's finished signal never reaches this
    // loader.
    watcher->disconnect(this);
    watcher->future().cancel();
    watcher->deleteLater();
}
