/*
 * Drives the sales windows as an operator would: the consumption window with its settlement
 * dialog, the returns window, the daily closing window and the window registry. Input arrives as
 * key clicks sent to the focused widget and as actions triggered by object name. A polling timer
 * answers the modal item chooser, and `MessageBoxCatcher` records each message text while
 * answering Ok. After each step the tests check both the widgets and the stored rows and balances.
 * Some tests also save screenshots and PDFs for inspection.
 */
#include "app/window_registry.h"
#include "message_box_catcher.h"
#include "reports/report_renderer.h"
#include "reports/report_template.h"
#include "sales/bill_line_grid.h"
#include "sales/bill_lines.h"
#include "sales/consumption_window.h"
#include "sales/daily_closing.h"
#include "sales/daily_closing_window.h"
#include "sales/item_chooser_dialog.h"
#include "sales/returns_window.h"
#include "sales/settlement.h"
#include "sales/settlement_dialog.h"
#include "sales_fixture.h"
#include "test_app.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace SalesFixture;

namespace {

const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");

// If the action is missing, `QVERIFY2` records a failure and returns from this helper only, so the
// calling test keeps running.
void trigger(QWidget *w, const QString &name)
{
    auto *a = w->findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

// Returns "<missing>" when no label has that name, so a comparison fails and shows why instead of
// crashing.
QString valueText(QWidget *w, const char *name)
{
    auto *l = w->findChild<QLabel *>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

QLineEdit *edit(QWidget *w, const char *name)
{
    // Returns null when no line edit has that name; callers dereference the result directly.
    return w->findChild<QLineEdit *>(QLatin1String(name));
}

// Keys go to whatever has the focus, as the operator's keyboard does.
QWidget *focus()
{
    QWidget *f = QApplication::focusWidget();
    // With nothing focused, key clicks would have no target, so the whole run stops here.
    if (!f)
        qFatal("no widget has the focus");
    return f;
}

void keys(const QString &text)
{
    // Each character is sent through `toLatin1`, so only Latin-1 text can be typed this way.
    for (const QChar c : text)
        QTest::keyClick(focus(), c.toLatin1());
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(focus(), k, m);
}

QString cell(BillLineGrid *g, int row, const char *field, int role = Qt::DisplayRole)
{
    // Looks the column up by field name. Display role gives the formatted text, such as "¥70.50";
    // `Qt::EditRole` gives the bare number, such as "25".
    return g->data(g->index(row, g->columnOf(QLatin1String(field))), role).toString();
}

// Answers the pick list of shared initials, once it shows, with `moves` Down
// keys and Enter.
void answerChooser(int moves, QStringList *offered)
{
    // The chooser is modal and blocks the test while it is open, so this timer must be started
    // before the keys that open it; it then fires inside the dialog's event loop. It polls every
    // 20 ms, records every offered entry, then stops and deletes itself. If no chooser ever shows,
    // it keeps polling.
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, moves, offered] {
        auto *d = qobject_cast<ItemChooserDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        auto *list = d->findChild<QListWidget *>(QStringLiteral("items"));
        for (int i = 0; i < list->count(); ++i)
            *offered << list->item(i)->text();
        for (int i = 0; i < moves; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    poll->start();
}

void shoot(QWidget *w, const QString &file)
{
    // Creates the directory if needed; the result of `save` is not checked.
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/") + file);
}

QString sourceTemplate(const QString &file)
{
    // `MEMBERCARD_SOURCE_DIR` comes from the build. Templates are read from its `rpt` folder, not
    // from a deployed copy.
    return QDir(QStringLiteral(MEMBERCARD_SOURCE_DIR)).filePath(QStringLiteral("rpt/") + file);
}

// The member of the complete bill: voucher 30, card 200, 普通卡, with the
// rounding rule 90..100 less 0.5 and the points rules of the class.
void sampleShop(Database &db)
{
    addCatalogue(db);
    addPointsRules(db);
    // Under this rule the sale of 95.5 falls within 90..100, so the receivable is 95 and the
    // discount is 0.5.
    addRounding(db, 90, 100, 0.5);
    // The starting count of 10 lets the tests show that a sale lowers it to 9 and a return leaves
    // it at 10.
    addMember(db, {.card = kCard, .voucher = 30, .cardBalance = 200, .count = 10});
}

std::unique_ptr<ConsumptionWindow> openConsumption(TestApp &app)
{
    auto w = std::make_unique<ConsumptionWindow>(*app.ctx);
    // The `unique_ptr` owns the window, so Qt must not also delete it when it closes.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->activateWindow();
    return w;
}

void lookUp(QWidget *w, const QString &card, const QString &password)
{
    // Both fields are set directly. Only the Return key goes through the event system, and it is
    // what starts the lookup.
    edit(w, "edt_id")->setText(card);
    edit(w, "edt_pwd")->setText(password);
    QTest::keyClick(edit(w, "edt_pwd"), Qt::Key_Return);
}

} // namespace

class Tst_SalesWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void wholeSaleFromTheKeyboard();
    void memberLookupAndCommandConditions();
    void pickListOffersItemsSharingInitials();
    void settlementWarningsAndRefusals();
    void printedBill();
    void returnsGoToTheLedgerNegated();
    void dailyClosing();
    void commandsOpenTheWindows();
};

void Tst_SalesWindows::wholeSaleFromTheKeyboard()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    // Queues the card number that F2 will read from the reader.
    app.reader.push(kCard.toUInt());
    auto w = openConsumption(app);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(w->objectName(), QStringLiteral("TF_memxf"));
    QCOMPARE(w->windowTitle(), QStringLiteral("会员消费"));
    QCOMPARE(edit(w.get(), "edt_id")->echoMode(), QLineEdit::Password);
    QCOMPARE(edit(w.get(), "edt_pwd")->echoMode(), QLineEdit::Password);
    QCOMPARE(valueText(w.get(), "hint"), QStringLiteral("注：F1结算 F3清除"));
    MessageBoxCatcher catcher(QMessageBox::Ok);

    // F2 fills the card field from the reader; the test then moves to the password by Tab, as an
    // operator would.
    key(Qt::Key_F2); // 读卡
    QCOMPARE(edit(w.get(), "edt_id")->text(), kCard);
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit(w.get(), "edt_pwd"));
    keys("1234");
    key(Qt::Key_Return);
    QCOMPARE(valueText(w.get(), "m_name"), QStringLiteral("会员10000001"));
    QCOMPARE(valueText(w.get(), "m_class"), QStringLiteral("普通卡"));
    QCOMPARE(valueText(w.get(), "m_djye"), QStringLiteral("30"));
    QCOMPARE(valueText(w.get(), "m_ckye"), QStringLiteral("200"));
    QCOMPARE(w->member()->classId, QStringLiteral("01"));

