/*
 * Drives RedemptionWindow for both redemption kinds as a cashier would: opening it from the
 * command registry, looking a member up by card and password, adding gift lines by initials with a
 * pick list, saving and deleting staged lines, and completing. findMember fills the panel's card
 * and password boxes and presses Return, addGiftLine triggers 添加 and types initials into the new
 * line, shown reads a named QLineEdit and cell reads the lines model. MessageBoxCatcher records
 * every box, so tests check both the wording and that a step stays silent. Around refusals, a
 * database snapshot taken before must equal the one taken after.
 */
#include "app/window_registry.h"
#include "devices/scripted_card_reader.h"
#include "grid_typing.h"
#include "message_box_catcher.h"
#include "sales/member_lookup_panel.h"
#include "sales/redemption.h"
#include "sales/redemption_line_grid.h"
#include "sales/redemption_window.h"
#include "sales_fixture.h"
#include "test_app.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace SalesFixture;
using GridTyping::PickListAnswer;
using GridTyping::typeIntoCell;

Q_DECLARE_METATYPE(RedemptionKind)

namespace {

const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");

// Columns of the gift grid.
enum Col { Gift = 0, Name, Unit, Model, Count, PerUnit, Total, Mark };

// 雨伞 (YS) 30 consumption amount or 250 points, 毛巾 (MJ) 40 or 12.5,
// 牙刷 (YS as well) 5 or 20.
void addGifts(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_prolp (m_id, m_name, m_dw, m_xh, m_jp, m_sxxfe, m_sxjf) values "
                                    "('L01', '雨伞', '把', 'S', 'YS', 30, 250), ('L02', '毛巾', '条', 'M', 'MJ', 40, 12.5), "
                                    "('L03', '牙刷', '支', 'Y', 'YS', 5, 20)"));
}

// Both members get the same usable figures; the update then sets cumulative points to 800 and
// cumulative consumption to 900 for every member, so the shown cumulative figures differ from the
// usable ones.
void addMembers(Database &db, double usable)
{
    for (const QString &card : {kCard, kOther}) {
        MemberSpec m;
        m.card = card;
        m.usableConsumption = usable;
        m.usablePoints = usable;
        addMember(db, m);
    }
    TestDb::exec(db, QStringLiteral("update m_memmsg set m_ljjf = 800, m_ljxfe = 900"));
}

QString usableColumn(RedemptionKind kind)
{
    return RedemptionLines::usableColumn(kind);
}

void findMember(RedemptionWindow &w, const QString &card, const QString &password = QStringLiteral("1234"))
{
    w.panel()->cardBox()->setText(card);
    w.panel()->passwordBox()->setText(password);
    QTest::keyClick(w.panel()->passwordBox(), Qt::Key_Return);
}

QString shown(QWidget &w, const QString &name)
{
    auto *e = w.findChild<QLineEdit *>(name);
    // A missing field gives a visible placeholder text instead of a blank, so a QCOMPARE failure
    // names the missing line edit.
    return e ? e->text() : QStringLiteral("<no %1>").arg(name);
}

void trigger(QWidget &w, const QString &name)
{
    auto *a = w.findChild<QAction *>(name);
    // QVERIFY2 inside a void helper returns only from the helper, so the test itself carries on
    // after a missing action.
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

QString cell(RedemptionWindow &w, int row, int column)
{
    return w.lines()->index(row, column).data().toString();
}

// "添加" and the initials typed into 项目.
void addGiftLine(RedemptionWindow &w, const QString &initials)
{
    trigger(w, QStringLiteral("TB_add"));
    // lineCount() - 1 is the line 添加 has just appended.
    QVERIFY(typeIntoCell(w.grid(), w.lines()->lineCount() - 1, Gift, initials));
}

} // namespace

class Tst_RedemptionWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void commandsOpenTheWindows();
    void lookupShowsOnlyHisLines_data();
    void lookupShowsOnlyHisLines();
    void giftLookupByInitials_data();
    void giftLookupByInitials();
    void saveAndDelete();
    void completionRefusals_data();
    void completionRefusals();
    void pointsConsumptionEndToEnd();
};

