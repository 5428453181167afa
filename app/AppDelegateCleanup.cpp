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
#include "settings/TWStoreObject.h"
#include "shell/TWMainWindow.h"
#include "support/TWMultilingualManager.h"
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
        m_cleanupFlow.stop();
        return;
    }
    if (isCleaningUp() || isScanning())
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
                if (TWCleanupDialogs::confirmedDelete(box) && !isCleaningUp() && !isScanning()) {
                    start(records, callBack);
                } else {
                    leaveDeleting(category, callBack);
                }
            });
    box->open();
}

void AppDelegate::go_delete(const std::vector<KTFileobjPtr> &records, KTCategoryObj &category, TitleCallback callBack)
{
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
    if (!m_resultList.table() || isCleaningUp() || isScanning())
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
            if (result != QDialog::Accepted || chosen.isEmpty() || isCleaningUp() || isScanning())
                return;
            // Taken again now: the chooser is window-modal, so this is the
            // selection the user pressed the button on.
            std::vector<KTFileobjPtr> records = checkedRecords();
            if (records.empty())
                return;
            const QByteArray destination = QFile::encodeName(chosen.constFirst());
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
            m_cleanupFlow.stop();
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
    if (!m_resultList.table() || isCleaningUp() || isScanning())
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
        if (!TWCleanupDialogs::confirmedTrash(box) || isCleaningUp() || isScanning() || !m_resultList.table())
            return;
        // Taken again now: the question is window-modal, so this is the
        // selection the user pressed the button on.
        const std::vector<KTFileobjPtr> confirmed = checkedRecords();
        if (confirmed.empty())
            return;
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
    m_cleanupCategory = &category;
    m_cleanupFlow.start(action, std::move(records), m_result.roots, m_result.startedAtNs, destination);
}

void AppDelegate::showCleanupProgress(double progress)
{
    if (m_cleanupFlow.action() == TWCleanupJob::Action::Delete)
        updateWith(progress, *m_cleanupCategory);
    else if (m_progressSheet)
        m_progressSheet->setProgress(progress * 100.0);
}

void AppDelegate::finishCleanup(const CleanupFlow::Report &report)
{
    KTCategoryObj &category = *std::exchange(m_cleanupCategory, nullptr);
    const bool deleting = report.action == TWCleanupJob::Action::Delete;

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
        if (!m_terminated && report.succeeded > 0
            && TWRate::request_review(TWUserDefaults::standardUserDefaults(), TWProductInfo::version()))
            showRateInvitationLater();
    } else {
        m_resultList.reloadAfterChanged();
        if (m_progressSheet)
            m_progressSheet->hide();
        // The user sees where the items went; the Trash is known.
        if (!m_terminated && report.succeeded > 0 && m_folderOpener
            && report.action == TWCleanupJob::Action::Move)
            m_folderOpener(report.destination);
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
    if (!m_terminated && !report.failures.empty()) {
        std::vector<TWCleanupDialogs::Failure> failures;
        for (const auto &[path, reason] : report.failures)
            failures.push_back({path, reason});
        QMessageBox *summary = report.action == TWCleanupJob::Action::Trash
                                   ? TWCleanupDialogs::trashFailureSummary(m_window.get(), failures)
                                   : TWCleanupDialogs::failureSummary(m_window.get(), !deleting, failures);
        // One sheet at a time: the tally's warning follows the summary.
        if (warnAboutTally)
            connect(summary, &QDialog::finished, this, std::exchange(warnAboutTally, nullptr));
        summary->open();
    }
    if (warnAboutTally)
        warnAboutTally();
    emit cleanupFinished();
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

void AppDelegate::update_delete_status_of(KTCategoryObj &category)
{
    if (m_resultList.table() && &category == &m_resultList.currentCategory())
        render_maskWithIsRender(category.conf().isDeleting());
}

void AppDelegate::after_change_selectionTo(KTCategoryObj &category)
{
    render_maskWithIsRender(category.conf().isRemoving());
}

void AppDelegate::showRateInvitationLater()
{
    QPointer<TWContentViewController> view(m_tabVC2.get());
    QTimer::singleShot(1000, this, [view] {
        if (view)
            view->showRateInvitation(true);
    });
}
