/*
 * Drives the voucher exchange window, in its consumption-amount and points forms, against each
 * database engine row that initTestCase_data adds. Every test builds a fresh TestApp, seeds one
 * member with exchange bands through addMemberWithBands, and opens the window. It then looks the
 * member up by card and password, and either types into the amount box or triggers the TB_add
 * action. Message box texts are gathered by a MessageBoxCatcher so tests can compare them.
 * Database effects are checked by reading member figures and the exchange ledger, or by comparing
 * whole-database snapshots taken before and after a refused action.
 */
#include "app/window_registry.h"
#include "message_box_catcher.h"
#include "sales/member_lookup_panel.h"
#include "sales/voucher_exchange_window.h"
#include "sales_fixture.h"
#include "test_app.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace SalesFixture;

// Lets ExchangeKind travel inside QVariant, which QTest::addColumn and QFETCH need for the kind
// column of the data tables.
Q_DECLARE_METATYPE(ExchangeKind)

namespace {

// The card every test seeds and looks up; the display checks expect the fixture to name this
// member 会员 followed by the card.
const QString kCard = QStringLiteral("10000001");

// Class 普通卡 exchanges 0 < A <= 1000 at 10 consumption amount or 20 points
// a yuan; a member with 300 of each.
void addMemberWithBands(Database &db)
{
    // Class 02 gets a band but no member, and the rates the tests expect (10 and 20) are class
    // 01's, so the fixture member is read as belonging to class 01.
    TestDb::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡'), ('02', '金卡')"));
    TestDb::exec(db, QStringLiteral("insert into m_xfedjdh (m_memclassid, m_qsxfe, m_zzxfe, m_je) values "
                                    "('01', 0, 1000, 10), ('02', 0, 1000, 5)"));
    // Points have a band only for class 01: at 20 points a yuan, 250 points become 12.5 in
    // vouchers.
    TestDb::exec(db, QStringLiteral("insert into m_jfdjdh (m_memclassid, m_qsjfd, m_zzjfd, m_jf) values "
                                    "('01', 0, 1000, 20)"));
    MemberSpec m;
    m.card = kCard;
    m.usableConsumption = 300;
    m.usablePoints = 300;
    addMember(db, m);
}

// Maps a kind to the member column its exchange spends, so one test body serves both kinds.
QString usableColumn(ExchangeKind kind)
{
    return kind == ExchangeKind::Points ? QStringLiteral("m_yxjf") : QStringLiteral("m_yxxfe");
}

// Maps a kind to the ledger table a completed exchange writes its row to.
QString ledgerOf(ExchangeKind kind)
{
    return kind == ExchangeKind::Points ? QStringLiteral("m_memjfxf") : QStringLiteral("m_memxfexf");
}

// Return in the password box is what starts the lookup; with a wrong password no member is shown
// and no message appears.
void findMember(VoucherExchangeWindow &w, const QString &card, const QString &password)
{
    w.panel()->cardBox()->setText(card);
    w.panel()->passwordBox()->setText(password);
    QTest::keyClick(w.panel()->passwordBox(), Qt::Key_Return);
}

// A missing field yields a readable placeholder instead of a null dereference, so QCOMPARE fails
// with the field name in its output.
QString shown(QWidget &w, const QString &name)
{
    auto *e = w.findChild<QLineEdit *>(name);
    return e ? e->text() : QStringLiteral("<no %1>").arg(name);
}

// QVERIFY2 here returns only from this helper, so a missing action is recorded as a failure while
// the calling test carries on.
void trigger(QWidget &w, const QString &name)
{
    auto *a = w.findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

} // namespace

class Tst_ExchangeWindows : public QObject
{
    Q_OBJECT

private slots:
    // Adds one global data row per database engine; every test reads it with QFETCH_GLOBAL and so
    // runs once for each engine.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void commandsOpenTheWindows();
    void typingShowsTheBandOrTheLimit_data();
    void typingShowsTheBandOrTheLimit();
    void purchaseWritesAndRefreshes_data();
    void purchaseWritesAndRefreshes();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void screenshot();
};

void Tst_ExchangeWindows::commandsOpenTheWindows()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    // Each command name must open a window with that object name and title; while it is open the
    // main window is disabled, and closing it re-enables the main window and clears the registry's
    // instance.
    const QList<QPair<QString, QString>> windows{{QStringLiteral("TF_xfedh"), QStringLiteral("消费额兑换代金")},
                                                 {QStringLiteral("TF_jfdhdj"), QStringLiteral("积分兑换代金")}};
    for (const auto &[name, title] : windows) {
        ChildWindow *w = registry.open(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), title);
        QVERIFY(!app.mainWindow.isEnabled());
        w->close();
        // Runs pending deleteLater deletions now, so the closed window is really destroyed before
        // the registry is asked for it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(app.mainWindow.isEnabled());
        QVERIFY(!registry.instance(name));
    }
}