void Tst_RedemptionWindows::commandsOpenTheWindows()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    const QList<QPair<QString, QString>> windows{{QStringLiteral("TF_memxfe"), QStringLiteral("消费额增值消费")},
                                                 {QStringLiteral("TF_memjfxf"), QStringLiteral("积分消费登记")}};
    for (const auto &[name, title] : windows) {
        ChildWindow *w = registry.open(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), title);
        QStringList captions;
        // Only actions with an object name count, and their captions must come in this order.
        for (QAction *a : w->findChildren<QAction *>())
            if (!a->objectName().isEmpty())
                captions << a->text();
        QCOMPARE(captions, (QStringList{"读卡", "添加", "保存", "完成", "删除", "关闭"}));
        w->close();
        // close() schedules deletion, so deferred deletes are run before checking that the
        // registry no longer holds the window and the main window is enabled again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!registry.instance(name));
        QVERIFY(app.mainWindow.isEnabled());
    }
}

void Tst_RedemptionWindows::lookupShowsOnlyHisLines_data()
{
    QTest::addColumn<RedemptionKind>("kind");
    QTest::addColumn<QStringList>("figures"); // column names shown, in order
    QTest::newRow("consumption amount") << RedemptionKind::ConsumptionAmount
                                        << QStringList{"m_yxxfe", "m_ljxfe", "m_count"};
    QTest::newRow("points") << RedemptionKind::Points << QStringList{"m_ljjf", "m_yxjf", "m_count"};
}

void Tst_RedemptionWindows::lookupShowsOnlyHisLines()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(RedemptionKind, kind);
    QFETCH(QStringList, figures);
    TestApp app(engine);
    addGifts(*app.db);
    addMembers(*app.db, 100);
    // The second member's card is marked lost, so a lookup with the right password still finds no
    // member.
    TestDb::exec(*app.db, QStringLiteral("update m_memmsg set m_zt = '挂失' where m_id = ?"), {kOther});
    // Lines left open from before: one of his, one of the other member's.
    for (const QString &card : {kCard, kOther}) {
        RedemptionLine l = RedemptionLine::fromGift(GiftCatalogue::giftsByInitials(*app.db, QStringLiteral("MJ")).first(),
                                                    kind, QStringLiteral("收银员"), kDay);
        RedemptionLines(*app.db, card, kind).add(l);
    }
    // The scripted reader holds kCard's number for TB_read.
    app.reader.push(kCard.toUInt());

    std::unique_ptr<RedemptionWindow> w(new RedemptionWindow(*app.ctx, kind));
    w->show();
    QCOMPARE(w->panel()->cardBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(w->panel()->passwordBox()->echoMode(), QLineEdit::Password);
    MessageBoxCatcher catcher;

    // kCard with a wrong password and kOther with a lost card must both show no member, no name
    // and no lines, and 添加 must add nothing.
    for (const auto &[card, password] : QList<QPair<QString, QString>>{{kCard, "0000"}, {kOther, "1234"}}) {
        findMember(*w, card, password); // wrong password; a lost card
        QVERIFY(!w->panel()->member());
        QCOMPARE(shown(*w, QStringLiteral("m_name")), QString());
        QCOMPARE(w->lines()->lineCount(), 0);
        trigger(*w, QStringLiteral("TB_add"));
        QCOMPARE(w->lines()->lineCount(), 0);
    }

    trigger(*w, QStringLiteral("TB_read"));
    QCOMPARE(w->panel()->cardBox()->text(), kCard);
    w->panel()->passwordBox()->setText(QStringLiteral("1234"));
    QTest::keyClick(w->panel()->passwordBox(), Qt::Key_Return);
    QCOMPARE(catcher.texts, QStringList{}); // lookups are silent
    QCOMPARE(shown(*w, QStringLiteral("m_name")), QStringLiteral("会员") + kCard);
    QCOMPARE(shown(*w, QStringLiteral("m_class")), QStringLiteral("普通卡"));
    QStringList values;
    for (const QString &f : figures)
        values << shown(*w, f);
    // Points shows cumulative 800, usable 100 and count 10; consumption amount shows usable 100,
    // cumulative 900 and count 10.
    QCOMPARE(values, (QStringList{kind == RedemptionKind::Points ? "800" : "100",
                                  kind == RedemptionKind::Points ? "100" : "900", "10"}));
    // Of the two staged lines only his own is loaded; the total is the one 毛巾 at 12.5 points or 40
    // consumption amount.
    QCOMPARE(w->lines()->lineCount(), 1);
    QCOMPARE(cell(*w, 0, Name), QStringLiteral("毛巾"));
    QCOMPARE(w->totalLabel()->text(),
             QStringLiteral("合计：") + (kind == RedemptionKind::Points ? QStringLiteral("12.5") : QStringLiteral("40")));
}

