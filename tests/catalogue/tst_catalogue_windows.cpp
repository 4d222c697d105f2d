/*
 * Checks the catalogue windows as the registry builds them, once for each engine row. The checks
 * cover the toolbar items and their action names, the initials field that follows the name while
 * editing, the voucher list that follows a flag set in the item window, and the gift-class list
 * that is reloaded on each page switch. Each test makes its own TestApp and a WindowRegistry with
 * all windows added, opens windows by class name, and drives them through navigate and simulated
 * typing. It then checks both the widgets and the stored rows, and a MessageBoxCatcher shows that
 * no message appeared. closeWindow flushes deferred deletions, so a closed window is gone before
 * the same class is opened again.
 */
#include "records/record_window.h"
#include "app/window_registry.h"
#include "catalogue/gift_window.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QWidgetAction>
#include <QtTest>

namespace {

void typeInto(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->selectAll();
    // A single key event carrying the whole text replaces the selection, so the field sees one
    // change for the complete string, Chinese characters included.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

void closeWindow(QWidget *w)
{
    w->close();
    // Pending deferred deletions run at once, so a window that queued its own deletion on close is
    // destroyed before the test goes on or reopens it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QVariant scalar(TestApp &app, const QString &statement, const QVariantList &values = {})
{
    return Sql::scalar(*app.db, statement, values);
}

} // namespace

class Tst_CatalogueWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void toolbarItemsInOrder_data();
    void toolbarItemsInOrder();
    void initialsFollowTheNameOnlyWhileEditing_data();
    void initialsFollowTheNameOnlyWhileEditing();
    void voucherListFollowsTheFlagOnReopen();
    void giftClassListIsReadAtEveryPageSwitch();
};

void Tst_CatalogueWindows::toolbarItemsInOrder_data()
{
    QTest::addColumn<QString>("window");
    // For a window with several toolbars, the object name picks one of them.
    QTest::addColumn<QString>("toolbar"); // objectName, or empty for the window's only toolbar
    QTest::addColumn<QString>("items");   // captions left to right; a field as "label[objectName]"

    const QString full = QStringLiteral("第一条 上一条 下一条 最后一条 添加 删除 保存 关闭");
    // saveFirst differs from full only in the order of 保存 and 删除.
    const QString saveFirst = QStringLiteral("第一条 上一条 下一条 最后一条 添加 保存 删除 关闭");
    QTest::newRow("item classes") << QStringLiteral("TF_proclass") << QString() << saveFirst;
    QTest::newRow("items") << QStringLiteral("TF_promsg") << QString() << saveFirst;
    QTest::newRow("free items") << QStringLiteral("TF_promf") << QString() << saveFirst;
    QTest::newRow("voucher items") << QStringLiteral("TF_prodj") << QString()
                                   << QStringLiteral("第一条 上一条 下一条 最后一条 关闭");
    QTest::newRow("gift classes") << QStringLiteral("TF_prolp") << QStringLiteral("classBar") << saveFirst;
    QTest::newRow("gifts") << QStringLiteral("TF_prolp") << QStringLiteral("giftBar") << saveFirst;
    QTest::newRow("company") << QStringLiteral("TF_comp") << QStringLiteral("companyBar")
                             << QStringLiteral("添加 删除 保存 关闭");
    QTest::newRow("departments") << QStringLiteral("TF_comp") << QStringLiteral("departBar") << full;
    QTest::newRow("rounding") << QStringLiteral("TF_money") << QString() << QStringLiteral("添加 删除 保存 关闭");
    // Staff and salesmen windows put a labelled field before the navigation items, written as
    // label[objectName].
    QTest::newRow("staff") << QStringLiteral("TF_cust") << QString()
                           << QStringLiteral("姓名简拼：[edt_code] ") + full;
    QTest::newRow("salesmen") << QStringLiteral("TF_sail") << QString()
                              << QStringLiteral("姓名简拼：[edt_code] ") + full;
    QTest::newRow("points rules") << QStringLiteral("TF_memzk") << QString() << QStringLiteral("导入 保存 关闭");
    QTest::newRow("exchange ratios") << QStringLiteral("TF_djdh") << QString()
                                     << QStringLiteral("添加 保存 删除 关闭");
}

void Tst_CatalogueWindows::toolbarItemsInOrder()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, window);
    QFETCH(QString, toolbar);
    QFETCH(QString, items);
    TestApp app(engine);
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    QWidget *w = registry.open(window);
    QVERIFY(w);
    auto *bar = toolbar.isEmpty() ? w->findChild<QToolBar *>() : w->findChild<QToolBar *>(toolbar);
    QVERIFY(bar);
    // Without a name, the first toolbar found is only meaningful if it is the only one, so that is
    // checked too.
    if (toolbar.isEmpty())
        QCOMPARE(w->findChildren<QToolBar *>().size(), 1);

    // The navigation items keep their names whatever the window.
    const QHash<QString, QString> names = {
        {QStringLiteral("第一条"), QStringLiteral("TB_first")}, {QStringLiteral("上一条"), QStringLiteral("TB_piror")},
        {QStringLiteral("下一条"), QStringLiteral("TB_next")},  {QStringLiteral("最后一条"), QStringLiteral("TB_last")},
        {QStringLiteral("添加"), QStringLiteral("TB_add")},     {QStringLiteral("删除"), QStringLiteral("TB_del")},
        {QStringLiteral("保存"), QStringLiteral("TBItem1")},    {QStringLiteral("关闭"), QStringLiteral("TB_close")}};
    QStringList shown;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        // Embedded fields are recognised before the caption lookup. Each one must hold a label
        // whose buddy is its line edit.
        if (qobject_cast<QWidgetAction *>(a)) {
            QWidget *field = bar->widgetForAction(a);
            QVERIFY(field);
            auto *label = field->findChild<QLabel *>();
            auto *edit = field->findChild<QLineEdit *>();
            QVERIFY(label && edit);
            QCOMPARE(label->buddy(), edit);
            shown << label->text() + QLatin1Char('[') + edit->objectName() + QLatin1Char(']');
            continue;
        }
        // A known navigation caption must carry its fixed object name, so 上一条 must be TB_piror.
        // Other captions, such as 导入, are checked only by text.
        if (names.contains(a->text()))
            QCOMPARE(a->objectName(), names.value(a->text()));
        shown << a->text();
    }
    // For example, the company bar must join to exactly "添加 删除 保存 关闭", so both the set of items
    // and their order count.
    QCOMPARE(shown.join(QLatin1Char(' ')), items);
    closeWindow(w);
}

