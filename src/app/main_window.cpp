/*
 * Builds the main window from the command table and routes every command through one place. Each
 * menu gets an Alt shortcut, and its items start enabled only when the command needs no right.
 * Every toolbar button starts disabled, and applyRights enables what a login grants. Triggered
 * items and buttons go to run, which opens a registered child window, clears the data after a
 * backup, shows the handover login or signals the end. The window cannot be closed while it is
 * disabled; otherwise closing first offers a backup. A painted picture fills the central area.
 */
#include "app/main_window.h"

#include "app/login_window.h"
#include "app/messages.h"
#include "app/session.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/procedures.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

// The background picture between toolbar and status bar, drawn to the size of
// the area (it stretches with the window).
class Background : public QWidget {
public:
    explicit Background(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("Image1")); }

protected:
    // Everything is recomputed from rect() on each paint, and sizes are fractions of the width or
    // height, so the picture scales with the window.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient sky(r.topLeft(), r.bottomRight());
        sky.setColorAt(0.0, QColor(18, 52, 110));
        sky.setColorAt(0.55, QColor(44, 108, 176));
        sky.setColorAt(1.0, QColor(150, 200, 235));
        p.fillRect(r, sky);

        // Soft light bands.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            QPainterPath band;
            // For i = 0..4 the bands start at 0.55, 0.64, 0.73, 0.82 and 0.91 of the height and
            // are each closed down to the bottom edge. They overlap, so the lower area is covered
            // by more translucent layers and is lighter.
            const qreal y = r.height() * (0.55 + 0.09 * i);
            band.moveTo(0, y);
            band.cubicTo(r.width() * 0.3, y - r.height() * 0.18, r.width() * 0.7, y + r.height() * 0.12, r.width(),
                         y - r.height() * 0.05);
            band.lineTo(r.width(), r.height());
            band.lineTo(0, r.height());
            band.closeSubpath();
            // The alpha rises 14, 20, 26, 32, 38 from the top band to the lowest.
            p.setBrush(QColor(255, 255, 255, 14 + 6 * i));
            p.drawPath(band);
        }

        // Two membership cards.
        const qreal w = qBound<qreal>(180, r.width() * 0.26, 420);
        const qreal h = w * 0.63;
        const QPointF centre(r.width() * 0.68, r.height() * 0.42);
        // save and restore keep each card's translate and rotate from leaking into the next card
        // or the title. Each card draws a dark shadow offset by (6, 8), the gradient face, a gold
        // block and four light stripes.
        const auto card = [&](qreal angle, QPointF offset, QColor from, QColor to) {
            p.save();
            p.translate(centre + offset);
            p.rotate(angle);
            const QRectF c(-w / 2, -h / 2, w, h);
            p.setBrush(QColor(0, 0, 0, 60));
            p.drawRoundedRect(c.translated(6, 8), 14, 14);
            QLinearGradient g(c.topLeft(), c.bottomRight());
            g.setColorAt(0, from);
            g.setColorAt(1, to);
            p.setBrush(g);
            p.drawRoundedRect(c, 14, 14);
            p.setBrush(QColor(230, 190, 90));
            p.drawRoundedRect(QRectF(c.left() + w * 0.1, c.top() + h * 0.32, w * 0.16, h * 0.24), 4, 4);
            p.setBrush(QColor(255, 255, 255, 170));
            for (int i = 0; i < 4; ++i)
                p.drawRoundedRect(QRectF(c.left() + w * (0.1 + i * 0.2), c.top() + h * 0.7, w * 0.15, h * 0.07), 3, 3);
            p.restore();
        };
        // The first card, tilted −12°, is painted first, so the second card (+8°) lies over it.
        card(-12, QPointF(-w * 0.28, h * 0.1), QColor(210, 120, 40), QColor(170, 60, 30));
        card(8, QPointF(w * 0.12, -h * 0.05), QColor(40, 150, 140), QColor(20, 80, 110));

        QFont f = font();
        // The title's pixel size is 7.5% of the height, kept between 24 and 64. For example, a
        // height of 600 gives 45.
        f.setPixelSize(qBound(24, int(r.height() * 0.075), 64));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 235));
        const QRectF title(r.width() * 0.06, r.height() * 0.62, r.width() * 0.9, f.pixelSize() * 1.6);
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, Messages::appTitle());
    }
};

