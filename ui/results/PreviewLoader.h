#pragma once

#include "results/PreviewContent.h"
#include "results/PreviewItem.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace tarnwick {

// Makes previews off the UI thread, one wanted at a time: a new request
// cancels the one before it, whose result is dropped and whose work stops at
// its next check. Has a small pool of its own so a slow preview never waits
// behind a scan. Owned by the preview view; UI thread (its jobs run on the
// pool and hand back a copied value).
class PreviewLoader : public QObject
{
    Q_OBJECT

public:
    explicit PreviewLoader(QObject *parent = nullptr);
    // Cancels the current job and waits for the pool, whose jobs stop early.
    ~PreviewLoader() override;

    // Starts making item's preview for an area of areaPixels device pixels;
    // answers the ticket previewReady will carry.
    quint64 request(const PreviewItem &item, const QSize &areaPixels);
    // Drops the current request; nothing arrives for it.
    void cancel();
    // The ticket of the request whose result is still wanted, 0 for none.
    quint64 pendingTicket() const { return m_watcher ? m_ticket : 0; }

signals:
    void previewReady(quint64 ticket, const PreviewContent &content);

private:
    QThreadPool m_pool;
    quint64 m_ticket = 0;
    QPointer<QFutureWatcher<PreviewContent>> m_watcher;
};

} // namespace tarnwick
