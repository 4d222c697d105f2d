/*
 * Tests the member register window against every database engine row from TestDb, building a fresh
 * TestApp for each test and driving the window through named toolbar actions, edit boxes and the
 * card reader queue the way an operator would. The helpers find a box by object name (an editable
 * combo box counts through its line edit), type into it, trigger toolbar actions and count table
 * rows; fillNewMember carries a registration up to the save. Each test then checks the message
 * boxes caught by MessageBoxCatcher, the cursor state, and the rows in the database. Tests of
 * refusals compare a database snapshot from before and after to show that nothing was written.
 */
#include "members/member_register_window.h"
#include "members/photo_camera.h"
#include "members/photo_frame.h"
#include "member_fixture.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace MemberFixture;

namespace {

// Returns the QLineEdit with this object name or, failing that, the line edit of a combo box with
// that name, so class and search combos can be typed into like plain boxes; returns null if
// neither exists or the combo is not editable.
QLineEdit *edit(QWidget *w, const QString &name)
{
    auto *e = w->findChild<QLineEdit *>(name);
    if (!e) {
        if (auto *combo = w->findChild<QComboBox *>(name))
            e = combo->lineEdit();
    }
    return e;
}

// Types `text` into a box as the operator would (Chinese included).
void type(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *e = edit(w, name);
    // A failed QVERIFY2 here only leaves this helper; the calling test records the failure and
    // keeps running.
    QVERIFY2(e, qPrintable(name));
    // Selecting first makes the typed text replace what the box held instead of being appended.
    e->selectAll();
    // Empty text cannot be sent as a key event, so Delete on the selection clears the box.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

QString text(QWidget *w, const QString &name)
{
    QLineEdit *e = edit(w, name);
    // A missing box gives a marker text that names it, so a QCOMPARE failure says which box is
    // absent instead of crashing.
    return e ? e->text() : QStringLiteral("<missing %1>").arg(name);
}

void press(QWidget *w, const QString &action)
{
    // Actions are matched by object name (such as TBItem1 or TB_add), not by their caption; only
    // the first match is triggered.
    for (QAction *a : w->findChild<QToolBar *>(QStringLiteral("toolbar"))->actions()) {
        if (a->objectName() == action) {
            a->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no toolbar item ") + action));
}

int count(Database &db, const char *table)
{
    // The table name is always one of the tests' own literals, put straight into the statement.
    return Sql::scalar(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
}

// A new member typed in up to the save: card from the reader, password twice,
// name, class 金卡 (fees 50 and 200), received 40 and 180.
void fillNewMember(MemberRegisterWindow *w, TestApp &app, quint32 chip = 4294967295u)
{
    // "TB_add" puts the cursor into Insert, so the values typed below belong to a new row.
    press(w, QStringLiteral("TB_add"));
    // The number is queued before "TB_xk" reads it; registerWritesRowAndFeeRows shows it becoming
    // m_id as the decimal text "4294967295".
    app.reader.push(chip);
    press(w, QStringLiteral("TB_xk"));
    type(w, QStringLiteral("pwd1"), QStringLiteral("1234"));
    type(w, QStringLiteral("pwd2"), QStringLiteral("1234"));
    type(w, QStringLiteral("m_name"), QStringLiteral("张三"));
    type(w, QStringLiteral("m_mobile"), QStringLiteral("13900000009"));
    type(w, QStringLiteral("db_bz"), QStringLiteral("朋友介绍"));
    // Choosing 金卡 fills the due boxes with 50 and 200 (see classChoiceFillsFees), so the due total
    // is 250.
    type(w, QStringLiteral("dbcomb_cls"), QStringLiteral("金卡"));
    // Received 40 + 180 = 220 against 250 due gives the 30 discount checked after the save.
    type(w, QStringLiteral("db_sssxf"), QStringLiteral("40"));
    type(w, QStringLiteral("db_sshf"), QStringLiteral("180"));
}

} // namespace

// Each slot runs once for each engine row, which it reads with QFETCH_GLOBAL.
class Tst_MemberRegisterWindow : public QObject {
    Q_OBJECT

private slots:
    // Global data: one row per database engine, each fetched in the tests as "engine".
    void initTestCase_data() { TestDb::addEngineRows(); }

    void layoutListAndToolbar();
    void registerWritesRowAndFeeRows();
    void classChoiceFillsFees();
    void failedFeeRowUndoesRegistration();
    void cardReadWhileBrowsingIsOnlyShown();
    void changedPasswordNeedsConfirmation();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void findMovesToMember();
    void importStoresBmpAndBadFileChangesNothing();
    void deleteSaysDone();
};

void Tst_MemberRegisterWindow::layoutListAndToolbar()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("TF_memmsg"));
    QCOMPARE(w->windowTitle(), QStringLiteral("会员信息"));
    // The window opens its members cursor in large (paged) mode, which also keeps blob columns out
    // of its model.
    QVERIFY(w->members()->isLarge());

    QStringList bar;
    for (QAction *a : w->findChild<QToolBar *>(QStringLiteral("toolbar"))->actions())
        bar << a->text();
    // Captions in display order; press() finds the same actions by object name instead.
    QCOMPARE(bar, (QStringList{"写卡", "第一条", "上一条", "下一条", "最后一条", "添加", "保存", "删除", "关闭"}));

    auto *pages = w->findChild<QTabWidget *>(QStringLiteral("pages"));
    QCOMPARE(pages->tabText(0), QStringLiteral("编辑区"));
    QCOMPARE(pages->tabText(1), QStringLiteral("列表区"));
    QStringList labels;
    // Only labels with a buddy are counted, each as "caption=box name", so every caption is
    // checked against the box it focuses.
    for (QLabel *l : pages->widget(0)->findChildren<QLabel *>())
        if (l->buddy())
            labels << l->text() + QLatin1Char('=') + l->buddy()->objectName();
    for (const char *pair : {"卡号：=code", "密码：=pwd1", "确认密码：=pwd2", "姓名：=m_name", "性别：=m_sex",
                             "会员类别：=dbcomb_cls", "学历：=m_xl", "身份证号：=m_sfz", "职业：=m_zy",
                             "Email：=m_email", "地址：=m_dz", "固话：=m_phone", "手机：=m_mobile", "业务员：=m_ywy",
                             "备注：=db_bz", "出生日：=m_birthday", "应收手续费：=db_yssxf", "应缴会费：=db_yjhf",
                             "应收金额：=db_ysje", "实收手续费：=db_sssxf", "实收会费：=db_sshf", "优惠金额：=db_yhje"})
        QVERIFY2(labels.contains(QString::fromUtf8(pair)), pair);
    // The card number box echoes as a password, so the number is not shown on screen.
    QCOMPARE(edit(w, QStringLiteral("code"))->echoMode(), QLineEdit::Password);
    for (const char *b : {"拍照", "保存", "导入"}) {
        bool found = false;
        for (QPushButton *p : pages->widget(0)->findChildren<QPushButton *>())
            found = found || p->text() == QString::fromUtf8(b);
        QVERIFY2(found, b);
    }

    // The list: the Part's columns in order, never the card number or the photo.
    auto *list = w->findChild<QTableView *>(QStringLiteral("memberGrid"));
    QStringList columns;
    // Walks the header in visual order through logicalIndex and skips hidden columns, so the list
    // is checked as the operator sees it.
    for (int v = 0; v < list->horizontalHeader()->count(); ++v) {
        const int logical = list->horizontalHeader()->logicalIndex(v);
        if (!list->isColumnHidden(logical))
            columns << list->model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(columns, (QStringList{"姓名", "性别", "类别", "学历", "身份证", "职业", "Email", "地址", "电话", "手机",
                                   "业务员", "备注", "出生日"}));
    // -1 means the photo column is not in the list model at all, not merely hidden.
    QCOMPARE(w->members()->model()->fieldIndex(QStringLiteral("m_image")), -1);

    // "保存" while browsing writes nothing and still says so.
    MessageBoxCatcher catcher;
    // TBItem1 is the action pressed as "保存"; with nothing changed, only the message appears.
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(count(*app.db, "m_memmsg"), 0);
    w->close();
}

void Tst_MemberRegisterWindow::registerWritesRowAndFeeRows()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    fillNewMember(w, app);
    // The queued chip value is stored as m_id in decimal form.
    QCOMPARE(w->members()->value(QStringLiteral("m_id")).toString(), QStringLiteral("4294967295"));
    // Due total: fee 50 + dues 200 = 250.
    QCOMPARE(text(w, QStringLiteral("db_ysje")), QStringLiteral("250"));

    MessageBoxCatcher catcher;
    // Taken before the save, so the expiry can be checked to lie within 2 seconds of this time
    // plus 12 months.
    const QDateTime before = QDateTime::currentDateTime();
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    // A successful store of an insert returns the cursor to Browse.
    QCOMPARE(w->members()->state(), RecordCursor::State::Browse);
    QCOMPARE(text(w, QStringLiteral("db_ysje")), QStringLiteral("250"));
    // Discount: 250 due - (40 + 180) received = 30.
    QCOMPARE(text(w, QStringLiteral("db_yhje")), QStringLiteral("30"));

    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_id, m_pwd, m_name, m_class, m_yxq, m_count, m_zcrq, "
                                                     "m_dqrq, m_zt, m_ckye from m_memmsg"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("4294967295"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("1234"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("金卡"));
    // Twelve months of validity and a count of 10 come from the 金卡 class row that addClass added.
    QCOMPARE(q.value(4).toInt(), 12);
    QCOMPARE(q.value(5).toInt(), 10);
    // The registration date is stored as today at midnight, while the expiry keeps the time of
    // day.
    QCOMPARE(q.value(6).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    const QDateTime expires = q.value(7).toDateTime();
    QVERIFY2(qAbs(expires.secsTo(before.addMonths(12))) <= 2, qPrintable(expires.toString(Qt::ISODate)));
    QCOMPARE(q.value(8).toString(), QStringLiteral("正常"));
    QCOMPARE(q.value(9).toDouble(), 0.0);
    QVERIFY(!q.next());

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // One ledger row per fee: dues 200 received 180 and card fee 50 received 40, each with the
    // whole discount 30, the remark, operator and today's date.
    QCOMPARE(feeRows(*app.db), (QStringList{
        QStringLiteral("4294967295|200|180|30|朋友介绍|会费|admin|") + today,
        QStringLiteral("4294967295|50|40|30|朋友介绍|办卡手续费|admin|") + today}));

    // Saving again while browsing writes nothing more.
    press(w, QStringLiteral("TBItem1"));
    // A save with no changes adds no ledger rows and no second member.
    QCOMPARE(count(*app.db, "m_memsxf"), 2);
    QCOMPARE(count(*app.db, "m_memmsg"), 1);
    w->close();
}

void Tst_MemberRegisterWindow::classChoiceFillsFees()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    addMember(*app.db, QStringLiteral("1001"), QStringLiteral("李四"), QStringLiteral("110"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    // The class combo lists exactly the one class in the table.
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("dbcomb_cls"))->count(), 1);

    // The register opens on the stored member 1001, so choosing a class starts an edit of that
    // row.
    type(w, QStringLiteral("dbcomb_cls"), QStringLiteral("金卡"));
    QCOMPARE(w->members()->state(), RecordCursor::State::Edit);
    // Each class fee fills both its due box and its received box.
    for (const char *box : {"db_yssxf", "db_sssxf"})
        QCOMPARE(text(w, QLatin1String(box)), QStringLiteral("50"));
    for (const char *box : {"db_yjhf", "db_sshf"})
        QCOMPARE(text(w, QLatin1String(box)), QStringLiteral("200"));
    // Months and count are copied from the class into the row buffer along with the fees.
    QCOMPARE(w->members()->value(QStringLiteral("m_yxq")).toInt(), 12);
    QCOMPARE(w->members()->value(QStringLiteral("m_count")).toInt(), 10);

    // A class nobody has empties the four boxes and gives 0; saving is then refused.
    type(w, QStringLiteral("dbcomb_cls"), QStringLiteral("无此类别"));
    for (const char *box : {"db_yssxf", "db_sssxf", "db_yjhf", "db_sshf"})
        QVERIFY2(text(w, QLatin1String(box)).isEmpty(), box);
    QCOMPARE(w->members()->value(QStringLiteral("m_yxq")).toInt(), 0);
    QCOMPARE(w->members()->value(QStringLiteral("m_count")).toInt(), 0);
    const QString before = snapshot(*app.db);
    MessageBoxCatcher catcher;
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts.size(), 1);
    // The empty fee boxes are refused as non-numeric, with a single message.
    QVERIFY2(catcher.texts.at(0).contains(QStringLiteral("不是有效的数字")), qPrintable(catcher.texts.at(0)));
    QCOMPARE(snapshot(*app.db), before);
    // The refused save keeps the edit open, so the operator can correct it.
    QCOMPARE(w->members()->state(), RecordCursor::State::Edit);
    w->close();
}

void Tst_MemberRegisterWindow::failedFeeRowUndoesRegistration()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    fillNewMember(w, app);

    // The fee ledger is gone when the registration is stored: nothing stays.
    TestDb::exec(*app.db, QStringLiteral("alter table m_memsxf rename to m_memsxf_gone"));
    MessageBoxCatcher catcher;
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.at(0) != QStringLiteral("保存完成"));
    QCOMPARE(count(*app.db, "m_memmsg"), 0);
    // The cursor stays in Insert with its values, so the same registration can be saved again.
    QCOMPARE(w->members()->state(), RecordCursor::State::Insert);

