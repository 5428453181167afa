#include "results/PreviewLoader.h"

#include "results/PreviewMaker.h"
#include "support/RunTask.h"

namespace tarnwick {

PreviewLoader::PreviewLoader(QObject *parent)
    : QObject(parent)
{
    // Two threads: a job stuck in one slow decode cannot hold up the next.
    m_pool.setMaxThreadCount(2);
}

PreviewLoader::~PreviewLoader()
{
    cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

quint64 PreviewLoader::request(const PreviewItem &item, const QSize &areaPixels)
{
    cancel();
    const quint64 ticket = ++m_ticket;
    auto *watcher = new QFutureWatcher<PreviewContent>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        if (watcher != m_watcher || ticket != m_ticket || watcher->future().isCanceled()
            || watcher->future().resultCount() == 0)
            return;
        m_watcher.clear();
        emit previewReady(ticket, watcher->future().result());
    });
    // A cancelled job gives up early; what it still answers is dropped.
    watcher->setFuture(runTask(m_pool, [item, areaPixels](const RunTask::CancelCheck &cancelled) {
        return cancelled() ? PreviewContent() : PreviewMaker::make(item, areaPixels, cancelled);
    }));
    return ticket;
}

void PreviewLoader::cancel()
{
    if (!m_watcher)
        return;
    QFutureWatcher<PreviewContent> *watcher = m_watcher;
    m_watcher.clear();
    watcher->disconnect(this);
    watcher->future().cancel();
    watcher->deleteLater();
}

} // namespace tarnwick