void Tst_ExchangeWindows::typingShowsTheBandOrTheLimit_data()
{
    QTest::addColumn<ExchangeKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<QStringList>("messages");
    const QString overAmount = QStringLiteral("兑换消费额超出了有效消费额");
    const QString overPoints = QStringLiteral("兑换积分超出了有效积分");
    // The voucher is the typed figure divided by the band rate: 250 / 10 = 25 for consumption, 250
    // / 20 = 12.5 for points, and 300 / 10 = 30 for exactly the usable figure, which is allowed.
    QTest::newRow("consumption 250 at 10") << ExchangeKind::ConsumptionAmount << "250" << "10" << "25" << QStringList{};
    QTest::newRow("points 250 at 20") << ExchangeKind::Points << "250" << "20" << "12.5" << QStringList{};
    QTest::newRow("the whole usable figure") << ExchangeKind::ConsumptionAmount << "300" << "10" << "30" << QStringList{};
    // 3, 30, 300 fit; 3000 and 30000 are above 300: one message each.
    QTest::newRow("consumption above the usable figure")
        << ExchangeKind::ConsumptionAmount << "30000" << "10" << "30" << QStringList{overAmount, overAmount};
    // keyClicks types 3, 30, 300, then 3001; only 3001 exceeds 300, so there is one message, and
    // the voucher stays at 300 / 20 = 15 from the last figure that fit, just as 30000 above leaves
    // 300 / 10 = 30.
    QTest::newRow("points above the usable figure")
        << ExchangeKind::Points << "3001" << "20" << "15" << QStringList{overPoints};
}

void Tst_ExchangeWindows::typingShowsTheBandOrTheLimit()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(ExchangeKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, rate);
    QFETCH(QString, voucher);
    QFETCH(QStringList, messages);
    TestApp app(engine);
    addMemberWithBands(*app.db);
    // The window is owned here and destroyed when the test ends, not through the registry.
    std::unique_ptr<VoucherExchangeWindow> w(new VoucherExchangeWindow(*app.ctx, kind));
    w->show();
    // Its texts list gathers the message boxes raised from here on, so the lookup and typing can
    // be checked for warnings.
    MessageBoxCatcher catcher;
    findMember(*w, kCard, QStringLiteral("1234"));
    QCOMPARE(shown(*w, QStringLiteral("m_name")), QStringLiteral("会员") + kCard);
    // The fixture member starts with 300 usable and a count of 10; the purchase test shows the
    // count dropping by one per purchase.
    QCOMPARE(shown(*w, usableColumn(kind)), QStringLiteral("300"));
    QCOMPARE(shown(*w, QStringLiteral("m_count")), QStringLiteral("10"));

    // keyClicks sends each character separately, so the window recomputes, and may warn, after
    // every keystroke rather than once for the whole figure.
    QTest::keyClicks(w->amountBox(), typed);
    QCOMPARE(catcher.texts, messages);
    QCOMPARE(w->rateBox()->text(), rate);
    QCOMPARE(w->voucherBox()->text(), voucher);
    // Rate and voucher come from the band lookup and cannot be typed.
    QVERIFY(w->rateBox()->isReadOnly());
    QVERIFY(w->voucherBox()->isReadOnly());
}

