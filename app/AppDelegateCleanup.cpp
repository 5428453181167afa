// The clean-up flows of AppDelegate: deletion, move, Move to Trash, the tally
// and the rating invitation.

#include "AppDelegate.h"

#include "cleanup/TWCleanupJob.h"
#include "home/TWlaunchViewController.h"
#include "platform/FileOpFailure.h"
#include "platform/TWUserDefaults.h"
#include "results/TWCleanupDialogs.h"
#include "results/TWContentViewController.h"
#include "results/TWDesktopActions.h"
#include "results/TWProgressController.h"
#include "scanbutton/PVSpriteDiv.h"
#include "settings/TWStoreObject.h"
#include "shell/TWMainWindow.h"
#include "support/TWMultilingualManager.h"
#include "support/TWPoolTask.h"
#include "support/TWProductInfo.h"
#include "support/TWRate.h"
#include "support/TWTextFormat.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <unordered_set>
#include <utility>

std::vector<KTFileobjPtr> AppDelegate::checkedRecords() const
{
    std::vector<KTFileobjPtr> records;
    if (!m_resultList.table())
        return records;
    // contents only: what a search hides is never touched, checked or not.
    for (const KTFileobjPtr &record : m_resultList.currentCategory().contents()) {
        if (record->isChecked() == 1)
            records.push_back(record);
    }
    return records;
}

qint64 AppDelegate::bytesToFree(const std::vector<KTFileobjPtr> &records, qint64 *itemCount) const
{
    const std::vector<std::size_t> outermost = TWCleanupJob::outermostRecords(records);
    if (itemCount)
        *itemCount = qint64(outermost.size());
    qint64 total = 0;
    for (const std::size_t i : outermost)
        total += std::max<qint64>(0, records[i]->fileSize());
    return total;
}

void AppDelegate::leaveDeleting(KTCategoryObj &category, const TitleCallback &callBack)
{
    category.conf().setIsDeleting(false);
    category.conf().setProgress(0.0f);
    if (callBack)
        callBack(TWMultilingualManager::LocalizedString("Delete"));
}

void AppDelegate::removeWithCallBack(TitleCallback callBack)
{
    if (!m_resultList.table())
        return;
    KTCategoryObj &category = m_resultList.currentCategory();
    if (category.conf().isDeleting()) {
        // The running deletion stops after the item in hand.
        m_isStop.store(true);
        return;
    }
    if (m_cleanup || _isSanning)
        return;

    std::vector<KTFileobjPtr> records = checkedRecords();
    if (records.empty()) {
        TWCleanupDialogs::noSelection(m_window.get(), false)->open();
        leaveDeleting(category, callBack);
        return;
    }

    const auto start = [this, &category](std::vector<KTFileobjPtr> set, TitleCallback cb) {
        category.conf().setIsDeleting(true);
        category.conf().setProgress(0.0f);
        if (cb)
            cb(TWMultilingualManager::LocalizedString("Stop"));
        go_delete(set, category, std::move(cb));
    };
    if (TWStoreObject::store()->is_hidden_delete_prompt()) {
        start(std::move(records), std::move(callBack));
        return;
    }

    QMessageBox *box = TWCleanupDialogs::deleteConfirmation(m_window.get(), bytesToFree(records));
    // The sheet is window-modal: the lists cannot change until it closes.
    connect(box, &QMessageBox::finished, this,
            [this, box, &category, start, records = std::move(records), callBack = std::move(callBack)](int) {
                if (TWCleanupDialogs::suppressionChecked(box)) {
                    TWStoreObject::store()->setIs_hidden_delete_prompt(true);
                    storeAppData();
                }
                if (TWCleanupDialogs::confirmedDelete(box) && !m_cleanup && !_isSanning) {
                    start(records, callBack);
                } else {
                    leaveDeleting(category, callBack);
                }
            });
    box->open();
}