void Tst_CatalogueWindows::initialsFollowTheNameOnlyWhileEditing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("cursor"); // which cursor of the window
    // The gift window keeps its gifts on page 1 under its second cursor, and the other windows
    // have no pages.
    QTest::addColumn<int>("page");   // page to show first (-1: no pages)

    QTest::newRow("item classes") << QStringLiteral("TF_proclass") << QStringLiteral("m_proclass") << 0 << -1;
    QTest::newRow("items") << QStringLiteral("TF_promsg") << QStringLiteral("m_promsg") << 0 << -1;
    QTest::newRow("free items") << QStringLiteral("TF_promf") << QStringLiteral("m_promf") << 0 << -1;
    QTest::newRow("gifts") << QStringLiteral("TF_prolp") << QStringLiteral("m_prolp") << 1 << 1;
}

void Tst_CatalogueWindows::initialsFollowTheNameOnlyWhileEditing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(int, cursor);
    QFETCH(int, page);

    TestApp app(engine);
    // The stored initials OLD do not match the name, so any recomputation while browsing would
    // show up. The second row gives Next and Prior somewhere to go.
    TestDb::exec(*app.db, QStringLiteral("insert into %1 (m_name, m_jp) values (?, ?)").arg(table),
                 {QStringLiteral("洗车"), QStringLiteral("OLD")});
    TestDb::exec(*app.db, QStringLiteral("insert into %1 (m_name, m_jp) values (?, ?)").arg(table),
                 {QStringLiteral("足浴"), QStringLiteral("ZY")});
    MessageBoxCatcher catcher;
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    auto *w = qobject_cast<RecordWindow *>(registry.open(window));
    QVERIFY(w);
    // The gift page is shown before the fields are looked up. The class page's name field is named
    // class_m_name, so m_name finds the gift's field.
    if (page >= 0)
        w->findChild<QTabWidget *>(QStringLiteral("pages"))->setCurrentIndex(page);
    RecordCursor *c = w->cursors().at(cursor);
    auto *name = w->findChild<QLineEdit *>(QStringLiteral("m_name"));
    auto *jp = w->findChild<QLineEdit *>(QStringLiteral("m_jp"));
    QVERIFY(name && jp);

    // Browsing shows the stored initials and changes nothing, also on "保存".
    QCOMPARE(jp->text(), QStringLiteral("OLD"));
    w->navigate(c, RecordWindow::Nav::Next);
    w->navigate(c, RecordWindow::Nav::Prior);
    // Save while browsing must not rewrite the initials either.
    w->navigate(c, RecordWindow::Nav::Save);
    QCOMPARE(c->state(), RecordCursor::State::Browse);
    QCOMPARE(scalar(app, QStringLiteral("select m_jp from %1 where m_name = ?").arg(table), {QStringLiteral("洗车")}).toString(),
             QStringLiteral("OLD"));

    // A new row: typing the name sets the initials, which can be overwritten.
    w->navigate(c, RecordWindow::Nav::Add);
    typeInto(name, QStringLiteral("会员卡"));
    QCOMPARE(c->state(), RecordCursor::State::Insert);
    // Typing 会员卡 into a new row fills the initials with HYK.
    QCOMPARE(jp->text(), QStringLiteral("HYK"));
    typeInto(jp, QStringLiteral("HYKX"));
    // The overwritten HYKX is stored as typed, because the name was not typed again after it.
    w->navigate(c, RecordWindow::Nav::Save);
    QCOMPARE(c->state(), RecordCursor::State::Browse);
    QCOMPARE(scalar(app, QStringLiteral("select m_jp from %1 where m_name = ?").arg(table), {QStringLiteral("会员卡")}).toString(),
             QStringLiteral("HYKX"));

    // Editing the name of a stored row computes them again.
    w->navigate(c, RecordWindow::Nav::First);
    typeInto(name, QStringLiteral("洗车 60分钟"));
    QCOMPARE(c->state(), RecordCursor::State::Edit);
    // Editing a stored row's name recomputes the initials, and the space and digits of the name
    // carry over into them.
    QCOMPARE(jp->text(), QStringLiteral("XC 60FZ"));
    w->navigate(c, RecordWindow::Nav::Next); // a move stores the edit
    QCOMPARE(scalar(app, QStringLiteral("select m_jp from %1 where m_name = ?").arg(table), {QStringLiteral("洗车 60分钟")}).toString(),
             QStringLiteral("XC 60FZ"));
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(QLatin1Char('|'))));
    closeWindow(w);
}