void Tst_RedemptionWindows::giftLookupByInitials_data()
{
    QTest::addColumn<RedemptionKind>("kind");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<int>("down"); // in the pick list; -1: Esc
    QTest::addColumn<int>("offered");
    QTest::addColumn<QStringList>("line"); // 项目 名称 单位 型号 数量 figure 合计 标志 after the lookup
    // With a single match no pick list is offered and the line is filled at once: count 1, figure
    // 40, total 40.
    QTest::newRow("one gift") << RedemptionKind::ConsumptionAmount << "mj" << 0 << 0
                              << QStringList{"L02", "毛巾", "条", "M", "1", "40", "40", "礼品"};
    QTest::newRow("shared initials: Enter keeps the first")
        << RedemptionKind::Points << "YS" << 0 << 2 << QStringList{"L01", "雨伞", "把", "S", "1", "250", "250", "礼品"};
    QTest::newRow("shared initials: the second chosen")
        << RedemptionKind::Points << "YS" << 1 << 2 << QStringList{"L03", "牙刷", "支", "Y", "1", "20", "20", "礼品"};
    // Cancelling the list leaves the gift columns empty, with count 1, a figure and total of 0 and
    // the 礼品 mark.
    QTest::newRow("shared initials: cancelled") << RedemptionKind::ConsumptionAmount << "YS" << -1 << 2
                                                << QStringList{"", "", "", "", "1", "0", "0", "礼品"};
    QTest::newRow("nothing found") << RedemptionKind::ConsumptionAmount << "ZZ" << 0 << 0
                                   << QStringList{"", "", "", "", "1", "0", "0", "礼品"};
}

void Tst_RedemptionWindows::giftLookupByInitials()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(RedemptionKind, kind);
    QFETCH(QString, initials);
    QFETCH(int, down);
    QFETCH(int, offered);
    QFETCH(QStringList, line);
    TestApp app(engine);
    addGifts(*app.db);
    addMembers(*app.db, 1000);
    std::unique_ptr<RedemptionWindow> w(new RedemptionWindow(*app.ctx, kind));
    w->show();
    MessageBoxCatcher catcher;
    findMember(*w, kCard);
    // The answer object handles the pick list when it opens, moving down the given number of
    // entries or pressing Esc for -1, and records what was offered and which entry was
    // preselected.
    PickListAnswer answer(down);
    addGiftLine(*w, initials);
    QCOMPARE(answer.offered.size(), offered);
    // When a list is offered its first entry is preselected.
    if (offered)
        QCOMPARE(answer.preselected, 0);
    QStringList got;
    for (int c = Gift; c <= Mark; ++c)
        got << cell(*w, 0, c);
    QCOMPARE(got, line);

    // 数量 and the figure recompute 合计; the total follows.
    QVERIFY(typeIntoCell(w->grid(), 0, Count, QStringLiteral("3")));
    QVERIFY(typeIntoCell(w->grid(), 0, PerUnit, QStringLiteral("2.5")));
    QCOMPARE(cell(*w, 0, Total), QStringLiteral("7.5"));
    QCOMPARE(w->totalLabel()->text(), QStringLiteral("合计：7.5"));
    // A non-number in 数量 raises notNumberText once and the cell keeps 3.
    QVERIFY(typeIntoCell(w->grid(), 0, Count, QStringLiteral("x")));
    QCOMPARE(catcher.texts, QStringList{RedemptionLineGrid::notNumberText()});
    QCOMPARE(cell(*w, 0, Count), QStringLiteral("3"));
}