void AppDelegate::go_delete(const std::vector<KTFileobjPtr> &records, KTCategoryObj &category, TitleCallback callBack)
{
    m_isStop.store(false);
    m_deleteCallBack = std::move(callBack);
    update_delete_status_of(category);
    startCleanup(records, category, TWCleanupJob::Action::Delete, {});
}

void AppDelegate::move_to_action()
{
    openMoveHandlePanel();
}

void AppDelegate::openMoveHandlePanel()
{
    if (!m_resultList.table() || m_cleanup || _isSanning)
        return;
    if (checkedRecords().empty()) {
        TWCleanupDialogs::noSelection(m_window.get(), true)->open();
        return;
    }
    if (!m_handlePanel) {
        m_handlePanel = new QFileDialog(m_window.get());
        m_handlePanel->setObjectName(QStringLiteral("handlePanel"));
        m_handlePanel->setWindowModality(Qt::WindowModal);
        m_handlePanel->setFileMode(QFileDialog::Directory);
        m_handlePanel->setOption(QFileDialog::ShowDirsOnly, true);
        m_handlePanel->setAcceptMode(QFileDialog::AcceptOpen);
        m_handlePanel->setLabelText(QFileDialog::Accept, TWMultilingualManager::LocalizedString("Confirm"));
        m_handlePanel->setWindowTitle(TWMultilingualManager::LocalizedString("Move To..."));
        connect(m_handlePanel, &QDialog::finished, this, [this](int result) {
            const QStringList chosen = m_handlePanel->selectedFiles();
            if (result != QDialog::Accepted || chosen.isEmpty() || m_cleanup || _isSanning)
                return;
            // Taken again now: the chooser is window-modal, so this is the
            // selection the user pressed the button on.
            std::vector<KTFileobjPtr> records = checkedRecords();
            if (records.empty())
                return;
            const QByteArray destination = QFile::encodeName(chosen.constFirst());
            m_isStop.store(false);
            moveWithItems(records, destination, m_resultList.currentCategory());
        });
    }
    m_handlePanel->open();
}

void AppDelegate::openProgressSheet(const QString &heading)
{
    if (!m_progressSheet) {
        m_progressSheet = new TWProgressController(m_window.get());
        connect(m_progressSheet, &TWProgressController::stopHandleOf, this, [this](TWProgressController *sheet) {
            m_isStop.store(true);
            sheet->hide();
        });
    }
    m_progressSheet->setHeading(heading);
    m_progressSheet->setProgress(0.0);
    m_progressSheet->open();
}

void AppDelegate::moveWithItems(const std::vector<KTFileobjPtr> &records, const QByteArray &destination,
                                KTCategoryObj &category)
{
    openProgressSheet(TWMultilingualManager::LocalizedString("Moving %1 to %2")
                          .arg(TWTextFormat::itemCountString(qint64(records.size())), QFile::decodeName(destination)));
    startCleanup(records, category, TWCleanupJob::Action::Move, destination);
}

void AppDelegate::trash_action()
{
    if (!m_resultList.table() || m_cleanup || _isSanning)
        return;
    const std::vector<KTFileobjPtr> records = checkedRecords();
    if (records.empty()) {
        TWCleanupDialogs::noSelection(m_window.get(), true)->open();
        return;
    }
    qint64 itemCount = 0;
    const qint64 bytes = bytesToFree(records, &itemCount);
    QMessageBox *box = TWCleanupDialogs::trashConfirmation(m_window.get(), itemCount, bytes);
    connect(box, &QMessageBox::finished, this, [this, box](int) {
        if (!TWCleanupDialogs::confirmedTrash(box) || m_cleanup || _isSanning || !m_resultList.table())
            return;
        // Taken again now: the question is window-modal, so this is the
        // selection the user pressed the button on.
        const std::vector<KTFileobjPtr> confirmed = checkedRecords();
        if (confirmed.empty())
            return;
        m_isStop.store(false);
        trashWithItems(confirmed, m_resultList.currentCategory());
    });
    box->open();
}

