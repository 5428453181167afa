#include "shell/MainWindow.h"

#include "controls/MenuButton.h"
#include "controls/SurfacePainting.h"
#include "support/Translations.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tarnwick {

namespace {
// The strip that holds the menu button above the views.
constexpr int kMenuStripHeight = 34;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    auto *content = new QWidget(this);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setCentralWidget(content);
    buildAppMenu();
    setMinimumSize(kMinimumViewSize.width(), kMinimumViewSize.height() + kMenuStripHeight);
    setAcceptDrops(true);
    // A large scale factor can make the usual size bigger than the screen.
    // The frame is not known before the window is shown: fitIntoScreen()
    // finishes the fit once it is.
    m_openingSize = kOpeningViewSize + QSize(0, kMenuStripHeight);
    if (const QScreen *shown = screen())
        m_openingSize = fittedGeometry(m_openingSize, minimumSize(), shown->availableGeometry(), QMargins()).size();
    resize(m_openingSize);
}

QRect MainWindow::fittedGeometry(const QSize &wanted, const QSize &least, const QRect &available, const QMargins &frame)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = wanted.boundedTo(room).expandedTo(least);
    // Too big even so (a screen smaller than the least the views need): the
    // title bar stays on the screen, the rest goes past its far edges.
    const int x = available.left() + frame.left() + std::max(0, (room.width() - size.width()) / 2);
    const int y = available.top() + frame.top() + std::max(0, (room.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_fitted && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager has framed the window by the time it is first exposed.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() && !m_fitted) {
        m_fitted = true;
        windowHandle()->removeEventFilter(this);
        fitIntoScreen();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitIntoScreen()
{
    const QScreen *shown = screen();
    if (!shown || size() != m_openingSize || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect available = shown->availableGeometry();
    const QRect framed = frameGeometry();
    if (available.contains(framed))
        return;
    const QRect inside = geometry();
    const QMargins frame(inside.left() - framed.left(), inside.top() - framed.top(), framed.right() - inside.right(),
                         framed.bottom() - inside.bottom());
    setGeometry(fittedGeometry(size(), minimumSize(), available, frame));
}

void MainWindow::buildAppMenu()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("menuStrip"));
    strip->setFixedHeight(kMenuStripHeight);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 2, 8, 2);
    stripLayout->addStretch(1);

    m_appMenu = new QMenu(this);
    m_appMenu->setObjectName(QStringLiteral("appMenu"));
    m_appMenu->setAccessibleName(Translations::localized("Main Menu"));
    const auto add = [this](const QString &text, const QKeySequence &keys, void (MainWindow::*signal)()) {
        auto *action = new QAction(text, this);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            // Also from the preferences, feedback and saved-space windows.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, signal);
        m_appMenu->addAction(action);
        // On the window too, so the shortcut works while the menu is closed.
        addAction(action);
        return action;
    };
    m_preferencesAction = add(Translations::localized("Preferences…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                              &MainWindow::preferencesRequested);
    m_savedSpaceAction = add(Translations::localized("Saved Space"), QKeySequence(), &MainWindow::savedSpaceRequested);
    m_recentCleanupsAction = add(Translations::localized("Recent Clean-ups"), QKeySequence(), &MainWindow::recentCleanupsRequested);
    m_appMenu->addSeparator();
    m_helpAction = add(Translations::localized("Help"), QKeySequence(Qt::Key_F1), &MainWindow::helpRequested);
    m_feedbackAction = add(Translations::localized("Send Feedback…"), QKeySequence(), &MainWindow::feedbackRequested);
    m_aboutAction = add(Translations::localized("About Tarnwick"), QKeySequence(), &MainWindow::aboutRequested);
    m_appMenu->addSeparator();
    m_quitAction = add(Translations::localized("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::quitRequested);

    m_menuButton = new MenuButton(strip);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    // The menu belongs to its button, where a screen reader looks for it.
    m_appMenu->setParent(m_menuButton, m_appMenu->windowFlags());
    m_menuButton->setMenu(m_appMenu);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIconSize(QSize(16, 16));
    m_menuButton->setFixedSize(30, 28);
    m_menuButton->setToolTip(Translations::localized("Main Menu"));
    m_menuButton->setAccessibleName(Translations::localized("Main Menu"));
    // The arrow a menu button draws by default says nothing the icon does not.
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    stripLayout->addWidget(m_menuButton);
    paintMenuIcon();
    setMenuWidget(strip);
}

void MainWindow::paintMenuIcon()
{
    // Three bars in the text colour, as the desktops' "open menu" icon, so it
    // keeps the text's contrast in light and dark.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    for (const qreal y : {3.0, 7.0, 11.0})
        painter.drawRoundedRect(QRectF(1.5, y, 13, 2), 1, 1);
    painter.end();
    m_menuButton->setIcon(QIcon(pixmap));
}

void MainWindow::changeEvent(QEvent *event)
{
    if (m_menuButton && SurfacePainting::isPaletteChange(event))
        paintMenuIcon();
    QMainWindow::changeEvent(event);
}

void MainWindow::showView(QWidget *view)
{
    if (m_shown == view)
        return;
    if (m_shown) {
        m_layout->removeWidget(m_shown);
        m_shown->hide();
        m_shown->setParent(nullptr);
    }
    m_shown = view;
    if (view) {
        m_layout->addWidget(view);
        view->show();
    }
}

void MainWindow::setTitleVisible(bool visible)
{
    m_titleVisible = visible;
    setWindowTitle(visible ? m_baseTitle : QString());
}

void MainWindow::setBaseTitle(const QString &title)
{
    m_baseTitle = title;
    // Named for a screen reader even while the title bar shows nothing.
    setAccessibleName(title);
    setTitleVisible(m_titleVisible);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    emit mainWindowClosing();
    QMainWindow::closeEvent(event);
}

std::vector<QByteArray> MainWindow::droppedFolders(const QMimeData *data)
{
    std::vector<QByteArray> folders;
    if (!data || !data->hasUrls())
        return folders;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            folders.push_back(QFile::encodeName(path));
    }
    return folders;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Asked once per drag: each answer looks at the disk, which a folder on a
    // slow network mount would make the drag stutter for at every move.
    m_dragHasFolders = !droppedFolders(event->mimeData()).empty();
    if (m_dragHasFolders)
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_dragHasFolders)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    std::vector<QByteArray> folders = droppedFolders(event->mimeData());
    if (folders.empty())
        return;
    event->acceptProposedAction();
    emit foldersDropped(folders);
}

} // namespace tarnwick
