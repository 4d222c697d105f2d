/*
 * Drives the voucher grant window and the free-item gift window against each database engine row.
 * Free-item lines are staged per member in m_memzsxf_zcb the moment they are typed. The TBItem1
 * action moves the shown member's staged lines into the gift ledger m_memzsxf, while other
 * members' lines stay staged. A voucher grant adds to the member's m_djye balance and writes one
 * m_djcz row. Tests look members up, type into grid cells or boxes, and trigger toolbar actions,
 * then check caught message texts, staged rows, ledger rows or unchanged whole-database snapshots.
 */
#include "app/window_registry.h"
#include "grid_typing.h"
#include "message_box_catcher.h"
#include "sales/free_item_gift_window.h"
#include "sales/free_item_line_grid.h"
#include "sales/member_lookup_panel.h"
#include "sales/voucher_grant_window.h"
#include "sales_fixture.h"
#include "test_app.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace SalesFixture;
using GridTyping::PickListAnswer;
using GridTyping::typeIntoCell;

namespace {

// A first member, used for the lookups in these tests.
const QString kCard = QStringLiteral("10000001");
// A second member, used to show that one member's lines or lookups do not leak into the other's.
const QString kOther = QStringLiteral("10000002");

// Columns of the free-item grid.
enum Col { Item = 0, Name, Spec, Count, Operator };

// Two items share the initials XC (洗车 with code 1001, 香草茶 with 1003), so typing XC offers a
// choice; DL matches only 打蜡.
void addFreeItems(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_promf (m_procode, m_name, m_gg, m_jp) values "
                                    "('1001', '洗车', '次', 'XC'), ('1003', '香草茶', '杯', 'XC'), "
                                    "('1002', '打蜡', '次', 'DL')"));
}

// Reads the staging table in insertion order as member|code|name|spec|count|operator, so tests can
// compare whole lines and take the last one added.
QStringList staged(Database &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_memid, m_proid, m_proname, m_gg, m_count, m_czy "
                                               "from m_memzsxf_zcb order by id"));
    QStringList out;
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString(), q.value(5).toString()}
                   .join(QLatin1Char('|'));
    return out;
}

// A missing field compares as text naming it instead of dereferencing null.
QString shown(QWidget &w, const QString &name)
{
    auto *e = w.findChild<QLineEdit *>(name);
    return e ? e->text() : QStringLiteral("<no %1>").arg(name);
}

// A failed QVERIFY2 returns only from this helper; the calling test continues.
void trigger(QWidget &w, const QString &name)
{
    auto *a = w.findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

// The grant window asks for no password: Return in the card box alone starts the lookup.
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
    // One global row per engine, so each test runs once per engine.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void commandsOpenTheWindows();
    void freeItemsStoredAtOnce();
    void freeItemSaveRefusals();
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
    // Each command must open a window with the matching object name and title; after close and
    // deferred deletion, the registry holds no instance and the main window is enabled.
    const QList<QPair<QString, QString>> windows{{QStringLiteral("TF_zsdj"), QStringLiteral("赠送代金")},
                                                 {QStringLiteral("TF_memsys"), QStringLiteral("赠送免费项目")}};
    for (const auto &[name, title] : windows) {
        ChildWindow *w = registry.open(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), title);
        w->close();
        // Runs pending deleteLater deletions so the closed window is gone before instance() is
        // asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.instance(name));
        QVERIFY(app.mainWindow.isEnabled());
    }
}

