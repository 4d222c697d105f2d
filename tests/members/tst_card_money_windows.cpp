/*
 * Drives the deposit and withdrawal windows through their widgets for each engine, finding line
 * edits, actions, toolbars and tables by object name. Each test builds a TestApp, fills the tables
 * through the member domain fixtures, triggers actions as a user would, and reads message boxes
 * through MessageBoxCatcher. The database state after each step is then compared with the text in
 * the window. The tests check that lookups gate the operations and that balances changed behind
 * the window are used and shown. They also check that the record pages list what was written.
 */
#include "app/window_registry.h"
#include "db/sql.h"
#include "member_domain_fixtures.h"
#include "members/deposit_window.h"
#include "members/member_panel.h"
#include "members/withdrawal_window.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QLineEdit>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

using namespace MemberDomainFixtures;
using Field = MemberPanel::Field;

namespace {

QLineEdit *edit(QWidget *w, const char *name)
{
    // A missing widget stops the whole run with a message instead of failing later on a null
    // pointer.
    auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
    if (!e)
        qFatal("no line edit %s", name);
    return e;
}

void typeInto(QWidget *w, const char *name, const QString &text)
{
    // Selecting everything and pressing Delete empties the box, so earlier text never mixes with
    // the new text.
    QLineEdit *e = edit(w, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

void lookup(QWidget *w, const QString &card, const QString &password)
{
    typeInto(w, "edt_code", card);
    typeInto(w, "edt_pwd", password);
    // Return in the password box starts the lookup, as the tests rely on.
    QTest::keyClick(edit(w, "edt_pwd"), Qt::Key_Return);
}

void trigger(QWidget *w, const char *name)
{
    auto *a = w->findChild<QAction *>(QLatin1String(name));
    if (!a)
        qFatal("no action %s", name);
    a->trigger();
}

QStringList toolbar(QWidget *w)
{
    QStringList out;
    // Only the first toolbar found is read, and its action texts come back in toolbar order.
    for (QAction *a : w->findChild<QToolBar *>()->actions())
        out << a->text();
    return out;
}

QString money(Database &db, qint64 id, const char *column)
{
    return Money::fromVariant(
               Sql::scalar(db, QStringLiteral("select %1 from m_memmsg where id = ?").arg(QLatin1String(column)), {id}))
        .toString();
}

} // namespace

class Tst_CardMoneyWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void catalogueOpensBothWindows()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        WindowRegistry registry(*app.ctx);
        registry.addAllWindows();
        // Each window is opened by its class name through the registry and must carry that name as
        // its object name and the expected title.
        for (const auto &[cls, title] : {std::pair{"TF_memck", "会员存款"}, std::pair{"TF_memqk", "会员取款"}}) {
            ChildWindow *w = registry.open(QLatin1String(cls));
            QVERIFY(w);
            QCOMPARE(w->objectName(), QLatin1String(cls));
            QCOMPARE(w->windowTitle(), QString::fromUtf8(title));
            w->close();
        }
    }

    void depositWindow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        Database &db = *app.db;
        addClass(db, "01", "金卡", 0, 0, 12, 0);
        const QString band = QStringLiteral("insert into m_xjdjdh (m_memclass, m_xjqsje, m_xjzzje, m_dj, m_yxq) values (?, ?, ?, ?, ?)");
        TestDb::exec(db, band, {"01", 0, 100, 2, 6});
        TestDb::exec(db, band, {"01", 100, 500, 1, 6});
        // The band for class 02 must not appear, because the member's class is 01.
        TestDb::exec(db, band, {"02", 0, 500, 5, 6});
        const qint64 id = addMember(db, "1001", "1234", "金卡", "李四");
        TestDb::exec(db, QStringLiteral("update m_memmsg set m_ckye = 100, m_djye = 5 where id = ?"), {id});