// Maps a toolbar action name to a Qt standard icon. Any name not in the table gets SP_FileIcon.
// The function-local static table is built once, on the first call.
QStyle::StandardPixmap toolIcon(const QString &name)
{
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {QStringLiteral("T1"), QStyle::SP_DialogApplyButton},  {QStringLiteral("T2"), QStyle::SP_ArrowUp},
        {QStringLiteral("T3"), QStyle::SP_DialogYesButton},    {QStringLiteral("T4"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("T5"), QStyle::SP_FileDialogInfoView}, {QStringLiteral("T6"), QStyle::SP_ArrowDown},
        {QStringLiteral("T7"), QStyle::SP_DirHomeIcon},        {QStringLiteral("T8"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("T9"), QStyle::SP_BrowserReload},      {QStringLiteral("T10"), QStyle::SP_FileDialogListView},
        {QStringLiteral("T11"), QStyle::SP_FileDialogContentsView}, {QStringLiteral("T12"), QStyle::SP_ComputerIcon},
    };
    return icons.value(name, QStyle::SP_FileIcon);
}

} // namespace

// ctx_.mainWindow is set before the registry adds its windows and before the handover login is
// attached. The destructor clears it only while it still points here. resize sets the size used
// when the window is restored from maximised.
MainWindow::MainWindow(AppContext &ctx, QWidget *parent) : QMainWindow(parent), ctx_(ctx), registry_(ctx)
{
    setObjectName(QStringLiteral("TF_main"));
    setWindowTitle(QStringLiteral("会员管理系统I"));
    ctx_.mainWindow = this;
    registry_.addAllWindows();

    setCentralWidget(new Background(this));
    createMenus();
    createToolBar();
    createStatusBar();
    resize(1024, 700);
    setWindowState(Qt::WindowMaximized);

    // The handover login window is a window of its own (not a child of this
    // one, so that it stays usable while this window is disabled).
    handoverLogin_ = std::make_unique<LoginWindow>(ctx_.db, ctx_.session, LoginWindow::Role::Handover);
    attachLogin(handoverLogin_.get());
}

MainWindow::~MainWindow()
{
    if (ctx_.mainWindow == this)
        ctx_.mainWindow = nullptr;
}

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Each menu walks the whole command list and keeps the commands with its key. Item order
    // inside a menu therefore follows the command table.
    for (const CommandTable::Menu &m : CommandTable::menus()) {
        // The captions stay exactly as they are; Alt + the menu's letter opens it.
        QMenu *menu = bar->addMenu(m.caption);
        menu->setObjectName(QStringLiteral("menu") + m.key);
        // The shortcut belongs to this window. Activating it makes the menu's action the active
        // one in the menu bar, which opens that menu.
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + m.key), this);
        connect(shortcut, &QShortcut::activated, this, [bar, menu] {
            bar->setActiveAction(menu->menuAction());
        });
        for (const Command &c : CommandTable::commands()) {
            if (c.menu != m.key)
                continue;
            if (c.separatorBefore)
                menu->addSeparator();
            QAction *a = menu->addAction(c.caption);
            a->setObjectName(c.name);
            // Only commands without a right are usable before any login; the rest wait for
            // applyRights.
            a->setEnabled(c.right.isEmpty());
            // c is captured by value, so each lambda keeps its own copy of the command after the
            // loop moves on.
            connect(a, &QAction::triggered, this, [this, c] { run(c); });
            // The hash is keyed by command name, and inserting an existing name replaces the
            // earlier action.
            menuItems_.insert(c.name, a);
        }
    }
}

// Every button is created disabled, even for a command that needs no right; applyRights is what
// enables it.
void MainWindow::createToolBar()
{
    auto *bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(28, 28));
    for (const Command &c : CommandTable::toolbarCommands()) {
        QAction *a = bar->addAction(style()->standardIcon(toolIcon(c.toolName)), c.toolCaption);
        a->setObjectName(c.toolName);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, c] { run(c); });
        toolButtons_.insert(c.toolName, a);
    }
}