void Tst_RedemptionWindows::saveAndDelete()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addGifts(*app.db);
    addMembers(*app.db, 1000);
    std::unique_ptr<RedemptionWindow> w(new RedemptionWindow(*app.ctx, RedemptionKind::ConsumptionAmount));
    w->show();
    MessageBoxCatcher catcher;
    // With no member and no lines, save and delete do nothing and raise no box.
    trigger(*w, QStringLiteral("TBItem1")); // nothing being edited, no member: nothing
    trigger(*w, QStringLiteral("TB_del"));
    QCOMPARE(catcher.texts, QStringList{});

    findMember(*w, kCard);
    addGiftLine(*w, QStringLiteral("MJ"));
    // The typed line is in the grid only, and nothing is staged until 保存.
    QCOMPARE(rowCount(*app.db, QStringLiteral("m_memxfexf_zcb")), 0);
    trigger(*w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_proname from m_memxfexf_zcb where m_memid = ?"), {kCard})
                 .toString(),
             QStringLiteral("毛巾"));
    // Saving again with nothing changed raises no second box.
    trigger(*w, QStringLiteral("TBItem1")); // stored already: nothing
    QCOMPARE(catcher.texts.size(), 1);

    // "添加" twice without typing leaves no empty line.
    trigger(*w, QStringLiteral("TB_add"));
    // Two presses of 添加 with nothing typed, then 保存, leave one line and one staged row, with no
    // new box.
    trigger(*w, QStringLiteral("TB_add"));
    trigger(*w, QStringLiteral("TBItem1"));
    QCOMPARE(w->lines()->lineCount(), 1);
    QCOMPARE(rowCount(*app.db, QStringLiteral("m_memxfexf_zcb")), 1);
    QCOMPARE(catcher.texts.size(), 1);

    w->grid()->setCurrentIndex(w->lines()->index(0, Gift));
    trigger(*w, QStringLiteral("TB_del"));
    QCOMPARE(catcher.texts.last(), QStringLiteral("删除完成"));
    QCOMPARE(rowCount(*app.db, QStringLiteral("m_memxfexf_zcb")), 0);
    QCOMPARE(w->totalLabel()->text(), QStringLiteral("合计：0"));
    // With no line left, 删除 raises nothing and the box count stays at 2.
    trigger(*w, QStringLiteral("TB_del")); // no line: nothing
    QCOMPARE(catcher.texts.size(), 2);
}

void Tst_RedemptionWindows::completionRefusals_data()
{
    QTest::addColumn<RedemptionKind>("kind");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("gifts");
    QTest::addColumn<QString>("message"); // start of the refusal
    // Without a found member (wrong password), 完成 answers 请先刷卡并输入密码.
    QTest::newRow("no member on display") << RedemptionKind::Points << false << QStringList{} << "请先刷卡并输入密码";
    QTest::newRow("no lines") << RedemptionKind::Points << true << QStringList{} << Redemption::noLinesText();
    QTest::newRow("points short") << RedemptionKind::Points << true << QStringList{"YS"} << "可用积分不足";
    QTest::newRow("consumption amount short") << RedemptionKind::ConsumptionAmount << true
                                              << QStringList{"MJ", "MJ", "MJ"} << "有效消费额不足";
}

void Tst_RedemptionWindows::completionRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(RedemptionKind, kind);
    QFETCH(bool, found);
    QFETCH(QStringList, gifts);
    QFETCH(QString, message);
    TestApp app(engine);
    addGifts(*app.db);
    addMembers(*app.db, 100); // 3 x 40 consumption amount or 250 points are above it
    std::unique_ptr<RedemptionWindow> w(new RedemptionWindow(*app.ctx, kind));
    w->show();
    MessageBoxCatcher catcher;
    findMember(*w, kCard, found ? QStringLiteral("1234") : QStringLiteral("0000"));
    // 0 picks the first YS gift, 雨伞 at 250 points, above the usable 100; three 毛巾 at 40 make 120
    // consumption amount, also above it.
    PickListAnswer answer(0);
    for (const QString &g : gifts)
        addGiftLine(*w, g);
    // The line being typed is stored before the snapshot, so the snapshot compared after the
    // refused 完成 already contains it.
    QVERIFY(w->lines()->storeEditing()); // "完成" stores the line being typed first
    const QStringList before = snapshot(*app.db);
    trigger(*w, QStringLiteral("TB_done"));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(message), qPrintable(catcher.texts.first()));
    QCOMPARE(snapshot(*app.db), before);
    // The refused lines stay in the grid for another try.
    QCOMPARE(w->lines()->lineCount(), gifts.size()); // his lines stay for another try
}

