/*
 * Tests the operator login and password rules and the login window once for each database engine
 * row added by TestDb::addEngineRows, with every test reading the global "engine" column.
 * Operators::login and Operators::changePassword are called directly on a fresh database seeded
 * through addOperator. The window tests build a TestApp, drive the widgets by object name and
 * check the shared Session, the main window and the emitted signals. MessageBoxCatcher collects
 * message box texts so the tests can check them. Each fresh database already holds the operator
 * "admin" with password "8888".
 */
#include "app/login_window.h"
#include "app/operators.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// An operator with only the given rights (others false).
void addOperator(Database &db, const QString &num, const QString &name, const QString &pwd, const QStringList &rights = {})
{
    // Columns, placeholders and values grow in step, so rights {"B6","E3"} give "m_num, m_name,
    // m_pwd, B6, E3", five placeholders and the values num, name, pwd, true, true. Right names go
    // into the SQL text itself, while every value is bound.
    QString cols = QStringLiteral("m_num, m_name, m_pwd");
    QString marks = QStringLiteral("?, ?, ?");
    QVariantList values{num, name, pwd};
    for (const QString &r : rights) {
        cols += QStringLiteral(", ") + r;
        marks += QStringLiteral(", ?");
        values << true;
    }
    TestDb::exec(db, QStringLiteral("insert into m_sys (%1) values (%2)").arg(cols, marks), values);
}