void AppDelegate::trashWithItems(const std::vector<KTFileobjPtr> &records, KTCategoryObj &category)
{
    openProgressSheet(TWMultilingualManager::LocalizedString("Moving %1 to the Trash")
                          .arg(TWTextFormat::itemCountString(qint64(records.size()))));
    startCleanup(records, category, TWCleanupJob::Action::Trash, {});
}

void AppDelegate::startCleanup(std::vector<KTFileobjPtr> records, KTCategoryObj &category,
                               TWCleanupJob::Action action, const QByteArray &destination)
{
    // A checked item inside a checked folder goes with its folder: handled
    // and credited once, through the folder. The job sorts that out, and
    // makes its items, on its own thread.
    auto job = std::make_shared<TWCleanupJob>(action, std::move(records), m_result.roots, destination);
    job->setScanStartNs(m_result.startedAtNs);
    if (m_cleanupItemHandler)
        job->setItemHandler(m_cleanupItemHandler);
    m_cleanup = job;
    m_cleanupCategory = &category;
    m_cleanupFailures.clear();
    m_cleanupSucceeded = 0;

    auto done = std::make_shared<std::promise<void>>();
    m_cleanupTask = done->get_future();
    TWPoolTask::start(*QThreadPool::globalInstance(), [this, job, done] {
        job->run(m_isStop);
        // Queued to the UI thread; the destructor waits for done first.
        emit cleanupCompleted();
        done->set_value();
    });
    m_cleanupTimer.start();
}

void AppDelegate::pollCleanup()
{
    if (!m_cleanup)
        return;
    const std::vector<TWCleanupJob::Outcome> outcomes = m_cleanup->takeFinished();
    if (outcomes.empty())
        return;
    const bool deleting = m_cleanup->action() == TWCleanupJob::Action::Delete;

    // One batch: every record done leaves every list in one pass; with it,
    // whatever was inside a folder that went.
    std::vector<KTFileobj *> gone;
    QSet<QByteArray> goneFolders;
    for (const TWCleanupJob::Outcome &outcome : outcomes) {
        const KTFileobjPtr &record = m_cleanup->recordOf(outcome.index);
        if (outcome.result.ok()) {
            // An item already gone leaves the lists too, but the user did nothing.
            if (!outcome.result.alreadyGone)
                ++m_cleanupSucceeded;
            gone.push_back(record.get());
            if (m_cleanup->items()[outcome.index].isFolder)
                goneFolders.insert(record->filePath());
        } else if (outcome.result.errorCode != FileOpFailure::kStopped) {
            // Kept listed and checked; told once, at the end.
            m_cleanupFailures.emplace_back(record->filePath(), outcome.result.message);
        }
    }
    if (deleting) {
        const TWCleanupJob::FreedBytes freed = m_cleanup->freedBytes(outcomes);
        for (std::size_t type = 0; type < freed.size(); ++type)
            updateStoreData(qint64(type), freed[type]);
    }
    m_resultList.removeRecords(gone, goneFolders);

    // Every step is shown, however many arrived in this batch.
    const double step = 1.0 / double(m_cleanup->count());
    for (const TWCleanupJob::Outcome &outcome : outcomes) {
        const double progress = double(outcome.index + 1) * step;
        if (deleting)
            updateWith(progress, *m_cleanupCategory);
        else if (m_progressSheet)
            m_progressSheet->setProgress(progress * 100.0);
    }
}