    // Once the ledger is back, the same registration goes through whole.
    TestDb::exec(*app.db, QStringLiteral("alter table m_memsxf_gone rename to m_memsxf"));
    catcher.texts.clear();
    // The same buffer, saved again, now writes the member and both fee rows.
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(count(*app.db, "m_memmsg"), 1);
    QCOMPARE(count(*app.db, "m_memsxf"), 2);
    w->close();
}

void Tst_MemberRegisterWindow::cardReadWhileBrowsingIsOnlyShown()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    addMember(*app.db, QStringLiteral("1001"), QStringLiteral("李四"), QStringLiteral("110"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    app.reader.push(555u);
    // A card read while browsing only fills the card box; the cursor does not enter an edit.
    press(w, QStringLiteral("TB_xk"));
    QCOMPARE(text(w, QStringLiteral("code")), QStringLiteral("555"));
    QCOMPARE(w->members()->state(), RecordCursor::State::Browse);
    // Editing the row brings its own number back; the read one is not stored.
    type(w, QStringLiteral("m_mobile"), QStringLiteral("13700000000"));
    // Starting an edit reloads the boxes from the row, so the card box shows 1001 again and the
    // read number is dropped.
    QCOMPARE(text(w, QStringLiteral("code")), QStringLiteral("1001"));
    QCOMPARE(w->members()->value(QStringLiteral("m_id")).toString(), QStringLiteral("1001"));
    w->close();
}

void Tst_MemberRegisterWindow::changedPasswordNeedsConfirmation()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    const qint64 id = addMember(*app.db, QStringLiteral("1001"), QStringLiteral("李四"), QStringLiteral("110"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    // Choosing the class first gives the fee boxes numbers; empty fee boxes would refuse the save
    // on their own.
    type(w, QStringLiteral("dbcomb_cls"), QStringLiteral("金卡"));
    // Only the first password box changes, so the two boxes differ.
    type(w, QStringLiteral("pwd1"), QStringLiteral("9999"));

    const QString before = snapshot(*app.db);
    MessageBoxCatcher catcher;
    press(w, QStringLiteral("TBItem1"));
    // The mismatch is refused with only this message, and the snapshot shows nothing was written.
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("密码不一致")});
    QCOMPARE(snapshot(*app.db), before);

    // Surrounding spaces are trimmed before the two passwords are compared.
    type(w, QStringLiteral("pwd2"), QStringLiteral(" 9999 ")); // blanks around it do not count
    catcher.texts.clear();
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(row(*app.db, id).value(QStringLiteral("m_pwd")).toString(), QStringLiteral("9999"));
    // This store of the member also writes two ledger rows for the class fees.
    QCOMPARE(count(*app.db, "m_memsxf"), 2);

    // Other changes to a member need no confirmation.
    type(w, QStringLiteral("m_mobile"), QStringLiteral("13700000000"));
    catcher.texts.clear();
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(row(*app.db, id).value(QStringLiteral("m_mobile")).toString(), QStringLiteral("13700000000"));
    w->close();
}