void Tst_RedemptionWindows::pointsConsumptionEndToEnd()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    // The ledger rows take the operator name from the session, 收银员.
    app.session.setOperatorName(QStringLiteral("收银员"));
    addGifts(*app.db);
    addMembers(*app.db, 500);
    // A points line staged for the other member checks that completion leaves it in staging.
    RedemptionLines(*app.db, kOther, RedemptionKind::Points)
        .add(RedemptionLine::fromGift(GiftCatalogue::giftsByInitials(*app.db, QStringLiteral("MJ")).first(),
                                      RedemptionKind::Points, QStringLiteral("收银员"), kDay));
    std::unique_ptr<RedemptionWindow> w(new RedemptionWindow(*app.ctx, RedemptionKind::Points));
    w->show();
    MessageBoxCatcher catcher;

    // The whole redemption from the keyboard: card, password, Enter, two gifts.
    w->panel()->cardBox()->setFocus();
    QTest::keyClicks(w->panel()->cardBox(), kCard);
    QTest::keyClicks(w->panel()->passwordBox(), QStringLiteral("1234"));
    QTest::keyClick(w->panel()->passwordBox(), Qt::Key_Return);
    QVERIFY(w->panel()->member());
    PickListAnswer answer(0); // YS: 雨伞, the first offered
    addGiftLine(*w, QStringLiteral("YS"));
    addGiftLine(*w, QStringLiteral("MJ"));
    QVERIFY(typeIntoCell(w->grid(), 1, Count, QStringLiteral("2")));
    QCOMPARE(w->totalLabel()->text(), QStringLiteral("合计：275"));

    // A screenshot is saved only when the environment variable names a folder and the engine is
    // sqlite.
    const QString dir = qEnvironmentVariable("MEMBERCARD_SCREENSHOT_DIR");
    if (!dir.isEmpty() && engine == QLatin1String("sqlite")) {
        w->resize(760, 520);
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(dir + QStringLiteral("/points_consumption.png")));
    }

    trigger(*w, QStringLiteral("TB_done")); // stores the line being edited first
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("完成")});

    // Ledger: his two lines as typed; staging: only the other member's line.
    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_memid, m_proid, m_proname, m_count, m_jf, m_hjjf, m_bz, "
                                                    "m_czy from m_memjfxf order by id"));
    QStringList ledger;
    while (q.next())
        ledger << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              Money::fromVariant(q.value(3)).toString(), Money::fromVariant(q.value(4)).toString(),
                              Money::fromVariant(q.value(5)).toString(), q.value(6).toString(), q.value(7).toString()}
                      .join(QLatin1Char('|'));
    // Each ledger row carries count, per-unit points (m_jf) and line total (m_hjjf), such as 2 x
    // 12.5 = 25 for 毛巾.
    QCOMPARE(ledger, (QStringList{kCard + "|L01|雨伞|1|250|250|礼品|收银员", kCard + "|L02|毛巾|2|12.5|25|礼品|收银员"}));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_memid from m_memjfxf_zcb")).toString(), kOther);
    QCOMPARE(rowCount(*app.db, QStringLiteral("m_memjfxf_zcb")), 1);

    // Balances: usable points less 275, cumulative points as they were, one count off.
    QCOMPARE(memberMoney(*app.db, kCard, QStringLiteral("m_yxjf")), Money::fromUnits(225 * Money::kScale));
    QCOMPARE(memberMoney(*app.db, kCard, QStringLiteral("m_ljjf")), Money::fromUnits(800 * Money::kScale));
    QCOMPARE(memberCount(*app.db, kCard), 9);
    QCOMPARE(memberMoney(*app.db, kOther, QStringLiteral("m_yxjf")), Money::fromUnits(500 * Money::kScale));

    // The window shows the fresh figures and no lines.
    QCOMPARE(shown(*w, QStringLiteral("m_yxjf")), QStringLiteral("225"));
    QCOMPARE(shown(*w, QStringLiteral("m_count")), QStringLiteral("9"));
    QCOMPARE(w->lines()->lineCount(), 0);
    QCOMPARE(w->totalLabel()->text(), QStringLiteral("合计：0"));

    // A second "完成" has nothing to complete.
    trigger(*w, QStringLiteral("TB_done"));
    // With the staging emptied, the second 完成 answers noLinesText and the usable points stay at
    // 225.
    QCOMPARE(catcher.texts.last(), Redemption::noLinesText());
    QCOMPARE(memberMoney(*app.db, kCard, QStringLiteral("m_yxjf")), Money::fromUnits(225 * Money::kScale));
}

QTEST_MAIN(Tst_RedemptionWindows)
#include "tst_redemption_windows.moc"