    // First line: DL (one item); the focus is on 项目编码 of a new line.
    BillLineGrid *g = w->lines();
    QCOMPARE(g->rowCount(), 1);
    keys("DL");
    key(Qt::Key_Return); // the editor commits its text once the key is handled
    // DL is a single item, so it fills the line without a chooser, at 70.50 for one.
    QTRY_COMPARE(cell(g, 0, "m_proname"), QStringLiteral("打蜡"));
    QCOMPARE(cell(g, 0, "m_je"), QStringLiteral("¥70.50"));

    // Second line: Down appends one; XC is shared by two items, Enter keeps the first.
    key(Qt::Key_Down);
    QCOMPARE(g->rowCount(), 2);
    QStringList offered;
    // Enter with no Down moves keeps the first of the two XC items.
    answerChooser(0, &offered);
    keys("XC");
    key(Qt::Key_Return);
    QTRY_COMPARE(offered.size(), 2);
    QTRY_COMPARE(cell(g, 1, "m_proname"), QStringLiteral("洗车"));
    QTRY_COMPARE(QApplication::focusWidget(), w->lineView()); // back from the pick list
    // Over to 数量, type 2: the amount follows.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right);
    keys("2");
    key(Qt::Key_Return);
    // 2 at 12.5 gives 25.
    QTRY_COMPARE(cell(g, 1, "m_je", Qt::EditRole), QStringLiteral("25"));
    QCOMPARE(BillLines(*app.db, kCard, BillKind::Bill).lines().size(), 1); // the second line is still being edited
    w->resize(900, 520);
    shoot(w.get(), QStringLiteral("memxf_lines.png"));

