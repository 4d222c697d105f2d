#include "catalogue/item_window.h"
#include "catalogue/member_price_dialog.h"
#include "db/money.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "member_price_rows.h"
#include "test_db.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

void typeInto(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

QStringList itemRows(Database &db)
{
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_code, m_name, m_dj from m_promsg order by id"));
    while (q.next())
        rows << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(),
                                               Money::fromVariant(q.value(2)).toString());
    return rows;
}

// Two member classes, two items; item 001 has an edited price for 金卡.
void addCatalogue(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('1', ?), ('2', ?)"),
                 {QStringLiteral("金卡"), QStringLiteral("银卡")});
    TestDb::exec(db, QStringLiteral("insert into m_proclass (m_id, m_name) values ('01', ?), ('02', ?)"),
                 {QStringLiteral("洗车类"), QStringLiteral("美容类")});
    TestDb::exec(db, QStringLiteral("insert into m_promsg (m_class, m_code, m_name, m_dj) values (?, '001', ?, 10), (?, '002', ?, 20)"),
                 {QStringLiteral("洗车类"), QStringLiteral("洗车"), QStringLiteral("美容类"), QStringLiteral("打蜡")});
    const QString price = QStringLiteral("insert into m_promsg_detail (m_code, m_memclass, m_money) values (?, ?, ?)");
    TestDb::exec(db, price, {QStringLiteral("001"), QStringLiteral("金卡"), 8});
    TestDb::exec(db, price, {QStringLiteral("001"), QStringLiteral("银卡"), 10});
    TestDb::exec(db, price, {QStringLiteral("002"), QStringLiteral("金卡"), 18});
}

QStringList dialogRows(MemberPriceDialog *d)
{
    QStringList rows;
    QAbstractItemModel *m = d->view()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + QLatin1Char('|') + m->index(r, 1).data().toString();
    return rows;
}

} // namespace

class Tst_ItemWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void saveRebuildsMemberPrices();
    void addThenSaveStoresAnEmptyItemAlone();
    void failedRebuildLeavesItemAndPricesAsTheyWere();
    void classListIsReadOnceAtCreation();
    void memberPricesAreHeldUntilSaved();
    void memberPriceWindowFollowsTheItem();
    void heldPricesOutliveTheItemsSave();
};

void Tst_ItemWindow::saveRebuildsMemberPrices()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    MessageBoxCatcher catcher;
    auto *w = new ItemWindow(*app.ctx);
    w->show();

    // "保存" while browsing rebuilds alone: the edited price is gone.
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(priceRows(*app.db), (QStringList{QStringLiteral("002|金卡|18"), QStringLiteral("001|金卡|10"),
                                              QStringLiteral("001|银卡|10")}));

    // A new price is stored with the item and becomes every member price.
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("edt_dj")), QStringLiteral("12.5"));
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(w->items()->state(), RecordCursor::State::Browse);
    QCOMPARE(itemRows(*app.db).first(), QStringLiteral("001|洗车|12.5"));
    QCOMPARE(priceRows(*app.db), (QStringList{QStringLiteral("002|金卡|18"), QStringLiteral("001|金卡|12.5"),
                                              QStringLiteral("001|银卡|12.5")}));

    // A new item gets its member prices when it is stored.
    w->navigate(w->items(), RecordWindow::Nav::Add);
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("edt_code")), QStringLiteral("003"));
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("edt_dj")), QStringLiteral("5"));
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(priceRows(*app.db).mid(3), (QStringList{QStringLiteral("003|金卡|5"), QStringLiteral("003|银卡|5")}));
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(QLatin1Char('|'))));
    delete w;
}

void Tst_ItemWindow::addThenSaveStoresAnEmptyItemAlone()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    MessageBoxCatcher catcher;
    auto *w = new ItemWindow(*app.ctx);
    w->show();

    // "添加" then "保存" with nothing typed stores an empty item; its rebuild
    // writes prices under the empty code only: every other item keeps its
    // member prices, the edited one of the item shown before included.
    const QStringList before = priceRows(*app.db);
    w->navigate(w->items(), RecordWindow::Nav::Add);
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(w->items()->rowCount(), 3);
    QCOMPARE(w->items()->state(), RecordCursor::State::Browse);
    QCOMPARE(priceRows(*app.db), before + QStringList({QStringLiteral("|金卡|0"), QStringLiteral("|银卡|0")}));

    // "添加" then a move drops the untouched row instead.
    w->navigate(w->items(), RecordWindow::Nav::Add);
    w->navigate(w->items(), RecordWindow::Nav::First);
    QCOMPARE(w->items()->rowCount(), 3);
    w->close();
}