        auto *w = new DepositWindow(*app.ctx);
        w->show();
        QCOMPARE(toolbar(w), QStringList({"存款操作", "兑换代金", "关闭"}));
        auto *tabs = w->findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(0), QString("存款记录登记"));
        QCOMPARE(tabs->tabText(1), QString("登记记录查询"));
        MessageBoxCatcher catcher;

        // Nothing found yet: a deposit is refused, nothing written.
        typeInto(w, "edt_ck", "50");
        trigger(w, "TB_ck");
        // A deposit before any lookup asks for a member lookup rather than writing.
        QVERIFY(catcher.texts.last().contains(QStringLiteral("查询会员")));
        lookup(w, "1001", "bad");
        // A wrong password leaves the panel without a member, so the next deposit still writes
        // nothing.
        QVERIFY(!w->panel()->hasMember());
        trigger(w, "TB_ck");
        QCOMPARE(count(db, "m_memck"), 0);

        lookup(w, "1001", "1234");
        QCOMPARE(w->panel()->text(Field::Name), QString("李四"));
        QCOMPARE(edit(w, "edt_ckye")->text(), QString("100"));
        QCOMPARE(edit(w, "edt_class")->text(), QString("金卡"));
        auto *bands = w->findChild<QTableWidget *>(QStringLiteral("dbgrid_xjdjdh"));
        QCOMPARE(bands->rowCount(), 2); // the bands of his class only
        // Columns 0, 1, 2 and 4 of the band table hold start, end, rate and class, here for the
        // second band of class 01.
        QCOMPARE(bands->item(1, 0)->text(), QString("100"));
        QCOMPARE(bands->item(1, 1)->text(), QString("500"));
        QCOMPARE(bands->item(1, 2)->text(), QString("1"));
        QCOMPARE(bands->item(1, 4)->text(), QString("01"));

        // The amount box takes digits only.
        typeInto(w, "edt_ck", "");
        // Typed key by key, the letter and the dot are rejected, leaving "505".
        QTest::keyClicks(edit(w, "edt_ck"), "5a0.5"); // key by key
        QCOMPARE(edit(w, "edt_ck")->text(), QString("505"));
        typeInto(w, "edt_ck", "50");
        // The balance changed since the lookup: the ledger and the display say so.
        TestDb::exec(db, QStringLiteral("update m_memmsg set m_ckye = 90 where id = ?"), {id});
        trigger(w, "TB_ck");
        QCOMPARE(catcher.texts.last(), QString("存款成功"));
        // The deposit adds to the 90 now held: 90 + 50 = 140 in the box and in the table, and the
        // ledger records 90 as the balance before.
        QCOMPARE(edit(w, "edt_ckye")->text(), QString("140"));
        QCOMPARE(money(db, id, "m_ckye"), QString("140"));
        QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("select m_knye from m_memck"))).toString(), QString("90"));

        // Cash to vouchers follows the bands as typed.
        typeInto(w, "edt_xj", "100");
        // 100 falls in the first band, rate 2, so the box shows 2 and 50 vouchers.
        QCOMPARE(edit(w, "edt_dhbl")->text(), QString("2"));
        QCOMPARE(edit(w, "edt_dj")->text(), QString("50"));
        typeInto(w, "edt_xj", "100.01");
        QCOMPARE(edit(w, "edt_dj")->text(), QString("100.01"));
        typeInto(w, "edt_xj", "0");
        // 0 is in no band, so the voucher box is cleared rather than keeping 100.01.
        QVERIFY(edit(w, "edt_dj")->text().isEmpty()); // no band: no vouchers left from before
        const int shown = catcher.texts.size();
        trigger(w, "TB_dh");
        QCOMPARE(catcher.texts.size(), shown + 1);
        // Exactly one message appears and it is not the completion text, so the exchange was
        // refused and m_djcz stays empty.
        QVERIFY(catcher.texts.last() != QStringLiteral("兑换完成"));
        QCOMPARE(count(db, "m_djcz"), 0);
        typeInto(w, "edt_xj", "100");
        trigger(w, "TB_dh");
        QCOMPARE(catcher.texts.last(), QString("兑换完成"));
        // 5 + 50 = 55 vouchers, in the window and in m_djcz's member row.
        QCOMPARE(edit(w, "edt_djye")->text(), QString("55"));
        QCOMPARE(money(db, id, "m_djye"), QString("55"));
        const QString shots = QDir::tempPath() + QStringLiteral("/membercard-shots");
        QDir().mkpath(shots);
        // The screenshot is saved under the temp directory per engine and is not compared.
        w->grab().save(shots + QStringLiteral("/deposit-%1.png").arg(engine));

        // The record page lists the deposit.
        tabs->setCurrentIndex(1);
        auto *records = w->findChild<QTableWidget *>(QStringLiteral("dbgrid_memck"));
        QCOMPARE(records->rowCount(), 1);
        QCOMPARE(records->item(0, 0)->text(), QString("1001"));
        // Column 4 is the balance before, 90, column 6 the amount, 50, and column 7 today's date.
        QCOMPARE(records->item(0, 4)->text(), QString("90"));
        QCOMPARE(records->item(0, 6)->text(), QString("50"));
        QCOMPARE(records->item(0, 7)->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        w->close();
    }

    void withdrawalWindow()
    {
        QFETCH_GLOBAL(QString, engine);
        TestApp app(engine);
        Database &db = *app.db;
        const qint64 id = addMember(db, "1001", "1234", "金卡", "王五");
        TestDb::exec(db, QStringLiteral("update m_memmsg set m_ckye = 100 where id = ?"), {id});

        auto *w = new WithdrawalWindow(*app.ctx);
        w->show();
        QCOMPARE(toolbar(w), QStringList({"取款操作", "关闭"}));
        MessageBoxCatcher catcher;

        // No lookup yet: nothing happens.
        trigger(w, "TB_qk");
        // Without a lookup the action does nothing at all, not even a message.
        QCOMPARE(catcher.texts.size(), 0);
        // A lookup that finds nobody.
        lookup(w, "1001", "bad");
        trigger(w, "TB_qk");
        // After a lookup that found nobody, the action reports the failure message.
        QCOMPARE(catcher.texts, QStringList({"取款失败"}));

        lookup(w, "1001", "1234");
        QCOMPARE(edit(w, "edt_knye")->text(), QString("100"));
        typeInto(w, "edt_qk", "101");
        trigger(w, "TB_qk");
        QCOMPARE(catcher.texts.last(), QString("取款金额大于了卡内余额！"));
        // A refused withdrawal clears the lookup and leaves the balance at 100.
        QVERIFY(!w->panel()->hasMember());
        QCOMPARE(money(db, id, "m_ckye"), QString("100"));

        // An amount box left empty: told so, the lookup stays.
        lookup(w, "1001", "1234");
        typeInto(w, "edt_qk", "");
        trigger(w, "TB_qk");
        QVERIFY(catcher.texts.last().contains(QStringLiteral("取款金额")));
        // An empty amount only prompts for it and keeps the looked-up member.
        QVERIFY(w->panel()->hasMember());

        typeInto(w, "edt_qk", "100");
        trigger(w, "TB_qk");
        QCOMPARE(catcher.texts.last(), QString("取款成功"));
        // A done withdrawal clears the lookup too, so a second press has no member and does
        // nothing.
        QVERIFY(!w->panel()->hasMember());
        QCOMPARE(money(db, id, "m_ckye"), QString("0"));
        // Pressed again after one lookup: nothing happens.
        const int shown = catcher.texts.size();
        trigger(w, "TB_qk");
        QCOMPARE(catcher.texts.size(), shown);
        QCOMPARE(count(db, "m_memqk"), 1);

        w->findChild<QTabWidget *>()->setCurrentIndex(1);
        auto *records = w->findChild<QTableWidget *>(QStringLiteral("dbgrid_memqk"));
        QCOMPARE(records->rowCount(), 1);
        // Column 4 holds the balance before, 100, and column 7 the operator, expected to be admin.
        QCOMPARE(records->item(0, 4)->text(), QString("100"));
        QCOMPARE(records->item(0, 7)->text(), QString("admin"));
        w->close();
    }
};

QTEST_MAIN(Tst_CardMoneyWindows)
#include "tst_card_money_windows.moc"