    // F1 first stores the line still being edited, then opens the settlement dialog.
    key(Qt::Key_F1);
    SettlementDialog *s = w->settlementDialog();
    QVERIFY(s);
    QCOMPARE(s->objectName(), QStringLiteral("TF_jiesuan"));
    QCOMPARE(BillLines(*app.db, kCard, BillKind::Bill).lines().size(), 2); // F1 stored it
    // 70.5 plus 25 gives 95.5. The rounding rule turns this into a receivable of 95 with 0.5 off.
    QCOMPARE(s->field("xfhj")->text(), QStringLiteral("95.5"));
    QCOMPARE(s->field("ysk")->text(), QStringLiteral("95"));
    QCOMPARE(s->field("yh")->text(), QStringLiteral("0.5"));
    QCOMPARE(s->field("yxdj")->text(), QStringLiteral("25"));
    QCOMPARE(s->field("djye")->text(), QStringLiteral("30"));
    QCOMPARE(s->field("ksye")->text(), QStringLiteral("200"));
    // Voucher 20, card 50 and cash 30 make 100 against 95, so the change is 5.
    for (const auto &[name, amount] : {std::pair{"djjs", "20"}, {"kjs", "50"}, {"xjjs", "30"}}) {
        QLineEdit *f = s->field(QLatin1String(name));
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QLatin1String(amount));
    }
    QCOMPARE(s->field("zl")->text(), QStringLiteral("5"));
    // No warning appears, since 20 is within the voucher balance of 30 and 50 is within the card
    // balance of 200.
    QVERIFY(catcher.texts.isEmpty());
    shoot(s, QStringLiteral("jiesuan_change.png"));

    trigger(s, QStringLiteral("TBItem1")); // 结算
    QCOMPARE(catcher.texts, QStringList{"结算完成"});
    QCOMPARE(g->rowCount(), 0); // the bill reloaded: empty
    // After settling, the voucher balance is 30 - 20 = 10 and the card balance is 200 - 50 = 150.
    // The running total grows by the 95.5 bill, and the count drops from 10 to 9.
    QCOMPARE(memberMoney(*app.db, kCard, "m_djye").toString(), QStringLiteral("10"));
    QCOMPARE(memberMoney(*app.db, kCard, "m_ckye").toString(), QStringLiteral("150"));
    QCOMPARE(memberMoney(*app.db, kCard, "m_ljxfe").toString(), QStringLiteral("95.5"));
    QCOMPARE(memberMoney(*app.db, kCard, "m_yxjf").toString(), QStringLiteral("4.5"));
    QCOMPARE(memberCount(*app.db, kCard), 9);
    // Both bill lines reach the ledger, and `m_memproxf_zcb` is left empty.
    QCOMPARE(rowCount(*app.db, "m_memproxf"), 2);
    QCOMPARE(rowCount(*app.db, "m_memproxf_zcb"), 0);
    QCOMPARE(Money::fromVariant(Sql::scalar(*app.db, "select m_ysk from m_memxfjzb where m_memid = ?", {kCard})).toString(),
             QStringLiteral("95"));
    QVERIFY(!s->findChild<QAction *>(QStringLiteral("TBItem1"))->isEnabled()); // no second settlement
    s->close();
}