void Tst_GiftWindows::freeItemsStoredAtOnce()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    app.session.setOperatorName(QStringLiteral("收银员"));
    addFreeItems(*app.db);
    // Both members get fixture defaults, including the password 1234 used in the lookup below.
    for (const QString &card : {kCard, kOther}) {
        MemberSpec m;
        m.card = card;
        addMember(*app.db, m);
    }
    // A staged line for the other member, added directly through the domain, so the grid must
    // filter by card and the save must leave this line alone.
    FreeItemLines(*app.db, kOther).add(FreeItemLine::fromItem(nullptr, QStringLiteral("前台"), kDay));
    std::unique_ptr<FreeItemGiftWindow> w(new FreeItemGiftWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    w->panel()->cardBox()->setText(kCard);
    w->panel()->passwordBox()->setText(QStringLiteral("1234"));
    QTest::keyClick(w->panel()->passwordBox(), Qt::Key_Return);
    QCOMPARE(w->lines()->lineCount(), 0); // the other member's line is not his

    // Initials shared by two free items: the first is preselected, Enter takes it.
    PickListAnswer answer(0);
    w->findChild<QAction *>(QStringLiteral("TB_add"))->trigger();
    // PickListAnswer(0) picks the first entry of the item pick list and records what was offered:
    // both XC items, with entry 0 preselected. The line is staged with count 1 as soon as the code
    // is accepted.
    QVERIFY(typeIntoCell(w->grid(), 0, Item, QStringLiteral("XC")));
    QCOMPARE(answer.offered.size(), 2);
    QCOMPARE(answer.preselected, 0);
    // Read now for the gift date check after the save.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(staged(*app.db).last(), kCard + QStringLiteral("|1001|洗车|次|1|收银员"));

    // A count typed is stored at once, also when the row is never left.
    QVERIFY(typeIntoCell(w->grid(), 0, Count, QStringLiteral("3")));
    QCOMPARE(staged(*app.db).last(), kCard + QStringLiteral("|1001|洗车|次|3|收银员"));
    // 2.5 is refused as not an integer; the staged count stays 3, as the ledger row later shows,
    // and this is the only message until the end.
    QVERIFY(typeIntoCell(w->grid(), 0, Count, QStringLiteral("2.5")));
    QCOMPARE(catcher.texts, QStringList{FreeItemLineGrid::notIntegerText()});

    // A second line, then "删除" on it: gone at once, no message.
    w->findChild<QAction *>(QStringLiteral("TB_add"))->trigger();
    // Staged now: the other member's line plus this member's two, so 3.
    QVERIFY(typeIntoCell(w->grid(), 1, Item, QStringLiteral("DL")));
    QCOMPARE(staged(*app.db).size(), 3);
    // Makes row 1 current so TB_del acts on the DL line; deleting it removes the staged row at
    // once and adds no message.
    w->grid()->setCurrentIndex(w->lines()->index(1, Item));
    w->findChild<QAction *>(QStringLiteral("TB_del"))->trigger();
    QCOMPARE(staged(*app.db).size(), 2);
    QCOMPARE(catcher.texts.size(), 1);

    // "保存...": his line to the gift ledger, the other member's stays staged.
    w->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    // Saving raises no message. The single ledger row carries count 3, today's date in m_zsrq and
    // the operator, and only the other member's line remains staged.
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(w->lines()->lineCount(), 0);
    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_memid, m_proid, m_proname, m_count, m_zsrq, m_czy "
                                                    "from m_memzsxf"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kCard);
    QCOMPARE(q.value(1).toString(), QStringLiteral("1001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("洗车"));
    QCOMPARE(q.value(3).toInt(), 3);
    QCOMPARE(q.value(4).toDate().toString(Qt::ISODate), today);
    QCOMPARE(q.value(5).toString(), QStringLiteral("收银员"));
    QVERIFY(!q.next());
    QCOMPARE(staged(*app.db).size(), 1);
    QVERIFY(staged(*app.db).first().startsWith(kOther));
}

void Tst_GiftWindows::freeItemSaveRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addFreeItems(*app.db);
    for (const QString &card : {kCard, kOther}) {
        MemberSpec m;
        m.card = card;
        addMember(*app.db, m);
    }
    FreeItemLines(*app.db, kOther).add(FreeItemLine::fromItem(nullptr, QStringLiteral("前台"), kDay));
    std::unique_ptr<FreeItemGiftWindow> w(new FreeItemGiftWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    // Taken before anything is tried, so the final comparison covers both refused saves and the
    // untyped line.
    const QStringList before = snapshot(*app.db);
    // A save with no member looked up is refused first.
    w->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger(); // no member on display
    w->panel()->cardBox()->setText(kCard);
    w->panel()->passwordBox()->setText(QStringLiteral("1234"));
    QTest::keyClick(w->panel()->passwordBox(), Qt::Key_Return);
    // A line added but never typed into is not staged, so the save below finds nothing to save.
    w->findChild<QAction *>(QStringLiteral("TB_add"))->trigger(); // a new line never typed into
    w->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    // Two refusals in order: the missing lookup, then the empty save.
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts.first().startsWith(QStringLiteral("请先刷卡并输入密码")));
    QCOMPARE(catcher.texts.last(), FreeItemGiftWindow::nothingToSaveText());
    QCOMPARE(snapshot(*app.db), before);
}

