#include "support/BackgroundWork.h"
#include "support/RunTask.h"
#include "support/TwoThreads.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace tarnwick;

namespace {

// Notes the thread it is destroyed on.
struct Witness
{
    std::atomic<QThread *> *diedOn;
    ~Witness() { diedOn->store(QThread::currentThread()); }
};

// The calling thread's own priority (nice value).
int threadNice()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace

class TestRunTask : public QObject
{
    Q_OBJECT

private slots:
    // What the task returns reaches a watcher on this thread, in one event,
    // and was made on a pool thread.
    void valueReachesTheWatchersThread()
    {
        QThreadPool pool;
        QThread *ranOn = nullptr;
        QFutureWatcher<std::string> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        QThread *deliveredOn = nullptr;
        connect(&watcher, &QFutureWatcherBase::finished, this, [&deliveredOn] { deliveredOn = QThread::currentThread(); });
        watcher.setFuture(runTask(pool, [&ranOn] {
            ranOn = QThread::currentThread();
            return std::string("forty-two");
        }));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(watcher.result(), std::string("forty-two"));
        QCOMPARE(deliveredOn, QThread::currentThread());
        QVERIFY(ranOn && ranOn != QThread::currentThread());
    }

    // An exception thrown by the task is what the reader of the result gets.
    void exceptionReachesTheReader_data()
    {
        QTest::addColumn<bool>("returnsValue");
        QTest::newRow("task with a value") << true;
        QTest::newRow("task without a value") << false;
    }

    void exceptionReachesTheReader()
    {
        QFETCH(bool, returnsValue);
        QThreadPool pool;
        QString caught;
        try {
            if (returnsValue) {
                QFuture<int> future = runTask(pool, []() -> int { throw std::runtime_error("disk on fire"); });
                future.waitForFinished();
                (void)future.result();
            } else {
                runTask(pool, [] { throw std::runtime_error("disk on fire"); }).waitForFinished();
            }
        } catch (const std::runtime_error &error) {
            caught = QString::fromLatin1(error.what());
        }
        QCOMPARE(caught, QStringLiteral("disk on fire"));
    }

    // A cancelled task sees it and its late answer is dropped.
    void cancelledTaskIsToldAndItsResultDropped()
    {
        QThreadPool pool;
        std::binary_semaphore started(0);
        std::binary_semaphore cancelled(0);
        std::atomic<bool> sawCancel{false};
        QFuture<int> future = runTask(pool, [&](const RunTask::CancelCheck &isCancelled) {
            started.release();
            cancelled.acquire();
            sawCancel = isCancelled();
            return 7;
        });
        started.acquire();
        future.cancel();
        cancelled.release();
        future.waitForFinished();
        QVERIFY(sawCancel.load());
        QVERIFY(future.isCanceled());
        QCOMPARE(future.resultCount(), 0);
    }

    // What the task holds goes with it on the pool thread, before the future
    // reports the end: a large result can be freed there without the UI waiting.
    void capturesAreFreedOnThePoolThreadBeforeTheEnd()
    {
        QThreadPool pool;
        std::atomic<QThread *> diedOn{nullptr};
        auto witness = std::shared_ptr<Witness>(new Witness{&diedOn});
        QFuture<void> future = runTask(pool, [held = std::move(witness)]() mutable { (void)held; });
        future.waitForFinished();
        QVERIFY(diedOn.load() != nullptr);
        QVERIFY(diedOn.load() != QThread::currentThread());
    }

    // Work done while the user looks at the results gives way to the window:
    // its thread, the threads it starts and the helper of its sorts run at a
    // lower priority; a task of another pool (the scan's), and the helper of a
    // sort started there, keep the window's.
    void backgroundWorkYieldsToTheWindow()
    {
        const int own = threadNice();
        if (own >= 5)
            QSKIP("the tests run at a background priority already");
        struct Seen
        {
            int task = 0;
            int started = 0;
            int helper = 0;
        };
        const auto look = [] {
            Seen seen;
            seen.task = threadNice();
            std::thread([&seen] { seen.started = threadNice(); }).join();
            TwoThreads::run(true, [&seen](int half) {
                if (half == 1)
                    seen.helper = threadNice();
            });
            return seen;
        };
        const Seen background = runInBackground(look).result();
        QVERIFY2(background.task > own, qPrintable(QString::number(background.task)));
        QCOMPARE(background.started, background.task);
        QCOMPARE(background.helper, background.task);
        // A nicety's thread goes lower still, never back up.
        const int least = runInBackground([] {
                              BackgroundWork::yieldToTheWindow(BackgroundWork::kLeastNice);
                              BackgroundWork::yieldToTheWindow();
                              return threadNice();
                          }).result();
        QCOMPARE(least, BackgroundWork::kLeastNice);
        QThreadPool pool;
        const Seen job = runTask(pool, look).result();
        QCOMPARE(job.task, own);
        QCOMPARE(job.started, own);
        QCOMPARE(job.helper, own);
    }
};

QTEST_GUILESS_MAIN(TestRunTask)
#include "tst_runtask.moc"