void Tst_MemberRegisterWindow::refusalsWriteNothing_data()
{
    // Each row names a fault to inject into an otherwise valid registration and a part of the
    // expected message.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("fee not a number") << "fee" << "不是有效的数字";
    QTest::newRow("passwords differ") << "password" << "密码不一致";
    QTest::newRow("card of another member") << "taken" << "已被其他会员使用";
    QTest::newRow("empty card") << "empty" << "请输入卡号";
    // Twelve characters is the widest card number accepted.
    QTest::newRow("card too wide") << "wide" << "卡号不能超过12个字符";
}

void Tst_MemberRegisterWindow::refusalsWriteNothing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    // This member already holds card 4294967295, which the "taken" case copies into the new row.
    addMember(*app.db, QStringLiteral("4294967295"), QStringLiteral("李四"), QStringLiteral("110"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    // Card 77 is free, so without the injected fault this registration would save.
    fillNewMember(w, app, 77u);
    if (fault == QLatin1String("fee"))
        type(w, QStringLiteral("db_sshf"), QStringLiteral("18O"));
    else if (fault == QLatin1String("password"))
        type(w, QStringLiteral("pwd2"), QStringLiteral("4321"));
    else if (fault == QLatin1String("taken"))
        w->members()->setValue(QStringLiteral("m_id"), QStringLiteral("4294967295"));
    else if (fault == QLatin1String("empty"))
        type(w, QStringLiteral("code"), QString());
    else
        w->members()->setValue(QStringLiteral("m_id"), QStringLiteral("1234567890123"));

    const QString before = snapshot(*app.db);
    MessageBoxCatcher catcher;
    press(w, QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.at(0).contains(message), qPrintable(catcher.texts.at(0)));
    QCOMPARE(snapshot(*app.db), before);
    // Every refusal leaves the new row in Insert with its values.
    QCOMPARE(w->members()->state(), RecordCursor::State::Insert);
    // The refused save leaves no registration dates behind for a later store.
    QVERIFY(w->members()->value(QStringLiteral("m_zcrq")).isNull());

    // A move is refused the same way and writes nothing either.
    catcher.texts.clear();
    // Moving away from a changed row tries to store it first, so the same refusal comes up as one
    // message.
    press(w, QStringLiteral("TB_first"));
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(snapshot(*app.db), before);
    w->close();
}

void Tst_MemberRegisterWindow::findMovesToMember()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    // More members than one page of the register holds, before the ones looked for.
    for (int block = 0; block < 8; ++block) {
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 50; ++i) {
            rows << QStringLiteral("(?, ?)");
            values << QString::number(500000 + block * 50 + i) << QStringLiteral("会员");
        }
        TestDb::exec(*app.db, QStringLiteral("insert into m_memmsg (m_id, m_name) values ") + rows.join(QStringLiteral(", ")),
                     values);
    }
    // Members 1001 to 1030 with mobiles 13800000001 to 13800000030; the number is padded to four
    // digits.
    for (int i = 1; i <= 30; ++i)
        addMember(*app.db, QString::number(1000 + i), QStringLiteral("会员%1").arg(i), QString::number(i),
                  QStringLiteral("金卡"), QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
    const qint64 wang = addMember(*app.db, QStringLiteral("3000000001"), QStringLiteral("王五"), QStringLiteral("9"),
                                  QStringLiteral("金卡"), QStringLiteral("13912345678"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    auto *by = w->findChild<QComboBox *>(QStringLiteral("find_by"));
    // 400 + 30 + 1 = 431 rows in the table; fewer held means the cursor is paged.
    QVERIFY2(w->members()->rowCount() < 431, "the register holds a page, not the table");

    // by is the find_by index: 0 searches m_id, 1 m_name, 2 m_mobile, as mapped below.
    struct Case {
        int by;
        QString value;
    };
    for (const Case &c : {Case{0, QStringLiteral("1017")}, Case{1, QStringLiteral("王五")},
                          Case{2, QStringLiteral("13800000025")}}) {
        by->setCurrentIndex(c.by);
        type(w, QStringLiteral("edt_find"), c.value);
        // find() returns true once it has moved the cursor to the match, even when that row was
        // not in the held page.
        QVERIFY2(w->find(), qPrintable(c.value));
        const QString column = c.by == 0 ? QStringLiteral("m_id") : c.by == 1 ? QStringLiteral("m_name")
                                                                              : QStringLiteral("m_mobile");
        QCOMPARE(w->members()->value(column).toString(), c.value);
    }
    // The mobile search lands on the row whose database id has that mobile, not just on a row
    // showing that value.
    QCOMPARE(w->members()->currentId().toLongLong(),
             Sql::scalar(*app.db, QStringLiteral("select id from m_memmsg where m_mobile = '13800000025'")).toLongLong());

    // Read from the reader: the card on it is found.
    app.reader.push(3000000001u);
    // The find-card button reads the queued chip and looks it up as a card number.
    w->findChild<QPushButton *>(QStringLiteral("btn_findcard"))->click();
    QCOMPARE(w->members()->currentId().toLongLong(), wang);
    QCOMPARE(text(w, QStringLiteral("m_name")), QStringLiteral("王五"));

    // Nobody has it: said so, the register stays where it was.
    MessageBoxCatcher catcher;
    by->setCurrentIndex(1);
    type(w, QStringLiteral("edt_find"), QStringLiteral("无名氏"));
    // A search with no match returns false, gives one message and leaves the cursor where it was.
    QVERIFY(!w->find());
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(w->members()->currentId().toLongLong(), wang);
    w->close();
}

void Tst_MemberRegisterWindow::importStoresBmpAndBadFileChangesNothing()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    const qint64 id = addMember(*app.db, QStringLiteral("1001"), QStringLiteral("李四"), QStringLiteral("110"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();
    // The fee boxes hold numbers, as after a class choice.
    type(w, QStringLiteral("dbcomb_cls"), QStringLiteral("金卡"));
    w->members()->discard();

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    {
        QFile f(png);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A real 120 by 160 PNG, used to check conversion on import.
        f.write(picture(120, 160, "PNG", QColor(30, 120, 200)));
    }
    const QString bad = dir.filePath(QStringLiteral("notes.bmp"));
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A .bmp name over text: the file name alone does not get a file accepted.
        f.write("not a picture");
    }

    MessageBoxCatcher catcher;
    const QString before = snapshot(*app.db);
    // An unreadable picture gives one message, writes nothing and starts no edit.
    w->importPhotoFile(bad);
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(snapshot(*app.db), before);
    QCOMPARE(w->members()->state(), RecordCursor::State::Browse);

    catcher.texts.clear();
    // A readable picture is stored straight away with no message.
    w->importPhotoFile(png);
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(QLatin1Char('/'))));
    const QByteArray stored =
        Sql::scalar(*app.db, QStringLiteral("select m_image from m_memmsg where id = ?"), {id}).toByteArray();
    // "BM" opens every BMP file, so the PNG was converted before it was stored, at the same size.
    QVERIFY(stored.startsWith("BM"));
    QCOMPARE(QImage::fromData(stored, "BMP").size(), QSize(120, 160));
    QCOMPARE(w->members()->state(), RecordCursor::State::Browse);
    // Storing a photo writes no ledger rows.
    QCOMPARE(count(*app.db, "m_memsxf"), 0); // a photo store is no registration
    QVERIFY(w->findChild<PhotoFrame *>()->hasPicture());

    // A picture of the register with its photo.
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    // Screenshots for each engine, with an extra plain name for the sqlite run.
    w->grab().save(QStringLiteral("/tmp/shots/register-%1.png").arg(engine));
    if (engine == QLatin1String("sqlite"))
        w->grab().save(QStringLiteral("/tmp/shots/register.png"));

    // Without a camera "拍照" says so and changes nothing.
    if (!PhotoCamera::available()) {
        catcher.texts.clear();
        const QString withPhoto = snapshot(*app.db);
        // Taking a photo without a camera gives exactly one message.
        w->takePhoto();
        QCOMPARE(catcher.texts.size(), 1);
        // savePhoto with no preview adds no message and writes nothing.
        w->savePhoto(); // no preview: nothing to take
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(snapshot(*app.db), withPhoto);
        QCOMPARE(w->members()->state(), RecordCursor::State::Browse);
    }
    w->close();
}