void MainWindow::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("SBR"));
    // Three permanent panels: the first two stretch (factor 1, at least 160 wide), and the third
    // keeps its size (at least 200) and holds the date. The first two are not filled here.
    for (int i = 1; i <= 3; ++i) {
        auto *panel = new QLabel(sb);
        panel->setObjectName(QStringLiteral("SBR_panel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(i == 3 ? 200 : 160);
        sb->addPermanentWidget(panel, i == 3 ? 0 : 1);
        if (i == 3)
            dateLabel_ = panel;
    }
    // Written once: the date on which the program started.
    dateLabel_->setText(QStringLiteral("系统日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// Used for both the start-up login and the handover login. A successful login enables commands
// through applyRights, and the login's endApplication is passed on as this window's own signal.
void MainWindow::attachLogin(LoginWindow *login)
{
    login->setMainWindow(this);
    connect(login, &LoginWindow::loggedIn, this, &MainWindow::applyRights);
    connect(login, &LoginWindow::endApplication, this, &MainWindow::endApplication);
}

// A command with a right needs that right in the session. An Open command also needs its window
// class in the registry, so a right to an unregistered window leaves the item disabled.
bool MainWindow::isAvailable(const Command &c) const
{
    if (c.right.isEmpty())
        return true;
    if (!ctx_.session.hasRight(c.right))
        return false;
    return c.action != Command::Action::Open || registry_.has(c.windowClass);
}

// Only ever enables. After a handover to an operator with fewer rights, items enabled by the
// earlier login stay enabled.
void MainWindow::applyRights()
{
    for (const Command &c : CommandTable::commands()) {
        if (!isAvailable(c))
            continue;
        // value returns null when the command has no entry in that hash, for example a command
        // with no toolbar button.
        if (QAction *a = menuItems_.value(c.name))
            a->setEnabled(true);
        if (QAction *t = toolButtons_.value(c.toolName))
            t->setEnabled(true);
    }
}

void MainWindow::run(const Command &c)
{
    switch (c.action) {
    case Command::Action::Open:
        registry_.open(c.windowClass);
        break;
    case Command::Action::Initialise:
        initialiseData();
        break;
    case Command::Action::Handover:
        handover();
        break;
    case Command::Action::Exit:
        emit endApplication();
        break;
    case Command::Action::About:
        break; // "关于" has no action
    }
}

// Asks first. The backup runs before delete_all, so the delete is reached only when the backup
// returned without throwing. A DbError from either step ends with the error message and no success
// note.
void MainWindow::initialiseData()
{
    const QString question = QStringLiteral(
        "数据初始化将清除全部会员资料和消费、存取款、收费记录（操作员、会员类别、项目等设置保留），"
        "清除前先备份数据库。\n是否继续？");
    if (!Messages::ask(this, question))
        return;
    try {
        Procedures::backup_file_csh(ctx_.db, ctx_.db.config().backpath);
        Procedures::delete_all(ctx_.db);
    } catch (const DbError &e) {
        Messages::error(this, QStringLiteral("数据初始化没有进行，数据未改动：\n") + e.message());
        return;
    }
    Messages::info(this, QStringLiteral("初始化数据成功"));
}

// This window is disabled only when the login really became visible, so a failed show cannot leave
// it locked.
void MainWindow::handover()
{
    handoverLogin_->show();
    handoverLogin_->raise();
    handoverLogin_->activateWindow();
    if (handoverLogin_->isVisible())
        setEnabled(false);
}

// Answering Yes runs a backup. If the backup fails, the close is refused so the user can try again
// or answer No. After accepting, endApplication is emitted, because main turns off quitting on the
// last window closed.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // A disabled main window (a child window or the handover login is in use)
    // cannot be closed.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("是否在关闭系统前备份数据库？"),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() == QMessageBox::Yes) {
        try {
            Procedures::backup_file(ctx_.db, ctx_.db.config().backpath);
        } catch (const DbError &e) {
            Messages::error(this, e.message());
            event->ignore();
            return;
        }
        Messages::info(this, QStringLiteral("备份已完成"));
    }
    event->accept();
    emit endApplication();
}