void Tst_ItemWindow::failedRebuildLeavesItemAndPricesAsTheyWere()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    MessageBoxCatcher catcher;
    auto *w = new ItemWindow(*app.ctx);
    w->show();
    const QStringList items = itemRows(*app.db);
    const QStringList prices = priceRows(*app.db);

    // The member classes cannot be read: the rebuild fails after the item
    // was written and its old prices deleted.
    TestDb::exec(*app.db, QStringLiteral("alter table m_memclass rename to m_memclass_away"));
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("m_name")), QStringLiteral("精洗"));
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("edt_dj")), QStringLiteral("30"));
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(itemRows(*app.db), items);
    QCOMPARE(priceRows(*app.db), prices);
    // The operator's input is still there to store again.
    QCOMPARE(w->items()->state(), RecordCursor::State::Edit);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("m_name"))->text(), QStringLiteral("精洗"));

    // The same when only browsing.
    w->items()->discard();
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(catcher.texts.size(), 2);
    QCOMPARE(priceRows(*app.db), prices);

    TestDb::exec(*app.db, QStringLiteral("alter table m_memclass_away rename to m_memclass"));
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("edt_dj")), QStringLiteral("30"));
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(catcher.texts.size(), 2);
    QCOMPARE(itemRows(*app.db).first(), QStringLiteral("001|洗车|30"));
    QCOMPARE(priceRows(*app.db).mid(1), (QStringList{QStringLiteral("001|金卡|30"), QStringLiteral("001|银卡|30")}));
    delete w;
}

void Tst_ItemWindow::classListIsReadOnceAtCreation()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    auto *w = new ItemWindow(*app.ctx);
    TestDb::exec(*app.db, QStringLiteral("insert into m_proclass (m_id, m_name) values ('03', ?)"), {QStringLiteral("新类")});
    w->show();
    auto *list = w->findChild<QComboBox *>(QStringLiteral("dbcomb_proclass"));
    QVERIFY(list && list->isEditable());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QStringLiteral("美容类"));
    QCOMPARE(list->currentText(), QStringLiteral("洗车类")); // the current item's class

    // A class that is not in the list is stored as typed.
    MessageBoxCatcher catcher;
    typeInto(list->lineEdit(), QStringLiteral("其他"));
    w->navigate(w->items(), RecordWindow::Nav::Next);
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_class from m_promsg where m_code = '001'")).toString(),
             QStringLiteral("其他"));
    QCOMPARE(list->currentText(), QStringLiteral("美容类"));
    delete w;
}