void Tst_ExchangeWindows::purchaseWritesAndRefreshes_data()
{
    QTest::addColumn<ExchangeKind>("kind");
    QTest::addColumn<QString>("perUnitColumn");
    QTest::addColumn<QString>("totalColumn");
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("voucher");
    QTest::newRow("consumption amount") << ExchangeKind::ConsumptionAmount << "m_xfe" << "m_hjxfe" << "消费额代金兑换"
                                        << "25";
    QTest::newRow("points") << ExchangeKind::Points << "m_jf" << "m_hjjf" << "积分代金兑换" << "12.5";
}

void Tst_ExchangeWindows::purchaseWritesAndRefreshes()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(ExchangeKind, kind);
    QFETCH(QString, perUnitColumn);
    QFETCH(QString, totalColumn);
    QFETCH(QString, itemName);
    QFETCH(QString, voucher);
    TestApp app(engine);
    // The operator name set on the session before the window opens is what the ledger's m_czy
    // column must hold.
    app.session.setOperatorName(QStringLiteral("收银员"));
    addMemberWithBands(*app.db);
    std::unique_ptr<VoucherExchangeWindow> w(new VoucherExchangeWindow(*app.ctx, kind));
    w->show();
    MessageBoxCatcher catcher;
    findMember(*w, kCard, QStringLiteral("1234"));
    QTest::keyClicks(w->amountBox(), QStringLiteral("250"));
    // Buying 250: the usable figure goes 300 - 250 = 50 and the member's count 10 - 1 = 9, with a
    // single 购买完成 message.
    trigger(*w, QStringLiteral("TB_add"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("购买完成")});

    // Money holds fixed-point units, so a whole figure is scaled by Money::kScale before
    // comparing.
    QCOMPARE(memberMoney(*app.db, kCard, usableColumn(kind)), Money::fromUnits(50 * Money::kScale));
    QCOMPARE(memberCount(*app.db, kCard), 9);
    QCOMPARE(memberMoney(*app.db, kCard, QStringLiteral("m_djye")), Money()); // vouchers only recorded
    // Exactly one ledger row is expected: m_count holds the voucher value (25 or 12.5), the
    // per-unit column the band rate as shown in the rate box, and the total column the 250 spent,
    // with item code DJ and note 代金.
    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_memid, m_proid, m_proname, m_count, %1, %2, m_bz, m_czy "
                                                    "from %3")
                                         .arg(perUnitColumn, totalColumn, ledgerOf(kind)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kCard);
    QCOMPARE(q.value(1).toString(), QStringLiteral("DJ"));
    QCOMPARE(q.value(2).toString(), itemName);
    QCOMPARE(Money::fromVariant(q.value(3)).toString(), voucher);
    QCOMPARE(Money::fromVariant(q.value(4)).toString(), w->rateBox()->text());
    QCOMPARE(Money::fromVariant(q.value(5)).toString(), QStringLiteral("250"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("代金"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("收银员"));
    QVERIFY(!q.next());

    // The display shows the figures after the write.
    QCOMPARE(shown(*w, usableColumn(kind)), QStringLiteral("50"));
    // The window re-reads the member after writing, so the count shows 9 without a new lookup.
    QCOMPARE(shown(*w, QStringLiteral("m_count")), QStringLiteral("9"));
}

void Tst_ExchangeWindows::refusalsWriteNothing_data()
{
    QTest::addColumn<ExchangeKind>("kind");
    QTest::addColumn<QString>("password"); // wrong: no member on display
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("spentElsewhere"); // taken off the usable figure after the lookup
    QTest::addColumn<QString>("message");        // start of the refusal
    // Each row fails a different check: wrong password leaves no member, 1o0 contains a letter o,
    // empty text, zero, 1500 above the 0..1000 band top, and two rows where the stored usable
    // figure is cut after the lookup.
    QTest::newRow("no member found") << ExchangeKind::ConsumptionAmount << "9999" << "100" << ""
                                     << "请先刷卡并输入密码";
    QTest::newRow("not a number") << ExchangeKind::ConsumptionAmount << "1234" << "1o0" << ""
                                  << "兑换消费额不是有效的数字";
    QTest::newRow("nothing typed") << ExchangeKind::Points << "1234" << "" << "" << "兑换积分值不是有效的数字";
    QTest::newRow("zero") << ExchangeKind::Points << "1234" << "0" << "" << "兑换积分值必须大于0";
    QTest::newRow("no band matches") << ExchangeKind::ConsumptionAmount << "1234" << "1500" << ""
                                     << "兑换额不在本会员级别的任何兑换范围内";
    // 300 - 100 = 200 usable is below the 250 asked; for points, 300 - 0.5 = 299.5 is below 300,
    // so even half a point short is refused.
    QTest::newRow("spent on another workstation")
        << ExchangeKind::ConsumptionAmount << "1234" << "250" << "100" << "兑换消费额超出了有效消费额";
    QTest::newRow("points spent on another workstation")
        << ExchangeKind::Points << "1234" << "300" << "0.5" << "兑换积分超出了有效积分";
}

void Tst_ExchangeWindows::refusalsWriteNothing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(ExchangeKind, kind);
    QFETCH(QString, password);
    QFETCH(QString, amount);
    QFETCH(QString, spentElsewhere);
    QFETCH(QString, message);
    TestApp app(engine);
    addMemberWithBands(*app.db);
    std::unique_ptr<VoucherExchangeWindow> w(new VoucherExchangeWindow(*app.ctx, kind));
    w->show();
    MessageBoxCatcher catcher;
    findMember(*w, kCard, password);
    QCOMPARE(catcher.texts, QStringList{}); // a lookup that finds nothing is silent
    // setText replaces the text in one step, unlike keyClicks, so at most one over-limit warning
    // comes from this line.
    w->amountBox()->setText(amount);
    // Lowers the stored figure behind the window's back, so the window still shows 300 and must
    // re-read the member at purchase time to refuse.
    if (!spentElsewhere.isEmpty())
        TestDb::exec(*app.db, QStringLiteral("update m_memmsg set %1 = %1 - %2").arg(usableColumn(kind), spentElsewhere));
    // Taken after that change, so the comparison below proves the refused purchase itself wrote
    // nothing.
    const QStringList before = snapshot(*app.db);
    catcher.texts.clear(); // 1500 was above the usable figure while typed
    trigger(*w, QStringLiteral("TB_add"));
    // Exactly one message per refusal; only its start is compared, since the text may go on with
    // details.
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(message), qPrintable(catcher.texts.first()));
    QCOMPARE(snapshot(*app.db), before);
    if (!spentElsewhere.isEmpty()) // the display shows the fresh figure
        QCOMPARE(shown(*w, usableColumn(kind)), memberMoney(*app.db, kCard, usableColumn(kind)).toString());
}