void Tst_SalesWindows::memberLookupAndCommandConditions()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    // The second member's card is reported lost (挂失) and has an open bill line, while the main
    // member has a return line. The loop shows that none of these is loaded or shown while lookup
    // fails.
    addMember(*app.db, {.card = kOther, .status = QStringLiteral("挂失")});
    BillLines(*app.db, kOther, BillKind::Bill).add(BillLine::noItem("x", kDay));
    BillLines(*app.db, kCard, BillKind::Return).add(BillLine::noItem("x", kDay));
    auto w = openConsumption(app);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    MessageBoxCatcher catcher(QMessageBox::Ok);

    // Three failed lookups: a wrong password, a lost card and an unknown card. In each case the
    // window keeps no member, the add, save and delete actions do nothing, and no message appears.
    for (const auto &[card, password] : {std::pair{kCard, QStringLiteral("9999")}, {kOther, QStringLiteral("1234")},
                                         {QStringLiteral("55"), QStringLiteral("1234")}}) {
        lookUp(w.get(), card, password);
        QVERIFY(!w->member());
        QCOMPARE(valueText(w.get(), "m_name"), QString());
        trigger(w.get(), "TB_add");
        trigger(w.get(), "TBItem1");
        trigger(w.get(), "TB_del");
        QCOMPARE(w->lines()->rowCount(), 0);
    }
    QVERIFY(catcher.texts.isEmpty()); // silent
    // Calling `settle` directly, rather than through the action, is the one path that reports the
    // missing member.
    w->settle();
    QCOMPARE(catcher.texts, QStringList{ConsumptionWindow::noMemberText()});
    catcher.texts.clear();

    lookUp(w.get(), kCard, "1234");
    QVERIFY(w->member());
    QCOMPARE(w->lines()->rowCount(), 1); // a new line to type into; the return line is not this bill
    trigger(w.get(), "TBItem1"); // nothing typed: nothing stored, no message
    trigger(w.get(), "TB_del");  // nothing stored: nothing to delete
    QVERIFY(catcher.texts.isEmpty());
    trigger(w.get(), "TB_add");
    // Column 0 takes the item code; setting it through the model stands in for typing.
    w->lines()->setData(w->lines()->index(0, 0), QStringLiteral("DL"));
    trigger(w.get(), "TBItem1");
    QCOMPARE(catcher.texts, QStringList{"保存完成"});
    trigger(w.get(), "TB_add");
    w->lines()->setData(w->lines()->index(1, 0), QStringLiteral("DL"));
    // A quantity that is not an integer is refused: `setData` returns false and the notice is
    // shown.
    QVERIFY(!w->lines()->setData(w->lines()->index(1, 4), QStringLiteral("x"))); // quantity not a number
    QCOMPARE(catcher.texts.last(), BillLineGrid::notIntegerText());
    trigger(w.get(), "TBItem1");
    // The second save stores the second DL line, giving two stored lines.
    QCOMPARE(BillLines(*app.db, kCard, BillKind::Bill).lines().size(), 2);

    w->activateWindow(); // the message boxes took the focus
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // F3 clears the card, password, loaded member and shown lines, but keeps the stored lines.
    QTest::keyClick(w.get(), Qt::Key_F3);
    QCOMPARE(edit(w.get(), "edt_id")->text(), QString());
    QCOMPARE(edit(w.get(), "edt_pwd")->text(), QString());
    QVERIFY(!w->member());
    QCOMPARE(w->lines()->rowCount(), 0);
    lookUp(w.get(), kCard, "1234"); // the lines come back
    QCOMPARE(w->lines()->rowCount(), 2);
    // Delete removes the stored line at the current row, so a current row must be set first.
    w->lineView()->setCurrentIndex(w->lines()->index(0, 0));
    catcher.texts.clear();
    trigger(w.get(), "TB_del");
    QCOMPARE(catcher.texts, QStringList{"删除完成"});
    QCOMPARE(BillLines(*app.db, kCard, BillKind::Bill).lines().size(), 1);
    // Delete touched only this member's bill; the other member's bill and this member's return
    // line remain.
    QCOMPARE(BillLines(*app.db, kOther, BillKind::Bill).lines().size(), 1);
    QCOMPARE(BillLines(*app.db, kCard, BillKind::Return).lines().size(), 1);
}

void Tst_SalesWindows::pickListOffersItemsSharingInitials()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    auto w = openConsumption(app);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    lookUp(w.get(), kCard, "1234");
    QStringList offered;
    // Answering with one Down then Enter picks the second of the two XC items.
    answerChooser(1, &offered); // Down, Enter: the second item
    keys("XC");
    key(Qt::Key_Return);
    QTRY_COMPARE(cell(w->lines(), 0, "m_proname"), QStringLiteral("香草茶"));
    QCOMPARE(offered.size(), 2);
    QVERIFY(offered.first().contains(QStringLiteral("洗车")));
    // The second XC item is priced at 8.
    QCOMPARE(cell(w->lines(), 0, "m_je", Qt::EditRole), QStringLiteral("8"));
}

