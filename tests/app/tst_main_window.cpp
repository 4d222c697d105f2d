/*
 * Tests the main window once per database engine row. Each test calls start(), which builds a
 * fresh TestApp and a MainWindow on its context, deletes any backup folder or blocking file, and
 * resets the session to no rights. The tests check the fixed menu, tool bar and status bar layout,
 * and which items a login's rights enable. They also check that each window class opens at most
 * once while the main window waits, and how child windows are sized. The rest cover operator
 * handover, exit, the close box's backup question and data initialisation, with message boxes
 * caught and answered by MessageBoxCatcher.
 */
#include "app/child_window.h"
#include "app/command_table.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/operators.h"
#include "app/qt_translations.h"
#include "app/rights.h"
#include "db/sql.h"
#include "db/procedures.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

namespace {

// Inserts operator number "0100" with the given name and password, plus a true value for each
// listed right column. Column names and placeholders grow together, so the values line up by
// position. Rights {"B6"} give "insert into m_sys (m_num, m_name, m_pwd, B6) values (?, ?, ?, ?)"
// bound to "0100", name, pwd, true. Each right is spliced into the SQL as a column name, so it
// must be a real m_sys column.
void addOperator(Database &db, const QString &name, const QString &pwd, const QStringList &rights)
{
    QString cols = QStringLiteral("m_num, m_name, m_pwd");
    QString marks = QStringLiteral("?, ?, ?");
    QVariantList values{QStringLiteral("0100"), name, pwd};
    for (const QString &r : rights) {
        cols += QStringLiteral(", ") + r;
        marks += QStringLiteral(", ?");
        values << true;
    }
    TestDb::exec(db, QStringLiteral("insert into m_sys (%1) values (%2)").arg(cols, marks), values);
}

// Types name and password into a login window and presses "确定".
void logIn(LoginWindow *w, const QString &name, const QString &pwd)
{
    // The login window must have children named "user", "pwd" and "BitBtn1"; the results of
    // findChild are used without a check.
    w->findChild<QLineEdit *>(QStringLiteral("user"))->setText(name);
    w->findChild<QLineEdit *>(QStringLiteral("pwd"))->setText(pwd);
    w->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
}

// Collects the object names of enabled, non-separator actions in the order given, so tests can
// compare them against menu order.
QStringList enabled(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        if (!a->isSeparator() && a->isEnabled())
            out << a->objectName();
    return out;
}

// File names in the configured backup folder, sorted by name; a folder that does not exist gives
// an empty list.
QStringList backups(const Database &db)
{
    return QDir(db.config().backpath).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Holds the database, session and context that the main window is built on.
    std::unique_ptr<TestApp> app;
    // Built on app->ctx, so it is always reset before app, both in start() and in cleanup().
    std::unique_ptr<MainWindow> main;

    void start()
    {
        // The engine comes from the global data row added by initTestCase_data, so every test runs
        // once per engine.
        QFETCH_GLOBAL(QString, engine);
        main.reset();
        app.reset();
        app = std::make_unique<TestApp>(engine);
        // The "backup fails" rows leave a file at the backup path; it has to go before
        // removeRecursively can clear a real folder, so backups() starts empty.
        QFile::remove(app->db->config().backpath); // a blocker left by an earlier test
        QDir(app->db->config().backpath).removeRecursively();
        // A default session holds no rights, which gives the pre-login state that
        // menusToolbarAndStatusBar checks.
        app->session = Session();
        main = std::make_unique<MainWindow>(*app->ctx);
    }

    // Flattens the items of all menus in menu bar order, separators included. Every menu bar
    // action is expected to carry a menu.
    QList<QAction *> menuItems() const
    {
        QList<QAction *> out;
        for (QAction *m : main->menuBar()->actions())
            out << m->menu()->actions();
        return out;
    }

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    // Same order as start(): the window goes before the context it refers to.
    void cleanup()
    {
        main.reset();
        app.reset();
    }

    void menusToolbarAndStatusBar()
    {
        start();
        QCOMPARE(main->objectName(), QStringLiteral("TF_main"));
        QCOMPARE(main->windowTitle(), QStringLiteral("会员管理系统I"));
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        // Maximised but still hidden; the window is shown only by a successful login, as
        // rightsEnableItemsAndButtons checks.
        QVERIFY(!main->isVisible());
        QCOMPARE(main->menuBar()->objectName(), QStringLiteral("MainMenu"));
        // Each menu as "caption: items", "|" for a separator.
        QStringList menus;
        int items = 0;
        for (QAction *m : main->menuBar()->actions()) {
            QStringList names;
            for (QAction *a : m->menu()->actions()) {
                names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
                // Separators are left out of the count, so 54 is the number of item names listed
                // below: 9 + 17 + 7 + 7 + 13 + 1.
                items += a->isSeparator() ? 0 : 1;
            }
            menus << m->text() + QLatin1Char(':') + names.join(QLatin1Char(' '));
        }
        QCOMPARE(menus, QStringList({
                            "A.系统设置  :A1 A2 A3 A4 | A5 A6 | A7 | A8 | N16",
                            "B.会员管理  :B1 B2 | B3 B4 B5 | B6 B7 B8 | B9 B10 B11 B12 B13 B14 | B15 B16 | B17",
                            "C.项目设置  :C1 C2 C3 C4 C5 | C6 C7",
                            "D.日常操作  :D1 D2 | D3 D4 D5 | D6 D7",
                            "E.报表查询  :E1 E2 E4 E5 E6 E7 E8 E9 E10 | E11 E12 | E13 E14",
                            "F.帮助:N7",
                        }));
        QCOMPARE(items, 54);
        QCOMPARE(main->menuItem(QStringLiteral("B7"))->text(), QStringLiteral("会员消费额消费"));
        QCOMPARE(main->menuItem(QStringLiteral("N16"))->text(), QStringLiteral("退出系统"));

        auto *bar = main->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        QVERIFY(bar);
        QStringList tools;
        for (QAction *a : bar->actions())
            tools << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(tools.join(QLatin1Char(' ')),
                 QStringLiteral("T1=会员消费 T2=消费额消费 T3=积分消费 T4=前台日结 T5=会员信息 T6=会员存款 T7=免费项目 "
                                "T8=会员卡挂失 T9=到期会员 T10=收款明细 T11=生日列表 T12=日营业情况"));
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

        // Before any login only the exit and about items can be chosen.
        QCOMPARE(enabled(menuItems()), QStringList({"N16", "N7"}));
        QVERIFY(enabled(bar->actions()).isEmpty());

        QCOMPARE(main->statusBar()->objectName(), QStringLiteral("SBR"));
        // Only labels that are direct children of the status bar count as panels, so the three
        // panels must sit right under it.
        const QList<QLabel *> panels = main->statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.size(), 3);
        QVERIFY(panels.at(0)->text().isEmpty() && panels.at(1)->text().isEmpty());
        QCOMPARE(panels.at(2)->text(), QStringLiteral("系统日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    // Each row gives the rights granted to the clerk, the menu items expected enabled in menu
    // order, and the tool bar buttons expected enabled. N16 and N7 stay enabled in every row.
    void rightsEnableItemsAndButtons_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("B6 alone") << QStringList{"B6"} << QStringList{"N16", "B6", "N7"} << QStringList{"T1"};
        QTest::newRow("D3 alone") << QStringList{"D3"} << QStringList{"N16", "D3", "N7"} << QStringList{};
        // B18 and E3 enable nothing, so only A2 and A3 appear beyond the two always-enabled items.
        QTest::newRow("rights windows") << QStringList{"A2", "A3", "B18", "E3"} << QStringList{"A2", "A3", "N16", "N7"}
                                        << QStringList{};
        QTest::newRow("handover and initialisation")
            << QStringList{"A7", "D2"} << QStringList{"A7", "N16", "D2", "N7"} << QStringList{};
    }

    void rightsEnableItemsAndButtons()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, items);
        QFETCH(QStringList, buttons);
        start();
        // A stand-in for the consumption window, opened by B6, D3 and T1.
        main->windows().add(QStringLiteral("TF_memxf"), [](AppContext &c) -> ChildWindow * {
            return new ChildWindow(c, QStringLiteral("TF_memxf"), QStringLiteral("会员消费"));
        });
        addOperator(*app->db, QStringLiteral("clerk"), QStringLiteral("1"), rights);
        // The login window writes into the same session the main window reads. attachLogin ties
        // the two together, so a successful login shows the main window with the session's rights
        // applied.
        auto *login = new LoginWindow(*app->db, app->session, LoginWindow::Role::StartUp);
        main->attachLogin(login);
        login->show();
        logIn(login, QStringLiteral("clerk"), QStringLiteral("1"));
        QVERIFY(main->isVisible());
        QCOMPARE(enabled(menuItems()), items);
        QCOMPARE(enabled(main->findChild<QToolBar *>(QStringLiteral("ToolBar1"))->actions()), buttons);
        delete login;
    }