void Tst_MemberRegisterWindow::deleteSaysDone()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addClass(*app.db, QStringLiteral("金卡"));
    addMember(*app.db, QStringLiteral("1001"), QStringLiteral("李四"), QStringLiteral("110"));
    addMember(*app.db, QStringLiteral("1002"), QStringLiteral("王五"), QStringLiteral("111"));
    // A ledger row for 1001, to show below that deleting the member leaves it in place.
    TestDb::exec(*app.db, QStringLiteral("insert into m_memsxf (m_id, m_ysje, m_sxclass) values ('1001', 50, '会费')"));
    auto *w = new MemberRegisterWindow(*app.ctx);
    w->show();

    MessageBoxCatcher catcher;
    // Deletes the current row, the first member 1001, and says so.
    press(w, QStringLiteral("TB_del"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("删除完成")});
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_id from m_memmsg")).toString(), QStringLiteral("1002"));
    QCOMPARE(count(*app.db, "m_memsxf"), 1); // deleting touches no ledger
    // After the delete the next member becomes current and is shown.
    QCOMPARE(text(w, QStringLiteral("m_name")), QStringLiteral("王五"));

    // A new row not yet stored is dropped, and said so too.
    catcher.texts.clear();
    // An added row not yet stored is only dropped from the buffer; the table keeps its one row.
    press(w, QStringLiteral("TB_add"));
    press(w, QStringLiteral("TB_del"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("删除完成")});
    QCOMPARE(count(*app.db, "m_memmsg"), 1);

    // Deletes the last stored member, leaving the table empty.
    press(w, QStringLiteral("TB_del"));
    catcher.texts.clear();
    // With no row, delete gives no message and no error.
    press(w, QStringLiteral("TB_del")); // nothing left: nothing happens
    QVERIFY(catcher.texts.isEmpty());
    QCOMPARE(count(*app.db, "m_memmsg"), 0);
    w->close();
}

// Builds the main() that runs every slot for each engine row.
QTEST_MAIN(Tst_MemberRegisterWindow)
#include "tst_member_register_window.moc"