void Tst_SalesWindows::settlementWarningsAndRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    BillLines bill(*app.db, kCard, BillKind::Bill);
    // Two washes at 12.5 plus one DL at 70.5 give 95.5, so the receivable is 95.
    BillLine wash = BillLine::fromItem(ItemLookup::byInitials(*app.db, "XC", "01").first(), "admin", kDay);
    wash.setCount(2);
    bill.add(wash);
    bill.add(BillLine::fromItem(ItemLookup::byInitials(*app.db, "DL", "01").first(), "admin", kDay));
    auto w = openConsumption(app);
    lookUp(w.get(), kCard, "1234");
    SettlementDialog *s = w->settle();
    QVERIFY(s);
    QCOMPARE(w->settle(), s); // one settlement window at a time
    MessageBoxCatcher catcher(QMessageBox::Ok);
    const QStringList before = snapshot(*app.db);

    s->field("djjs")->selectAll();
    // The warning is raised as each character is typed, checked against the voucher balance of 30.
    QTest::keyClicks(s->field("djjs"), "40"); // "4": within, "40": above the voucher balance
    QCOMPARE(catcher.texts, QStringList{Settlement::voucherOverBalanceText()});
    s->field("kjs")->selectAll();
    QTest::keyClicks(s->field("kjs"), "300");
    QCOMPARE(catcher.texts.count(Settlement::cardOverBalanceText()), 1); // "3", "30": within; "300": above
    // While a payment is over its balance, no change is computed.
    QCOMPARE(s->field("zl")->text(), QStringLiteral("0")); // no change computed
    catcher.texts.clear();
    // Save refuses with the first problem only, the voucher warning, and writes nothing.
    trigger(s, "TBItem1");
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(catcher.texts.first(), Settlement::voucherOverBalanceText());
    QCOMPARE(snapshot(*app.db), before);

    // Payments that do not cover the receivable: no change, and refused.
    for (const char *name : {"djjs", "kjs"}) {
        s->field(QLatin1String(name))->selectAll();
        QTest::keyClicks(s->field(QLatin1String(name)), "0");
    }
    s->field("xjjs")->selectAll();
    QTest::keyClicks(s->field("xjjs"), "80");
    QCOMPARE(s->field("zl")->text(), QStringLiteral("0"));
    catcher.texts.clear();
    trigger(s, "TBItem1");
    QCOMPARE(catcher.texts, QStringList{Settlement::notCoveredText()});
    QCOMPARE(snapshot(*app.db), before);
    s->field("xjjs")->selectAll();
    // Cash of 100 against 95 gives change 5, confirming the field is back to normal.
    QTest::keyClicks(s->field("xjjs"), "100");
    QCOMPARE(s->field("zl")->text(), QStringLiteral("5"));

    // Another workstation spends the card meanwhile: the fresh balance decides.
    s->field("xjjs")->selectAll();
    QTest::keyClicks(s->field("xjjs"), "0");
    s->field("kjs")->selectAll();
    QTest::keyClicks(s->field("kjs"), "95");
    // The balance is changed directly in the database behind the open dialog. Save must then
    // refuse the card payment of 95 against the stored 10, write no settlement, and keep both bill
    // lines.
    TestDb::exec(*app.db, "update m_memmsg set m_ckye = 10 where m_id = ?", {kCard});
    catcher.texts.clear();
    trigger(s, "TBItem1");
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.first() != Settlement::doneText());
    QCOMPARE(rowCount(*app.db, "m_memxfjzb"), 0);
    QCOMPARE(memberMoney(*app.db, kCard, "m_ckye").toString(), QStringLiteral("10"));
    QCOMPARE(w->lines()->rowCount(), 2);
}