// The next widget that Tab reaches.
QWidget *nextTabStop(QWidget *w)
{
    // Follows the focus chain, skipping widgets without Qt::TabFocus; if nothing else accepts Tab,
    // the walk comes back round and returns w itself.
    QWidget *n = w->nextInFocusChain();
    while (n != w && !(n->focusPolicy() & Qt::TabFocus))
        n = n->nextInFocusChain();
    return n;
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // Global data, so each test function below runs once per engine row.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void loginChecksNameAndPassword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // operator found, empty: refused
        QTest::newRow("default operator") << "admin" << "8888" << "admin";
        // Leading and trailing blanks and tabs are dropped from both the name and the password
        // before matching.
        QTest::newRow("blanks around ignored") << "  admin\t" << " 8888  " << "admin";
        QTest::newRow("wrong password") << "admin" << "8889" << "";
        QTest::newRow("unknown name") << "nobody" << "8888" << "";
        QTest::newRow("empty boxes") << "" << "" << "";
        // Matches the "ad min" operator that the test function adds.
        QTest::newRow("blanks inside kept") << "ad min" << "p w" << "ad min";
        QTest::newRow("blanks inside must match") << "admin" << "p w" << "";
        QTest::newRow("quote in name and password") << "o'neil" << "it's" << "o'neil";
        // Quotes, percent signs and SQL fragments are matched as literal text, so these rows find
        // no operator.
        QTest::newRow("injection is only text") << "admin" << "' or '1'='1" << "";
        QTest::newRow("wildcards are only text") << "%" << "%" << "";
    }

    void loginChecksNameAndPassword()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // A new database for each data row keeps the operators added here from carrying over to
        // the next row.
        auto db = TestDb::fresh(engine);
        addOperator(*db, QStringLiteral("0002"), QStringLiteral("ad min"), QStringLiteral("p w"));
        addOperator(*db, QStringLiteral("0003"), QStringLiteral("o'neil"), QStringLiteral("it's"));
        const auto found = Operators::login(*db, name, password);
        // An empty expected name means login must return no value.
        QCOMPARE(found.has_value(), !expected.isEmpty());
        if (found)
            QCOMPARE(found->name, expected);
    }

    void loginGrantsTheRightsThatAreSet()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        // B18 grants nothing; a null right grants nothing.
        addOperator(*db, QStringLiteral("0002"), QStringLiteral("few"), QStringLiteral("1"),
                    {QStringLiteral("B6"), QStringLiteral("B18"), QStringLiteral("E3"), QStringLiteral("E14")});
        // A1 was never set for "few", so making it null checks that a null right column is not
        // granted.
        TestDb::exec(*db, QStringLiteral("update m_sys set A1 = null where m_name = 'few'"));
        // The comparison is a QStringList, so both the contents and the order B6, E3, E14 must
        // match. B18 was stored as true but must not appear.
        QCOMPARE(Operators::login(*db, QStringLiteral("few"), QStringLiteral("1"))->rights,
                 QStringList({QStringLiteral("B6"), QStringLiteral("E3"), QStringLiteral("E14")}));

        const QStringList all = Operators::login(*db, QStringLiteral("admin"), QStringLiteral("8888"))->rights;
        // The default operator yields 53 right names, and B18 is never among them.
        QCOMPARE(all.size(), 53);
        QVERIFY(!all.contains(QStringLiteral("B18")));
        QVERIFY(all.contains(QStringLiteral("E3")));
        QVERIFY(all.contains(QStringLiteral("B17")) && all.contains(QStringLiteral("E2")) && all.contains(QStringLiteral("E4")));

        // Two operators with the same name and password: the first row counts.
        addOperator(*db, QStringLiteral("0009"), QStringLiteral("few"), QStringLiteral("1"), {QStringLiteral("A1")});
        // The second "few" row holds only A1, yet the rights still come from the first row.
        QCOMPARE(Operators::login(*db, QStringLiteral("few"), QStringLiteral("1"))->rights,
                 QStringList({QStringLiteral("B6"), QStringLiteral("E3"), QStringLiteral("E14")}));
    }

    void windowShowsTheFieldsInOrder()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        LoginWindow w(*app.db, app.session, LoginWindow::Role::StartUp);
        // The children are found by object name, so renaming any of these widgets breaks this and
        // the later tests.
        QCOMPARE(w.objectName(), QStringLiteral("TF_login"));
        QCOMPARE(w.windowTitle(), QStringLiteral("用户登录"));
        auto *code = w.findChild<QComboBox *>(QStringLiteral("code"));
        auto *user = w.findChild<QLineEdit *>(QStringLiteral("user"));
        auto *pwd = w.findChild<QLineEdit *>(QStringLiteral("pwd"));
        auto *ok = w.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        auto *cancel = w.findChild<QPushButton *>(QStringLiteral("BitBtn2"));
        QVERIFY(code && user && pwd && ok && cancel);
        QVERIFY(!code->isEditable());
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("(默认密码：8888)"));
        // Maps each field to the text of the label whose buddy it is, which shows which caption
        // belongs to which box.
        QHash<QWidget *, QString> captions;
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->buddy())
                captions.insert(l->buddy(), l->text());
        QCOMPARE(captions.value(code), QStringLiteral("操作员编码："));
        QCOMPARE(captions.value(user), QStringLiteral("操作员名称："));
        QCOMPARE(captions.value(pwd), QStringLiteral("密码："));
        // The Tab order is code, then password, then name, then OK, then Cancel, so the password
        // comes before the name.
        QCOMPARE(nextTabStop(code), static_cast<QWidget *>(pwd));
        QCOMPARE(nextTabStop(pwd), static_cast<QWidget *>(user));
        QCOMPARE(nextTabStop(user), static_cast<QWidget *>(ok));
        QCOMPARE(nextTabStop(ok), static_cast<QWidget *>(cancel));
    }

    void showingListsTheCodesAndChoosingOneFillsTheName()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        addOperator(*app.db, QStringLiteral("0002"), QStringLiteral("王五"), QStringLiteral("1"));
        LoginWindow w(*app.db, app.session, LoginWindow::Role::StartUp);
        w.show();
        auto *code = w.findChild<QComboBox *>(QStringLiteral("code"));
        auto *user = w.findChild<QLineEdit *>(QStringLiteral("user"));
        // Showing the window fills the list: "admin" plus the added "0002", with nothing selected
        // yet.
        QCOMPARE(code->count(), 2);
        QCOMPARE(code->itemText(1), QStringLiteral("0002"));
        QCOMPARE(code->currentIndex(), -1);
        code->setCurrentIndex(1);
        // Setting the index in code does not emit activated, so the test emits it by hand, as a
        // user's choice would.
        emit code->activated(1);
        QCOMPARE(user->text(), QStringLiteral("王五"));

        // The row is deleted after the list was loaded: choosing it empties the name.
        TestDb::exec(*app.db, QStringLiteral("delete from m_sys where m_num = '0002'"));
        // The list is not reloaded after the delete, so item 1 is still offered and choosing it
        // must leave the name box empty.
        code->setCurrentIndex(0);
        emit code->activated(0);
        QCOMPARE(user->text(), QStringLiteral("admin"));
        code->setCurrentIndex(1);
        emit code->activated(1);
        QVERIFY(user->text().isEmpty());
    }

    void enterInThePasswordBoxLogsIn()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        // Clearing the name first means the empty-session checks below prove that a failed login
        // stores nothing.
        app.session.setOperatorName(QString());
        addOperator(*app.db, QStringLiteral("0002"), QStringLiteral("clerk"), QStringLiteral("77"), {QStringLiteral("B6")});
        LoginWindow w(*app.db, app.session, LoginWindow::Role::StartUp);
        w.setMainWindow(&app.mainWindow);
        // The main window starts disabled, so the later checks show that a successful login shows
        // it and enables it.
        app.mainWindow.setEnabled(false);
        QSignalSpy loggedIn(&w, &LoginWindow::loggedIn);
        w.show();
        auto *user = w.findChild<QLineEdit *>(QStringLiteral("user"));
        auto *pwd = w.findChild<QLineEdit *>(QStringLiteral("pwd"));
        // The blanks around the name must not stop the login, and the box keeps the text as typed.
        QTest::keyClicks(user, QStringLiteral(" clerk "));
        QTest::keyClicks(pwd, QStringLiteral("78"));
        {
            // The catcher lives only in this block, so it is gone before the successful login.
            // QTRY_COMPARE waits until the box text has been caught.
            MessageBoxCatcher catcher;
            QTest::keyClick(pwd, Qt::Key_Return);
            QTRY_COMPARE(catcher.texts, QStringList({QStringLiteral("密码错误或账号不存在，请重新输入！")}));
        }
        QVERIFY(w.isVisible());
        QCOMPARE(user->text(), QStringLiteral(" clerk "));
        QVERIFY(app.session.operatorName().isEmpty());
        QVERIFY(app.session.rights().isEmpty());
        QCOMPARE(loggedIn.count(), 0);

        pwd->clear();
        // The trailing blank is trimmed, so "77 " matches the stored "77".
        QTest::keyClicks(pwd, QStringLiteral("77 "));
        QTest::keyClick(pwd, Qt::Key_Return);
        QCOMPARE(loggedIn.count(), 1);
        QCOMPARE(app.session.operatorName(), QStringLiteral("clerk"));
        QCOMPARE(app.session.rights(), QSet<QString>({QStringLiteral("B6")}));
        QVERIFY(!w.isVisible());
        QVERIFY(app.mainWindow.isVisible());
        QVERIFY(app.mainWindow.isEnabled());
    }

    void closeBoxAndCancel()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        LoginWindow startUp(*app.db, app.session, LoginWindow::Role::StartUp);
        LoginWindow handover(*app.db, app.session, LoginWindow::Role::Handover);
        // Both roles share one main window and session, so their effects on them can be compared.
        for (LoginWindow *w : {&startUp, &handover})
            w->setMainWindow(&app.mainWindow);
        QSignalSpy startUpEnds(&startUp, &LoginWindow::endApplication);
        QSignalSpy handoverEnds(&handover, &LoginWindow::endApplication);

        // Closing a Handover window only re-enables the main window: the application does not end
        // and "admin" stays logged in.
        app.mainWindow.setEnabled(false);
        handover.show();
        handover.close();
        QVERIFY(!handover.isVisible());
        QVERIFY(app.mainWindow.isEnabled());
        QCOMPARE(handoverEnds.count(), 0);
        QCOMPARE(app.session.operatorName(), QStringLiteral("admin"));

        // Closing the StartUp window asks for the whole application to end.
        startUp.show();
        startUp.close();
        QCOMPARE(startUpEnds.count(), 1);

        handover.show();
        // Cancel in the Handover window ends the application, unlike its close box.
        handover.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
        QCOMPARE(handoverEnds.count(), 1);
    }

    void aConnectionThatFailsEndsTheApplication()
    {
        // Settings the test expects to fail to connect. This test reads no engine column but still
        // runs once per engine row.
        ConnectionSettings bad;
        bad.driver = QStringLiteral("PSQL");
        bad.serverName = QStringLiteral("127.0.0.1:1");
        bad.database = QStringLiteral("nothing");
        Database db(bad);
        Session session;
        LoginWindow w(db, session, LoginWindow::Role::StartUp);
        QSignalSpy ends(&w, &LoginWindow::endApplication);
        MessageBoxCatcher catcher;
        w.show();
        // Showing the window reports the failed connection in one message box, emits
        // endApplication once and leaves the code list empty.
        QCOMPARE(catcher.texts, QStringList({QStringLiteral("数据库未能正确连接或程序出故障,请与管理员联系")}));
        QCOMPARE(ends.count(), 1);
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("code"))->count(), 0);
    }

    void passwordChangeTouchesOnlyThatOperator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored"); // password of "ann" afterwards
        using R = Operators::PasswordChange;
        // Blanks are trimmed from the name, old password and stored new password.
        QTest::newRow("changed, blanks trimmed") << " ann " << " 1234 " << " 99 " << " 99 " << int(R::Changed) << "99";
        // A wrong old password gives the same NoSuchOperator result as an unknown name.
        QTest::newRow("wrong old password") << "ann" << "1235" << "99" << "99" << int(R::NoSuchOperator) << "1234";
        QTest::newRow("unknown name") << "anne" << "1234" << "99" << "99" << int(R::NoSuchOperator) << "1234";
        // New password and confirmation are compared before trimming: " 99 " equals " 99 " in the
        // first row, but "99" differs from "99 " here, so the result is Mismatch.
        QTest::newRow("confirmation differs by a blank") << "ann" << "1234" << "99" << "99 " << int(R::Mismatch) << "1234";
        QTest::newRow("quote is only text") << "ann" << "1234" << "a'b" << "a'b" << int(R::Changed) << "a'b";
    }

    void passwordChangeTouchesOnlyThatOperator()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(int, result);
        QFETCH(QString, stored);
        auto db = TestDb::fresh(engine);
        addOperator(*db, QStringLiteral("0002"), QStringLiteral("ann"), QStringLiteral("1234"));
        addOperator(*db, QStringLiteral("0003"), QStringLiteral("bob"), QStringLiteral("1234"));
        // Compared as int because the data column holds the enum value as int.
        QCOMPARE(int(Operators::changePassword(*db, name, oldPassword, newPassword, confirmation)), result);
        // Reads the stored password by operator name to see which rows the change touched.
        const auto pwdOf = [&db](const char *who) {
            return Sql::scalar(*db, QStringLiteral("select m_pwd from m_sys where m_name = ?"), {QString::fromLatin1(who)}).toString();
        };
        QCOMPARE(pwdOf("ann"), stored);
        // Bob shares Ann's old password, so an unchanged "1234" shows that only the matching name
        // is updated.
        QCOMPARE(pwdOf("bob"), QStringLiteral("1234"));
        QCOMPARE(pwdOf("admin"), QStringLiteral("8888"));
    }
};

// Creates the application object and runs every private slot, repeating each for every engine row.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