void Tst_GiftWindows::voucherGrant()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    app.session.setOperatorName(QStringLiteral("收银员"));
    // Names class 01, so the class field can show 普通卡 for the fixture member.
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡')"));
    MemberSpec m;
    m.card = kCard;
    m.voucher = 20;
    m.status = QStringLiteral("挂失"); // any status receives vouchers
    addMember(*app.db, m);
    // The fixture member is the only row, so this update gives it the id-card number the display
    // must show.
    TestDb::exec(*app.db, QStringLiteral("update m_memmsg set m_sfz = '110101199001011234'"));

    std::unique_ptr<VoucherGrantWindow> w(new VoucherGrantWindow(*app.ctx));
    w->show();
    // The valid-until date starts at today, before any member is looked up.
    QCOMPARE(w->validUntilBox()->date(), QDate::currentDate());
    MessageBoxCatcher catcher;
    enterCard(*w, kCard);
    QCOMPARE(shown(*w, QStringLiteral("m_name")), QStringLiteral("会员") + kCard);
    QCOMPARE(shown(*w, QStringLiteral("m_class")), QStringLiteral("普通卡"));
    QCOMPARE(shown(*w, QStringLiteral("m_sfz")), QStringLiteral("110101199001011234"));
    QCOMPARE(shown(*w, QStringLiteral("m_djye")), QStringLiteral("20"));

    // Three months ahead, stored as the voucher's m_yxqz, while the grant date m_zssj must be
    // today.
    const QDate until = QDate::currentDate().addMonths(3);
    w->validUntilBox()->setDate(until);
    QTest::keyClicks(w->amountBox(), QStringLiteral("50"));
    // Granting 50 onto the 20 already held: balance 20 + 50 = 70, shown at once, and the amount
    // box is emptied.
    trigger(*w, QStringLiteral("TB_add"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("充值成功！")});
    QCOMPARE(memberMoney(*app.db, kCard, QStringLiteral("m_djye")), Money::fromUnits(70 * Money::kScale));
    QCOMPARE(shown(*w, QStringLiteral("m_djye")), QStringLiteral("70"));
    QCOMPARE(w->amountBox()->text(), QString()); // a second press gives nothing twice

    // One grant row is expected, with note 普通赠送.
    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_id, m_zsdje, m_yxqz, m_zssj, m_czy, m_sm from m_djcz"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kCard);
    QCOMPARE(Money::fromVariant(q.value(1)).toString(), QStringLiteral("50"));
    QCOMPARE(q.value(2).toDate(), until);
    QCOMPARE(q.value(3).toDate(), QDate::currentDate());
    QCOMPARE(q.value(4).toString(), QStringLiteral("收银员"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("普通赠送"));
    QVERIFY(!q.next());

    // With the amount box emptied, a second press is refused as not a number and adds no row.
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
    // A grant needs a lookup of the very card in the box: no lookup, a card with no member, or a
    // card typed over after a good lookup all get the same refusal.
    QTest::newRow("no lookup") << "" << kCard << "50" << lookFirst;
    QTest::newRow("card of no member") << "99999999" << "99999999" << "50" << lookFirst;
    QTest::newRow("card typed over after the lookup") << kCard << "10000002" << "50" << lookFirst;
    // 5O ends in a letter O, not a zero; zero and negative amounts get a separate refusal for not
    // being above 0.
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
    // Both members exist, so the typed-over card 10000002 is a real member, and its refusal comes
    // from the missing lookup, not from an unknown card.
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
    // Set after the lookup, so the box can differ from the card last looked up.
    w->cardBox()->setText(typed);
    w->amountBox()->setText(amount);
    // Taken after all typing, so the comparison shows the refused grant wrote nothing.
    const QStringList before = snapshot(*app.db);
    trigger(*w, QStringLiteral("TB_add"));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(message), qPrintable(catcher.texts.first()));
    QCOMPARE(snapshot(*app.db), before);
}

QTEST_MAIN(Tst_GiftWindows)
#include "tst_gift_windows.moc"