void Tst_SalesWindows::printedBill()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    BillLines bill(*app.db, kCard, BillKind::Bill);
    BillLine wash = BillLine::fromItem(ItemLookup::byInitials(*app.db, "XC", "01").first(), "admin", kDay);
    wash.setCount(2);
    bill.add(wash);
    bill.add(BillLine::fromItem(ItemLookup::byInitials(*app.db, "DL", "01").first(), "admin", kDay));
    auto w = openConsumption(app);
    lookUp(w.get(), kCard, "1234");
    SettlementDialog *s = w->settle();
    QVERIFY(s);
    // The bill number set here must appear in the rendered text.
    s->field("edt_dh")->setText("D-001");
    for (const auto &[name, amount] : {std::pair{"djjs", "20"}, {"kjs", "50"}, {"xjjs", "30"}}) {
        s->field(QLatin1String(name))->selectAll();
        QTest::keyClicks(s->field(QLatin1String(name)), QLatin1String(amount));
    }
    // The same data feeds both the text check below and the PDF export.
    const ReportData data = s->billData();
    QCOMPARE(data.variables.value("ysk").toDouble(), 95.0);
    QCOMPARE(data.variables.value("mem").toString(), QStringLiteral("会员10000001"));
    const QString text =
        ReportRenderer(ReportTemplate::load(sourceTemplate(SettlementDialog::a4Template())), data).renderText();
    // The template prints amounts to two places, such as 95.5 printed as 95.50. The balances after
    // settlement come to 30 - 20 = 10 on voucher and 200 - 50 = 150 on card.
    for (const char *expected : {"会员10000001", "D-001", "洗车", "打蜡", "消费金额合计：95.50", "应收款：95.00",
                                 "找零金额：5.00", "结算后代金余额：10.00", "结算后卡上余额：150.00", "本单积分：4.5"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    if (engine == QLatin1String("sqlite")) { // the pages to look at, once
        for (const auto &[tpl, file] : {std::pair{SettlementDialog::a4Template(), QStringLiteral("jiezhangdan_a4")},
                                        {SettlementDialog::receiptTemplate(), QStringLiteral("jiezhangdan_80mm")}}) {
            const QString pdf = QStringLiteral("/tmp/shots/%1.pdf").arg(file);
            QVERIFY(ReportRenderer(ReportTemplate::load(sourceTemplate(tpl)), data).exportPdf(pdf));
            // A size of more than 1000 bytes shows the export wrote real pages, not an empty file.
            QVERIFY(QFileInfo(pdf).size() > 1000);
        }
    }
}

void Tst_SalesWindows::returnsGoToTheLedgerNegated()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    // An open bill line for the same member, which the return must leave in place.
    BillLines(*app.db, kCard, BillKind::Bill).add(BillLine::noItem("x", kDay)); // his open bill stays
    auto w = std::make_unique<ReturnsWindow>(*app.ctx);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("TF_memtuihuo"));
    QCOMPARE(w->windowTitle(), QStringLiteral("会员退货"));
    QStringList captions;
    for (QAction *a : w->findChild<QToolBar *>()->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{"添加", "保存", "删除", "关闭"}));
    MessageBoxCatcher catcher(QMessageBox::Ok);
    const QStringList before = snapshot(*app.db);
    // With no member loaded, save is silent and changes no row.
    trigger(w.get(), "TBItem1"); // no member: nothing
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(snapshot(*app.db), before);

    lookUp(w.get(), kCard, "1234");
    QCOMPARE(w->lines()->rowCount(), 1); // a new return line, not his open bill
    w->lines()->setData(w->lines()->index(0, 0), QStringLiteral("DL"));
    // DL with a quantity of 2 is stored in the ledger as -2 at 70.5, an amount of -141. The card
    // balance and the count stay at 200 and 10.
    w->lines()->setData(w->lines()->index(0, 4), QStringLiteral("2"));
    trigger(w.get(), "TBItem1");
    QCOMPARE(catcher.texts, QStringList{"退货完成"});
    QCOMPARE(w->lines()->rowCount(), 0);
    QSqlQuery q = Sql::exec(*app.db, "select m_count, m_je, m_dj from m_memproxf where m_memid = ?", {kCard});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), -2);
    QCOMPARE(Money::fromVariant(q.value(1)).toString(), QStringLiteral("-141"));
    QCOMPARE(Money::fromVariant(q.value(2)).toString(), QStringLiteral("70.5"));
    QVERIFY(!q.next());
    QCOMPARE(memberMoney(*app.db, kCard, "m_ckye").toString(), QStringLiteral("200"));
    QCOMPARE(memberCount(*app.db, kCard), 10);
    QCOMPARE(BillLines(*app.db, kCard, BillKind::Bill).lines().size(), 1);

    catcher.texts.clear();
    // Unlike the consumption window, an empty save here still reports completion, though no ledger
    // row is added.
    trigger(w.get(), "TBItem1"); // no lines: nothing written, still done
    QCOMPARE(catcher.texts, QStringList{"退货完成"});
    QCOMPARE(rowCount(*app.db, "m_memproxf"), 1);
}