void Tst_CatalogueWindows::voucherListFollowsTheFlagOnReopen()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    const QString insert = QStringLiteral("insert into m_promsg (m_code, m_name, m_dj, m_ordjxf) values (?, ?, ?, ?)");
    TestDb::exec(*app.db, insert, {QStringLiteral("001"), QStringLiteral("洗车"), 10, true});
    TestDb::exec(*app.db, insert, {QStringLiteral("002"), QStringLiteral("打蜡"), 20, false});
    TestDb::exec(*app.db, insert, {QStringLiteral("003"), QStringLiteral("抛光"), 30, false});
    MessageBoxCatcher catcher;
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();

    // Opening the voucher window, or reopening it after a close, reads every code its first cursor
    // loaded. The result shows which items the window took at open.
    auto voucherCodes = [&] {
        auto *w = qobject_cast<RecordWindow *>(registry.open(QStringLiteral("TF_prodj")));
        QStringList codes;
        RecordCursor *c = w->cursors().at(0);
        for (int r = 0; r < c->rowCount(); ++r)
            codes << c->model()->record(r).value(QStringLiteral("m_code")).toString();
        return codes;
    };

    // Only 001 was inserted with the flag set.
    QCOMPARE(voucherCodes(), QStringList{QStringLiteral("001")});
    auto *voucherWindow = registry.instance(QStringLiteral("TF_prodj"));
    // Only the four moves and "关闭"; nothing can be typed.
    QStringList actions;
    // Only actions with object names are counted, and they are sorted so the comparison does not
    // depend on toolbar order.
    for (QAction *a : voucherWindow->findChildren<QAction *>())
        if (!a->objectName().isEmpty())
            actions << a->objectName();
    actions.sort();
    QCOMPARE(actions, (QStringList{QStringLiteral("TB_close"), QStringLiteral("TB_first"), QStringLiteral("TB_last"),
                                   QStringLiteral("TB_next"), QStringLiteral("TB_piror")}));
    QCOMPARE(voucherWindow->findChild<QTableView *>()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Closing lets the next voucherCodes call open the window afresh instead of returning this
    // instance.
    closeWindow(voucherWindow);

    // Tick the flag of 002 in the item window and untick that of 001.
    auto *items = qobject_cast<RecordWindow *>(registry.open(QStringLiteral("TF_promsg")));
    RecordCursor *c = items->cursors().at(0);
    auto *flag = items->findChild<QCheckBox *>(QStringLiteral("m_ordjxf"));
    // The item window opens on 001, whose flag is set.
    QVERIFY(flag && flag->isChecked());
    // The click unticks 001, and the move to 002 stores that edit. 002's flag starts unset, so the
    // second click ticks it and Save stores it.
    flag->click();
    items->navigate(c, RecordWindow::Nav::Next);
    QVERIFY(!flag->isChecked());
    flag->click();
    items->navigate(c, RecordWindow::Nav::Save);
    closeWindow(items);

    // The reopened voucher list now holds only 002.
    QCOMPARE(voucherCodes(), QStringList{QStringLiteral("002")});
    QVERIFY(catcher.texts.isEmpty());
    closeWindow(registry.instance(QStringLiteral("TF_prodj")));
}