    void aWindowThatDoesNotExistKeepsItsCommandDisabled()
    {
        start();
        // Grants every grantable right, so the only thing left to keep an Open command disabled is
        // an unregistered window class.
        for (const QString &r : Rights::grantable())
            app->session.grant(r);
        main->applyRights();
        int missing = 0;
        for (const Command &c : CommandTable::commands()) {
            if (c.action != Command::Action::Open)
                continue;
            const bool exists = main->windows().has(c.windowClass);
            // For each Open command, the menu item, and its tool button when it has one, must be
            // enabled exactly when its window class is registered.
            QCOMPARE(main->menuItem(c.name)->isEnabled(), exists);
            if (!c.toolName.isEmpty())
                QCOMPARE(main->toolButton(c.toolName)->isEnabled(), exists);
            if (!exists) {
                ++missing;
                main->menuItem(c.name)->trigger(); // disabled: nothing happens
                QVERIFY(!main->windows().instance(c.windowClass));
            }
        }
        QVERIFY(main->menuItem(QStringLiteral("A2"))->isEnabled());
        // A skip reports that the disabled branch was never exercised with the current window
        // registrations.
        if (missing == 0)
            QSKIP("every window of the command table exists");
    }

    void oneChildWindowPerClassAndTheMainWindowWaits()
    {
        start();
        app->session.grant(QStringLiteral("A2"));
        main->applyRights();
        main->show();
        main->menuItem(QStringLiteral("A2"))->trigger();
        ChildWindow *first = main->windows().instance(QStringLiteral("TF_sys"));
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("操作员权限设置"));
        // While a child window is open, the main window is disabled.
        QVERIFY(!main->isEnabled());
        // Running the command again must reuse the instance held by windows(). The top-level
        // widget count below confirms that no second TF_sys exists.
        main->run(*CommandTable::find(QStringLiteral("A2"))); // brought to the front, not a second one
        QCOMPARE(main->windows().instance(QStringLiteral("TF_sys")), first);
        const auto all = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(all.begin(), all.end(), [](QWidget *w) { return w->objectName() == QLatin1String("TF_sys"); }), 1);
        {
            // The disabled main window cannot be closed while the child is in use.
            QSignalSpy ends(main.get(), &MainWindow::endApplication);
            MessageBoxCatcher catcher;
            main->close();
            // The wait lets any queued close handling or message box happen before the checks.
            QTest::qWait(30);
            QVERIFY(catcher.texts.isEmpty());
            QCOMPARE(ends.count(), 0);
            QVERIFY(main->isVisible() && first->isVisible());
        }
        first->close(); // the close box
        // The registry entry may be cleared only after the close is processed, so the check polls.
        QTRY_VERIFY(!main->windows().instance(QStringLiteral("TF_sys")));
        QVERIFY(main->isEnabled());
        main->menuItem(QStringLiteral("A2"))->trigger();
        QVERIFY(main->windows().instance(QStringLiteral("TF_sys")) != nullptr);
        QVERIFY(!main->isEnabled());
        main->windows().instance(QStringLiteral("TF_sys"))->close();
        QTRY_VERIFY(main->isEnabled());
    }

    void childWindowsOpenCentredAtAFixedSize()
    {
        start();
        // Un-maximises the main window and gives it a known geometry, so the child's centring can
        // be measured against it.
        main->setWindowState(Qt::WindowNoState);
        main->setGeometry(60, 50, 640, 480);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));

        // A window sized by its layout.
        auto *w = new ChildWindow(*app->ctx, QStringLiteral("TF_test"), QStringLiteral("测试"));
        auto *form = new QFormLayout(w);
        form->addRow(QStringLiteral("卡号："), new QLineEdit(w));
        form->addRow(QStringLiteral("姓名："), new QLineEdit(w));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The child's frame centre must lie within 2 pixels (Manhattan distance) of the main
        // window's frame centre; the slack allows for rounding of odd sizes.
        const QPoint offset = w->frameGeometry().center() - main->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        const QSize size = w->size();
        QVERIFY(size.width() >= w->sizeHint().width() && size.height() >= w->sizeHint().height());
        // Minimum and maximum both equal the opening size, so the resize below has no effect.
        QCOMPARE(w->minimumSize(), size);
        QCOMPARE(w->maximumSize(), size);
        w->resize(size + QSize(100, 80));
        QCOMPARE(w->size(), size);
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY((flags & Qt::WindowMinimizeButtonHint) && (flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        w->close();

        // A window that chose its size keeps it, fixed.
        app->session.grant(QStringLiteral("A2"));
        main->applyRights();
        main->menuItem(QStringLiteral("A2"))->trigger();
        ChildWindow *rights = main->windows().instance(QStringLiteral("TF_sys"));
        QVERIFY(rights && rights->isVisible());
        // TF_sys sets its own size of at least 900×420, and that size is then fixed the same way
        // as a layout-sized window.
        QVERIFY(rights->width() >= 900 && rights->height() >= 420);
        QCOMPARE(rights->minimumSize(), rights->size());
        QCOMPARE(rights->maximumSize(), rights->size());
        rights->close();
    }

    // Qt's standard dialogs speak Chinese once the translations are installed
    // (the program and TestApp both install them).
    void standardDialogsSpeakChinese()
    {
        start();
        QVERIFY(QtTranslations::install());
        // A button's text without its keyboard mnemonic ("是(&Y)" reads 是).
        const auto shown = [](QAbstractButton *b) {
            // Removes a "(&X)" mnemonic suffix, then any remaining '&', then whitespace. A missing
            // button gives an empty string, so the comparison fails instead of crashing.
            return b ? b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&')).trimmed()
                     : QString();
        };
        QMessageBox question(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("是否备份数据？"),
                             QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown(question.button(QMessageBox::Yes)), QStringLiteral("是"));
        QCOMPARE(shown(question.button(QMessageBox::No)), QStringLiteral("否"));
        QMessageBox info(QMessageBox::Information, QStringLiteral("会员管理系统"), QStringLiteral("保存完成"),
                         QMessageBox::Ok);
        QCOMPARE(shown(info.button(QMessageBox::Ok)), QStringLiteral("确定"));
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(shown(box.button(QDialogButtonBox::Cancel)), QStringLiteral("取消"));
    }

    void handoverKeepsEarlierRightsAndChangesTheOperator()
    {
        start();
        addOperator(*app->db, QStringLiteral("clerk"), QStringLiteral("1"), {QStringLiteral("B1")});
        auto *startUp = new LoginWindow(*app->db, app->session, LoginWindow::Role::StartUp);
        main->attachLogin(startUp);
        startUp->show();
        // The admin / 8888 operator exists in a fresh database without being added here, and it
        // holds A2 and A7.
        logIn(startUp, QStringLiteral("admin"), QStringLiteral("8888"));
        QCOMPARE(app->session.operatorName(), QStringLiteral("admin"));
        QVERIFY(main->menuItem(QStringLiteral("A2"))->isEnabled());

        // A refused attempt, then the close box: nothing changed.
        main->menuItem(QStringLiteral("D2"))->trigger();
        LoginWindow *handover = main->handoverLogin();
        QVERIFY(handover->isVisible());
        QVERIFY(!main->isEnabled());
        {
            MessageBoxCatcher catcher;
            logIn(handover, QStringLiteral("clerk"), QStringLiteral("2"));
            // A wrong password raises exactly one message box and leaves the session alone.
            QCOMPARE(catcher.texts.size(), 1);
        }
        handover->close();
        QVERIFY(!handover->isVisible());
        QVERIFY(main->isEnabled());
        QCOMPARE(app->session.operatorName(), QStringLiteral("admin"));

        // handover() shows the same LoginWindow that handoverLogin() returned, so the pointer is
        // still valid here.
        main->handover();
        logIn(handover, QStringLiteral("clerk"), QStringLiteral("1"));
        QVERIFY(!handover->isVisible());
        QVERIFY(main->isVisible() && main->isEnabled());
        QCOMPARE(app->session.operatorName(), QStringLiteral("clerk"));
        // The clerk holds only B1, yet A2 and A7 stay enabled: a handover adds the new operator's
        // rights to those already in the session.
        QVERIFY(main->menuItem(QStringLiteral("A2"))->isEnabled()); // rights only add
        QVERIFY(main->menuItem(QStringLiteral("A7"))->isEnabled());
        delete startUp;
    }

    void exitEndsAtOnceAndAboutDoesNothing()
    {
        start();
        QSignalSpy ends(main.get(), &MainWindow::endApplication);
        MessageBoxCatcher catcher;
        main->menuItem(QStringLiteral("N7"))->trigger();
        // The wait gives the about item time to raise a box if it were going to; none must appear.
        QTest::qWait(30);
        QVERIFY(catcher.texts.isEmpty());
        QCOMPARE(ends.count(), 0);
        main->menuItem(QStringLiteral("N16"))->trigger();
        // Exit emits endApplication at once, with no backup question and no backup file.
        QCOMPARE(ends.count(), 1);
        QTest::qWait(30);
        QVERIFY(catcher.texts.isEmpty());
        QVERIFY(backups(*app->db).isEmpty());
    }

    void closeBoxAsksForABackup_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("backupFails");
        // Rows: answer Yes, answer No, or answer Yes when the backup cannot be written.
        QTest::newRow("yes") << true << false;
        QTest::newRow("no") << false << false;
        QTest::newRow("backup fails") << true << true;
    }

    void closeBoxAsksForABackup()
    {
        QFETCH(bool, yes);
        QFETCH(bool, backupFails);
        start();
        if (backupFails) {
            // A file stands where the backup folder should be.
            QFile blocker(app->db->config().backpath);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        main->show();
        QSignalSpy ends(main.get(), &MainWindow::endApplication);
        // Every message box that opens is answered with this button, and its title and text are
        // recorded.
        MessageBoxCatcher catcher(yes ? QMessageBox::Yes : QMessageBox::No);
        main->close();
        // value(0) gives an empty string when no box appeared, so a missing question fails the
        // comparison rather than indexing out of range.
        QCOMPARE(catcher.titles.value(0), QStringLiteral("提示"));
        QCOMPARE(catcher.texts.value(0), QStringLiteral("是否在关闭系统前备份数据库？"));
        if (backupFails) {
            // A failed backup shows an error and keeps the application running.
            QCOMPARE(catcher.texts.size(), 2); // the question and the error
            QCOMPARE(ends.count(), 0);
            QVERIFY(main->isVisible());
            return;
        }
        QCOMPARE(ends.count(), 1);
        if (yes) {
            QCOMPARE(catcher.texts.value(1), QStringLiteral("备份已完成"));
            const QStringList files = backups(*app->db);
            QCOMPARE(files.size(), 1);
            // Close-box backups carry no "_csh" in their name, unlike the initialisation backup
            // checked below.
            QVERIFY(!files.first().contains(QStringLiteral("_csh")));
        } else {
            QCOMPARE(catcher.texts.size(), 1);
            QVERIFY(backups(*app->db).isEmpty());
        }
    }

    void dataInitialisation_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("backupFails");
        QTest::newRow("confirmed") << true << false;
        QTest::newRow("declined") << false << false;
        QTest::newRow("backup fails") << true << true;
    }

    void dataInitialisation()
    {
        QFETCH(bool, yes);
        QFETCH(bool, backupFails);
        start();
        // Seeds one member and one department. Initialisation must clear the member but keep the
        // department.
        TestDb::exec(*app->db, QStringLiteral("insert into m_memmsg (m_id, m_name) values ('1001', 'member')"));
        TestDb::exec(*app->db, QStringLiteral("insert into m_depart (m_depart) values ('front desk')"));
        if (backupFails) {
            QFile blocker(app->db->config().backpath);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        app->session.grant(QStringLiteral("A7"));
        main->applyRights();

        MessageBoxCatcher catcher(yes ? QMessageBox::Yes : QMessageBox::No);
        main->menuItem(QStringLiteral("A7"))->trigger();
        QCOMPARE(catcher.titles.value(0), QStringLiteral("提示")); // asked first
        // Data is cleared only when the question is confirmed and the backup before it succeeds.
        const bool done = yes && !backupFails;
        const auto count = [this](const char *table) {
            return Sql::scalar(*app->db, QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
        };
        QCOMPARE(count("m_memmsg"), done ? 0 : 1);
        // m_sys keeps its single admin row in every case.
        QCOMPARE(count("m_sys"), 1);
        QCOMPARE(count("m_depart"), 1);
        // The question comes first; confirming adds one more box, either success or the backup
        // error.
        QCOMPARE(catcher.texts.size(), yes ? 2 : 1);
        if (done) {
            QCOMPARE(catcher.texts.value(1), QStringLiteral("初始化数据成功"));
            const QStringList files = backups(*app->db);
            QCOMPARE(files.size(), 1);
            QVERIFY(files.first().contains(QStringLiteral("_csh")));
        } else if (yes) {
            QVERIFY(catcher.texts.value(1) != QStringLiteral("初始化数据成功"));
        }
    }

};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
