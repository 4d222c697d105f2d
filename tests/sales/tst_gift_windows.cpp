#include "app/window_registry.h"
#include "message_box_catcher.h"
#include "sales/voucher_grant_window.h"
#include "sales_fixture.h"
#include "test_app.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace SalesFixture;

namespace {

const QString kCard = QStringLiteral("10000001");

QString shown(QWidget &w, const QString &name)
{
    auto *e = w.findChild<QLineEdit *>(name);
    return e ? e->text() : QStringLiteral("<no %1>").arg(name);
}

void trigger(QWidget &w, const QString &name)
{
    auto *a = w.findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

void enterCard(VoucherGrantWindow &w, const QString &card)
{
    w.cardBox()->setText(card);
    QTest::keyClick(w.cardBox(), Qt::Key_Return);
}

} // namespace

class Tst_GiftWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void commandsOpenTheWindows();
    void voucherGrant();
    void voucherGrantRefusals_data();
    void voucherGrantRefusals();
};

void Tst_GiftWindows::commandsOpenTheWindows()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    const QList<QPair<QString, QString>> windows{{QStringLiteral("TF_zsdj"), QStringLiteral("赠送代金")}};
    for (const auto &[name, title] : windows) {
        ChildWindow *w = registry.open(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), title);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.instance(name));
        QVERIFY(app.mainWindow.isEnabled());
    }
}

void Tst_GiftWindows::voucherGrant()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    app.session.setOperatorName(QStringLiteral("收银员"));
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡')"));
    MemberSpec m;
    m.card = kCard;
    m.voucher = 20;
    m.status = QStringLiteral("挂失"); // any status receives vouchers
    addMember(*app.db, m);
    TestDb::exec(*app.db, QStringLiteral("update m_memmsg set m_sfz = '110101199001011234'"));

    std::unique_ptr<VoucherGrantWindow> w(new VoucherGrantWindow(*app.ctx));
    w->show();
    QCOMPARE(w->validUntilBox()->date(), QDate::currentDate());
    MessageBoxCatcher catcher;
    enterCard(*w, kCard);
    QCOMPARE(shown(*w, QStringLiteral("m_name")), QStringLiteral("会员") + kCard);
    QCOMPARE(shown(*w, QStringLiteral("m_class")), QStringLiteral("普通卡"));
    QCOMPARE(shown(*w, QStringLiteral("m_sfz")), QStringLiteral("110101199001011234"));
    QCOMPARE(shown(*w, QStringLiteral("m_djye")), QStringLiteral("20"));

    const QDate until = QDate::currentDate().addMonths(3);
    w->validUntilBox()->setDate(until);
    QTest::keyClicks(w->amountBox(), QStringLiteral("50"));
    trigger(*w, QStringLiteral("TB_add"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("充值成功！")});
    QCOMPARE(memberMoney(*app.db, kCard, QStringLiteral("m_djye")), Money::fromUnits(70 * Money::kScale));
    QCOMPARE(shown(*w, QStringLiteral("m_djye")), QStringLiteral("70"));
    QCOMPARE(w->amountBox()->text(), QString()); // a second press gives nothing twice

    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_id, m_zsdje, m_yxqz, m_zssj, m_czy, m_sm from m_djcz"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kCard);
    QCOMPARE(Money::fromVariant(q.value(1)).toString(), QStringLiteral("50"));
    QCOMPARE(q.value(2).toDate(), until);
    QCOMPARE(q.value(3).toDate(), QDate::currentDate());
    QCOMPARE(q.value(4).toString(), QStringLiteral("收银员"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("普通赠送"));
    QVERIFY(!q.next());

    trigger(*w, QStringLiteral("TB_add"));
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts.last().startsWith(QStringLiteral("本次赠送金额不是有效的数字")));
    QCOMPARE(rowCount(*app.db, QStringLiteral("m_djcz")), 1);
}

void Tst_GiftWindows::voucherGrantRefusals_data()
{
    QTest::addColumn<QString>("looked");  // card looked up with Enter ("": none)
    QTest::addColumn<QString>("typed");   // card in the box at "赠送"
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message"); // start of the refusal
    const QString lookFirst = QStringLiteral("请先输入卡号并按回车找到会员");
    QTest::newRow("no lookup") << "" << kCard << "50" << lookFirst;
    QTest::newRow("card of no member") << "99999999" << "99999999" << "50" << lookFirst;
    QTest::newRow("card typed over after the lookup") << kCard << "10000002" << "50" << lookFirst;
    QTest::newRow("amount not a number") << kCard << kCard << "5O" << "本次赠送金额不是有效的数字";
    QTest::newRow("amount zero") << kCard << kCard << "0" << "本次赠送金额必须大于0";
    QTest::newRow("amount negative") << kCard << kCard << "-10" << "本次赠送金额必须大于0";
}

void Tst_GiftWindows::voucherGrantRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, looked);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    TestApp app(engine);
    for (const QString &card : {kCard, QStringLiteral("10000002")}) {
        MemberSpec m;
        m.card = card;
        m.voucher = 20;
        addMember(*app.db, m);
    }
    std::unique_ptr<VoucherGrantWindow> w(new VoucherGrantWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    if (!looked.isEmpty())
        enterCard(*w, looked);
    QCOMPARE(catcher.texts, QStringList{}); // a lookup that finds nothing is silent
    w->cardBox()->setText(typed);
    w->amountBox()->setText(amount);
    const QStringList before = snapshot(*app.db);
    trigger(*w, QStringLiteral("TB_add"));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(message), qPrintable(catcher.texts.first()));
    QCOMPARE(snapshot(*app.db), before);
}

QTEST_MAIN(Tst_GiftWindows)
#include "tst_gift_windows.moc"