void Tst_CatalogueWindows::giftClassListIsReadAtEveryPageSwitch()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_prolpclass (m_code, m_name) values ('01', ?)"), {QStringLiteral("食品")});
    // The gift's class 日用 is not in the class table, so the test can tell the gift's own value
    // apart from the list entries.
    TestDb::exec(*app.db, QStringLiteral("insert into m_prolp (m_id, m_name, m_class) values ('L1', ?, ?)"),
                 {QStringLiteral("毛巾"), QStringLiteral("日用")});
    MessageBoxCatcher catcher;
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    auto *w = qobject_cast<GiftWindow *>(registry.open(QStringLiteral("TF_prolp")));
    QVERIFY(w);
    auto *list = w->findChild<QComboBox *>(QStringLiteral("dbcomb_lpclass"));
    QVERIFY(list);
    auto names = [list] {
        QStringList n;
        for (int i = 0; i < list->count(); ++i)
            n << list->itemText(i);
        return n;
    };

    QCOMPARE(w->pages()->currentIndex(), 0);
    QCOMPARE(list->count(), 0); // empty until the first switch
    // The list is still empty, yet the gift's own class already shows as the current text.
    QCOMPARE(list->currentText(), QStringLiteral("日用"));

    // Switching to the gift page reads the class table into the list.
    w->pages()->setCurrentIndex(1);
    QCOMPARE(names(), QStringList{QStringLiteral("食品")});
    QCOMPARE(list->currentText(), QStringLiteral("日用")); // the gift's own class stays

    // A class added on the first page appears at the next switch.
    w->pages()->setCurrentIndex(0);
    w->navigate(w->giftClasses(), RecordWindow::Nav::Add);
    typeInto(w->findChild<QLineEdit *>(QStringLiteral("class_m_name")), QStringLiteral("饮料"));
    w->navigate(w->giftClasses(), RecordWindow::Nav::Save);
    // Saving a class on the first page does not refresh the list by itself.
    QCOMPARE(names(), QStringList{QStringLiteral("食品")});
    w->pages()->setCurrentIndex(1);
    QCOMPARE(names(), (QStringList{QStringLiteral("食品"), QStringLiteral("饮料")}));
    // Refilling the list does not put the gift cursor into Edit.
    QCOMPARE(w->gifts()->state(), RecordCursor::State::Browse);
    QCOMPARE(list->currentText(), QStringLiteral("日用"));
    // The class list alone changes no gift.
    w->navigate(w->gifts(), RecordWindow::Nav::Next);
    QCOMPARE(scalar(app, QStringLiteral("select m_class from m_prolp where m_id = 'L1'")).toString(), QStringLiteral("日用"));
    QVERIFY(catcher.texts.isEmpty());
    closeWindow(w);
}

QTEST_MAIN(Tst_CatalogueWindows)
#include "tst_catalogue_windows.moc"
