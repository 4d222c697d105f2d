/*
 * Tests the member-class record window once for each database engine row that
 * TestDb::addEngineRows supplies. One test checks the window's fixed layout: object name, title,
 * tab captions, the pairing of edit-page labels with their fields, the visible grid columns in
 * on-screen order and the toolbar's action names. The other drives Add, Save and Del through
 * navigate on the window's RecordCursor, then checks the stored rows and the message boxes that
 * MessageBoxCatcher collected. Each test builds its own TestApp for the fetched engine and deletes
 * the window it created.
 */
#include "members/member_class_window.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

namespace {

// Replaces a field's whole text: selectAll followed by one key event carrying the full string
// overwrites the field instead of appending. If no QLineEdit has that object name, QVERIFY2 fails
// with the name but returns only from this helper, so the calling test goes on.
void typeInto(QWidget *w, const QString &name, const QString &text)
{
    auto *edit = w->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

} // namespace

class Tst_MemberClassWindow : public QObject {
    Q_OBJECT

private slots:
    // Global data rows make every test function run once per engine; each test reads its row with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void pagesListAndToolbar();
    void addAndSaveWithoutMessages();
};

void Tst_MemberClassWindow::pagesListAndToolbar()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    auto *w = new MemberClassWindow(*app.ctx);
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("TF_memclass"));
    QCOMPARE(w->windowTitle(), QStringLiteral("会员类别"));

    auto *pages = w->findChild<QTabWidget *>(QStringLiteral("pages"));
    QCOMPARE(pages->tabText(0), QStringLiteral("编辑区"));
    QCOMPARE(pages->tabText(1), QStringLiteral("列表区"));

    // Labels, each the buddy of its field, and the month hint twice.
    QStringList labels;
    int hints = 0;
    // Only labels on the edit page count. Hint labels are tallied separately, and labels with no
    // buddy are not listed.
    for (QLabel *l : pages->widget(0)->findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("(单位：月)"))
            ++hints;
        else if (l->buddy())
            labels << l->text() + QLatin1Char('=') + l->buddy()->objectName();
    }
    QCOMPARE(hints, 2);
    // All twelve buddy labels must exist, but only these four label-to-field pairs are checked by
    // name.
    QCOMPARE(labels.size(), 12);
    for (const char *pair : {"有效期：=m_yxq", "代金有效期：=m_djyxq", "资格转让手续费：=m_zgzrsxf", "退会手续费：=m_thsxf"})
        QVERIFY2(labels.contains(QString::fromUtf8(pair)), pair);

    QTableView *list = w->findChild<QTableView *>(QStringLiteral("classGrid"));
    QStringList columns;
    // Walks visual positions and maps each one to its logical column, so the list follows
    // on-screen order. Hidden columns are dropped, so moving or hiding a model column changes the
    // expected list.
    for (int v = 0; v < list->horizontalHeader()->count(); ++v) {
        const int logical = list->horizontalHeader()->logicalIndex(v);
        if (!list->isColumnHidden(logical))
            columns << list->model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(columns, (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("有效期"),
                                   QStringLiteral("赠送代金"), QStringLiteral("代金有效期"), QStringLiteral("有效消费次数"),
                                   QStringLiteral("会费标准"), QStringLiteral("办卡手续费"), QStringLiteral("资格转让手续费"),
                                   QStringLiteral("升级手续费"), QStringLiteral("补办手续费"), QStringLiteral("退会手续费")}));

    QStringList bar;
    for (QAction *a : w->findChild<QToolBar *>()->actions())
        bar << a->objectName();
    // Order and object names must match exactly, spelled as they stand.
    QCOMPARE(bar, (QStringList{QStringLiteral("TB_first"), QStringLiteral("TB_piror"), QStringLiteral("TB_next"),
                               QStringLiteral("TB_last"), QStringLiteral("TB_add"), QStringLiteral("TB_del"),
                               QStringLiteral("TBItem1"), QStringLiteral("TB_close")}));
    delete w;
}

void Tst_MemberClassWindow::addAndSaveWithoutMessages()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    MessageBoxCatcher catcher;
    auto *w = new MemberClassWindow(*app.ctx);
    w->show();
    // The cursor over the class table that every navigate call below acts on.
    RecordCursor *c = w->classes();

    w->navigate(c, RecordWindow::Nav::Add);
    typeInto(w, QStringLiteral("m_id"), QStringLiteral("1"));
    typeInto(w, QStringLiteral("m_name"), QStringLiteral("金卡"));
    typeInto(w, QStringLiteral("m_yxq"), QStringLiteral("12"));
    typeInto(w, QStringLiteral("m_count"), QStringLiteral("30"));
    typeInto(w, QStringLiteral("m_hfbz"), QStringLiteral("100.5"));
    w->navigate(c, RecordWindow::Nav::Save);
    // A successful save returns the cursor to Browse; fields never typed into, such as m_thsxf,
    // must be stored as null.
    QCOMPARE(c->state(), RecordCursor::State::Browse);
    QSqlQuery q = Sql::exec(*app.db, QStringLiteral("select m_name, m_yxq, m_count, m_hfbz, m_thsxf from m_memclass"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("金卡"));
    QCOMPARE(q.value(1).toInt(), 12);
    QCOMPARE(q.value(2).toInt(), 30);
    QCOMPARE(q.value(3).toDouble(), 100.5);
    QVERIFY(q.value(4).isNull());
    // Exactly one row was written.
    QVERIFY(!q.next());

    // "保存" while browsing and "删除" show nothing; "删除" deletes at once.
    w->navigate(c, RecordWindow::Nav::Save);
    // Del removes the row with no confirmation. An empty catcher proves that none of the steps so
    // far, including the extra Save while browsing, showed a message.
    w->navigate(c, RecordWindow::Nav::Del);
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_memclass")).toInt(), 0);
    QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(QLatin1Char('|'))));

    // A validity that is not a whole number is refused, the row kept.
    w->navigate(c, RecordWindow::Nav::Add);
    typeInto(w, QStringLiteral("m_name"), QStringLiteral("银卡"));
    typeInto(w, QStringLiteral("m_yxq"), QStringLiteral("1.5"));
    w->navigate(c, RecordWindow::Nav::Save);
    // The refused value raises exactly one message. The cursor stays in Insert and nothing reaches
    // the table.
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(c->state(), RecordCursor::State::Insert);
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_memclass")).toInt(), 0);
    delete w;
}

QTEST_MAIN(Tst_MemberClassWindow)
#include "tst_member_class_window.moc"
