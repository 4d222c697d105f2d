#include "db/sql.h"
#include "message_box_catcher.h"
#include "sales/exchange_ratio_window.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

void trigger(QWidget *w, const QString &name)
{
    auto *a = w->findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

} // namespace

class Tst_ExchangeRatioWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void bandsFollowTheClass_data();
    void bandsFollowTheClass();
    void saveAlwaysReportsSaved();
    void noBandWithoutAClass();
};

void Tst_ExchangeRatioWindow::bandsFollowTheClass_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("rate");
    QTest::newRow("cash") << 0 << QStringLiteral("m_xjdjdh") << QStringLiteral("m_memclass") << QStringLiteral("m_dj");
    QTest::newRow("points") << 1 << QStringLiteral("m_jfdjdh") << QStringLiteral("m_memclassid") << QStringLiteral("m_jf");
    QTest::newRow("consumption") << 2 << QStringLiteral("m_xfedjdh") << QStringLiteral("m_memclassid") << QStringLiteral("m_je");
}

void Tst_ExchangeRatioWindow::bandsFollowTheClass()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, rate);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡'), ('02', '金卡'), ('03', '钻石卡')"));
    for (const char *cls : {"01", "02", "02"})
        TestDb::exec(*app.db, QStringLiteral("insert into %1 (%2, %3) values (?, 1)").arg(table, key, rate), {QString::fromLatin1(cls)});

    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    w->tabs()->setCurrentIndex(tab);
    RecordCursor *bands = w->activeBands();
    QCOMPARE(bands, w->bands(tab));
    QCOMPARE(bands->model()->tableName().toLower(), table);
    QCOMPARE(bands->rowCount(), 1);
    QVERIFY(w->classes()->next());
    QCOMPARE(bands->rowCount(), 2);
    QVERIFY(w->classes()->next());
    QCOMPARE(bands->rowCount(), 0);

    // "添加" on the active tab: the new band belongs to the selected class.
    MessageBoxCatcher catcher;
    trigger(w.get(), QStringLiteral("TB_add"));
    QVERIFY(bands->state() == RecordCursor::State::Insert);
    bands->setValue(rate, QStringLiteral("0.5"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select %1 from %2 where %3 = 0.5").arg(key, table, rate)).toString(),
             QStringLiteral("03"));
    for (int other = 0; other < 3; ++other)
        if (other != tab)
            QCOMPARE(w->bands(other)->rowCount(), 0);

    // "删除" acts on the active tab too.
    QVERIFY(w->classes()->prior());
    trigger(w.get(), QStringLiteral("TB_del"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from %1 where %2 = '02'").arg(table, key)).toInt(), 1);
}

void Tst_ExchangeRatioWindow::saveAlwaysReportsSaved()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡')"));
    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    trigger(w.get(), QStringLiteral("TBItem1")); // nothing edited
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});

    // A store that fails shows the error, not "保存完成".
    trigger(w.get(), QStringLiteral("TB_add"));
    w->activeBands()->setValue(QStringLiteral("m_xjqsje"), QStringLiteral("abc"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts.last() != QStringLiteral("保存完成"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_xjdjdh")).toInt(), 0);
}

void Tst_ExchangeRatioWindow::noBandWithoutAClass()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine); // no member class at all
    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    trigger(w.get(), QStringLiteral("TB_add"));
    QCOMPARE(w->activeBands()->state(), RecordCursor::State::Browse);
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_xjdjdh")).toInt(), 0);
}

QTEST_MAIN(Tst_ExchangeRatioWindow)
#include "tst_exchange_ratio_window.moc"