void Tst_SalesWindows::dailyClosing()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    sampleShop(*app.db);
    addMember(*app.db, {.card = kOther, .voucher = 0, .cardBalance = 2000});
    // Settlements are committed with today's date, which is also the date the window selects by
    // default.
    const QDate today = QDate::currentDate();
    for (const auto &[card, cardPay] : {std::pair{kCard, "10"}, {kOther, "1234.5"}}) {
        BillLines bill(*app.db, card, BillKind::Bill);
        BillLine l = BillLine::fromItem(ItemLookup::byInitials(*app.db, "DL", "01").first(), "admin", today);
        l.setCount(20); // 1410
        bill.add(l);
        Settlement s = Settlement::open(*app.db, card);
        SettlementInput in;
        in.card = QLatin1String(cardPay);
        // Cash is the receivable less the card payment. For 1410 this gives 1400 for the first
        // member and 175.5 for the second.
        in.cash = (s.amounts().receivable - *Money::parse(in.card)).toString();
        s.commit(in, "admin", today);
    }
    auto w = std::make_unique<DailyClosingWindow>(*app.ctx);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("TF_qtrj"));
    QCOMPARE(w->windowTitle(), QStringLiteral("前台日结算"));
    QCOMPARE(w->dateBox()->objectName(), QStringLiteral("Today"));
    QCOMPARE(w->dateBox()->date(), today);
    QAbstractItemModel *m = w->grid()->model();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"姓名", "应收", "实收现金", "卡结", "代结", "抹零", "优惠"}));

    trigger(w.get(), "TBItem1");
    QCOMPARE(m->rowCount(), 2);
    // Row 1 holds the second member: card payment 1234.50 and cash 175.50.
    QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("1234.50"));
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("175.50"));
    // "0.00;-,0.00": thousands separators on negative amounts only.
    QCOMPARE(w->sumLabel("应收金额")->text(), QStringLiteral("2820.00"));
    QCOMPARE(w->sumLabel("卡结算")->text(), QStringLiteral("1244.50"));
    QCOMPARE(w->sumLabel("实收金额")->text(), QStringLiteral("1575.50"));
    QCOMPARE(w->sumLabel("代金结算")->text(), QStringLiteral("0.00"));
    // Each total label must also carry an accessible name.
    QVERIFY(!w->sumLabel("应收金额")->accessibleName().isEmpty());
    const QString text = ReportRenderer(ReportTemplate::load(sourceTemplate("qtrj.rmf")), w->reportData()).renderText();
    QVERIFY(text.contains(QStringLiteral("2820.00")));
    QVERIFY(text.contains(today.toString(QStringLiteral("yyyy-MM-dd"))));

    // No settlements fall on yesterday, so the grid is empty and the totals are zero.
    w->dateBox()->setDate(today.addDays(-1));
    trigger(w.get(), "TBItem1");
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(w->sumLabel("应收金额")->text(), QStringLiteral("0.00"));
}

void Tst_SalesWindows::commandsOpenTheWindows()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    // While each window is open the main window is disabled, and closing the window enables it
    // again. The registry may drop the instance only after the close has been handled, which is
    // why `QTRY_VERIFY` is used.
    for (const char *name : {"TF_memxf", "TF_memtuihuo", "TF_qtrj"}) {
        ChildWindow *w = registry.open(QLatin1String(name));
        QVERIFY2(w, name);
        QCOMPARE(w->objectName(), QLatin1String(name));
        QVERIFY(!app.mainWindow.isEnabled());
        w->close();
        QVERIFY(app.mainWindow.isEnabled());
        QTRY_VERIFY(!registry.instance(QLatin1String(name)));
    }
}

QTEST_MAIN(Tst_SalesWindows)
#include "tst_sales_windows.moc"