void Tst_ExchangeWindows::screenshot()
{
    QFETCH_GLOBAL(QString, engine);
    // Skipped unless the environment names a folder and the engine is sqlite, so a run saves one
    // picture rather than one per engine.
    const QString dir = qEnvironmentVariable("MEMBERCARD_SCREENSHOT_DIR");
    if (dir.isEmpty() || engine != QLatin1String("sqlite"))
        QSKIP("pictures only when MEMBERCARD_SCREENSHOT_DIR names a folder");
    TestApp app(engine);
    addMemberWithBands(*app.db);
    std::unique_ptr<VoucherExchangeWindow> w(new VoucherExchangeWindow(*app.ctx, ExchangeKind::Points));
    w->show();
    MessageBoxCatcher catcher;
    findMember(*w, kCard, QStringLiteral("1234"));
    // Typed before the grab so the picture shows a filled rate and voucher.
    QTest::keyClicks(w->amountBox(), QStringLiteral("250"));
    // mkpath creates the folder and any missing parents; the QVERIFY fails the test if the file
    // cannot be written.
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(dir + QStringLiteral("/points_exchange.png")));
}

// Generates main(), which runs every private slot once for each global data row.
QTEST_MAIN(Tst_ExchangeWindows)
#include "tst_exchange_windows.moc"