void Tst_ItemWindow::memberPricesAreHeldUntilSaved()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    MessageBoxCatcher catcher;
    auto *w = new ItemWindow(*app.ctx);
    w->show();
    const QStringList prices = priceRows(*app.db);

    // F11 opens the window; a second F11 raises the same one.
    QAction *f11 = w->findChild<QAction *>(QStringLiteral("hyj"));
    QVERIFY(f11);
    QCOMPARE(f11->shortcut(), QKeySequence(Qt::Key_F11));
    f11->trigger();
    QPointer<MemberPriceDialog> d = w->memberPriceDialog();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->objectName(), QStringLiteral("Tf_hyj"));
    f11->trigger();
    QCOMPARE(w->findChildren<MemberPriceDialog *>().size(), 1);
    QVERIFY(!app.mainWindow.isEnabled()); // disabled by the item window only
    QCOMPARE(dialogRows(d), (QStringList{QStringLiteral("金卡|8"), QStringLiteral("银卡|10")}));
    QVERIFY(!(d->view()->model()->flags(d->view()->model()->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(d->view()->model()->flags(d->view()->model()->index(0, 1)) & Qt::ItemIsEditable);

    // Closing drops the held edit.
    d->view()->model()->setData(d->view()->model()->index(1, 1), QStringLiteral("9.5"));
    QCOMPARE(d->heldChanges(), 1);
    d->findChild<QAction *>(QStringLiteral("TB_close"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!d);
    QCOMPARE(priceRows(*app.db), prices);
    QVERIFY(catcher.texts.isEmpty());

    // F11 right after closing, before the closed window is gone, opens a new
    // one that stays.
    f11->trigger();
    QPointer<MemberPriceDialog> closed = w->memberPriceDialog();
    closed->findChild<QAction *>(QStringLiteral("TB_close"))->trigger();
    f11->trigger();
    d = w->memberPriceDialog();
    QVERIFY(d && d != closed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
    QVERIFY(d && d->isVisible());
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A double click on the grid opens it again, as read from the database.
    auto *grid = w->findChild<QTableView *>(QStringLiteral("itemGrid"));
    emit grid->doubleClicked(grid->currentIndex());
    d = w->memberPriceDialog();
    QVERIFY(d);
    QCOMPARE(dialogRows(d), (QStringList{QStringLiteral("金卡|8"), QStringLiteral("银卡|10")}));

    // A price that is not a number is refused; nothing is written.
    QAbstractItemModel *m = d->view()->model();
    m->setData(m->index(0, 1), QStringLiteral("8.8"));
    m->setData(m->index(1, 1), QStringLiteral("九"));
    d->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.last().contains(QStringLiteral("银卡")));
    QCOMPARE(priceRows(*app.db), prices);

    // Corrected, every held edit is written at once.
    m->setData(m->index(1, 1), QStringLiteral("9.5"));
    d->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(catcher.texts.last(), QStringLiteral("保存完成"));
    QCOMPARE(priceRows(*app.db), (QStringList{QStringLiteral("001|金卡|8.8"), QStringLiteral("001|银卡|9.5"),
                                              QStringLiteral("002|金卡|18")}));
    QCOMPARE(d->heldChanges(), 0);

    // An item without member prices: "保存" writes nothing and says nothing.
    w->navigate(w->items(), RecordWindow::Nav::Add);
    QCOMPARE(d->view()->model()->rowCount(), 0);
    const int messages = catcher.texts.size();
    d->save();
    QCOMPARE(catcher.texts.size(), messages);
    delete w;
}

void Tst_ItemWindow::memberPriceWindowFollowsTheItem()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    MessageBoxCatcher catcher;
    auto *w = new ItemWindow(*app.ctx);
    w->show();
    MemberPriceDialog *d = w->openMemberPrices();
    QCOMPARE(dialogRows(d), (QStringList{QStringLiteral("金卡|8"), QStringLiteral("银卡|10")}));
    w->navigate(w->items(), RecordWindow::Nav::Next);
    QCOMPARE(dialogRows(d), QStringList{QStringLiteral("金卡|18")});

    // Saving the item in the item window shows its rebuilt prices.
    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(dialogRows(d), (QStringList{QStringLiteral("金卡|20"), QStringLiteral("银卡|20")}));
    w->navigate(w->items(), RecordWindow::Nav::First);
    QCOMPARE(dialogRows(d), (QStringList{QStringLiteral("金卡|8"), QStringLiteral("银卡|10")}));
    QVERIFY(catcher.texts.isEmpty());
    delete w;
}

// The item's "保存" rebuilds its member prices as new rows; a price typed in
// the member-price window before still reaches its class, and a price whose
// row is gone is never reported as saved.
void Tst_ItemWindow::heldPricesOutliveTheItemsSave()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    MessageBoxCatcher catcher;
    auto *w = new ItemWindow(*app.ctx);
    w->show();
    MemberPriceDialog *d = w->openMemberPrices();
    QAbstractItemModel *m = d->view()->model();
    m->setData(m->index(1, 1), QStringLiteral("9.5"));

    w->navigate(w->items(), RecordWindow::Nav::Save);
    QCOMPARE(dialogRows(d), (QStringList{QStringLiteral("金卡|10"), QStringLiteral("银卡|9.5")}));
    QVERIFY(catcher.texts.isEmpty());
    d->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(priceRows(*app.db), (QStringList{QStringLiteral("002|金卡|18"), QStringLiteral("001|金卡|10"),
                                              QStringLiteral("001|银卡|9.5")}));

    // Another workstation drops the 金卡 price meanwhile: nothing is written,
    // the message names the class and the edits stay held.
    m->setData(m->index(0, 1), QStringLiteral("7"));
    m->setData(m->index(1, 1), QStringLiteral("6"));
    TestDb::exec(*app.db, QStringLiteral("delete from m_promsg_detail where m_code = '001' and m_memclass = ?"),
                 {QStringLiteral("金卡")});
    const QStringList before = priceRows(*app.db);
    d->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY2(catcher.texts.last() != QStringLiteral("保存完成") && catcher.texts.last().contains(QStringLiteral("金卡")),
             qPrintable(catcher.texts.last()));
    QCOMPARE(priceRows(*app.db), before);
    QCOMPARE(d->heldChanges(), 2);
    delete w;
}

QTEST_MAIN(Tst_ItemWindow)
#include "tst_item_window.moc"