void AppDelegate::finishCleanup()
{
    if (!m_cleanup)
        return;
    waitForCleanup();
    m_cleanupTimer.stop();
    pollCleanup();
    const std::shared_ptr<TWCleanupJob> job = std::exchange(m_cleanup, nullptr);
    KTCategoryObj &category = *std::exchange(m_cleanupCategory, nullptr);
    const bool deleting = job->action() == TWCleanupJob::Action::Delete;

    QString tallyError;
    if (deleting) {
        // On disk now, not only at quit: a crash later keeps the tally. When
        // the write fails the count stays in memory and goes with the next.
        if (storeAppData(&tallyError))
            tallyError.clear();
        else if (tallyError.isEmpty())
            tallyError = TWMultilingualManager::LocalizedString("The settings file could not be written.");
        m_resultList.reloadAfterChanged();
        leaveDeleting(category, std::exchange(m_deleteCallBack, nullptr));
        update_delete_progressTo(0.0);
        update_delete_status_of(category);
        if (!m_terminated && m_cleanupSucceeded > 0
            && TWRate::request_review(TWUserDefaults::standardUserDefaults(), TWProductInfo::version()))
            showRateInvitationLater();
    } else {
        m_resultList.reloadAfterChanged();
        if (m_progressSheet)
            m_progressSheet->hide();
        // The user sees where the items went; the Trash is known.
        if (!m_terminated && m_cleanupSucceeded > 0 && m_folderOpener
            && job->action() == TWCleanupJob::Action::Move)
            m_folderOpener(job->destinationFolder());
    }

    // Said once a session: the same reason after every deletion would nag.
    QPointer<QWidget> window(m_window.get());
    std::function<void()> warnAboutTally;
    if (!m_terminated && !tallyError.isEmpty() && !m_tallyWarningShown) {
        m_tallyWarningShown = true;
        warnAboutTally = [window, tallyError] {
            if (window)
                TWCleanupDialogs::tallyNotSaved(window, tallyError)->open();
        };
    }
    if (!m_terminated && !m_cleanupFailures.empty()) {
        std::vector<TWCleanupDialogs::Failure> failures;
        for (auto &[path, reason] : m_cleanupFailures)
            failures.push_back({path, reason});
        QMessageBox *summary = job->action() == TWCleanupJob::Action::Trash
                                   ? TWCleanupDialogs::trashFailureSummary(m_window.get(), failures)
                                   : TWCleanupDialogs::failureSummary(m_window.get(), !deleting, failures);
        // One sheet at a time: the tally's warning follows the summary.
        if (warnAboutTally)
            connect(summary, &QDialog::finished, this, std::exchange(warnAboutTally, nullptr));
        summary->open();
    }
    if (warnAboutTally)
        warnAboutTally();
    m_cleanupFailures.clear();
    emit cleanupFinished();
}

void AppDelegate::waitForCleanup()
{
    if (m_cleanupTask.valid())
        m_cleanupTask.wait();
}

void AppDelegate::updateWith(double progress, KTCategoryObj &category)
{
    category.conf().setProgress(float(progress));
    if (m_resultList.table() && &category == &m_resultList.currentCategory())
        update_delete_progressTo(progress);
}

void AppDelegate::update_delete_progressTo(double progress)
{
    m_tabVC2->updateWithRate(progress);
}

void AppDelegate::changeDeleteButtonTo(const QString &title)
{
    m_tabVC2->deleteBtn()->setTitle(title);
    m_tabVC2->deleteBtn()->update();
}

void AppDelegate::update_delete_status_of(KTCategoryObj &category)
{
    if (m_resultList.table() && &category == &m_resultList.currentCategory())
        render_maskWithIsRender(category.conf().isDeleting());
}

void AppDelegate::after_change_selectionTo(KTCategoryObj &category)
{
    render_maskWithIsRender(category.conf().isRemoving());
}

void AppDelegate::updateStoreData(qint64 cotentType, qint64 deleteSize)
{
    TWStoreObject::store()->addDeletedBytes(cotentType, deleteSize);
}

void AppDelegate::showRateInvitationLater()
{
    QPointer<TWContentViewController> view(m_tabVC2.get());
    QTimer::singleShot(1000, this, [view] {
        if (view)
            view->showRateInvitation(true);
    });
}
