/*
 * Runs DemoData::fill on a fresh database for each engine row from TestDb::addEngineRows. It
 * checks the row counts of the sample tables, that no product's member price equals its list
 * price, that no m_memzk rule has a null or zero m_jfbz, and one member's m_ckye. A second fill
 * must throw DbError and leave the class and member counts unchanged.
 */
#include "db/db_error.h"
#include "app/demo_data.h"
#include "db/sql.h"
#include "test_db.h"

#include <QtTest>

class Tst_DemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void fillsAnEmptyDatabaseOnce();
};

void Tst_DemoData::fillsAnEmptyDatabaseOnce()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    DemoData::fill(*db);
    auto count = [&](const char *table) {
        return Sql::scalar(*db, QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
    };
    QCOMPARE(count("m_memclass"), 3);
    QCOMPARE(count("m_promsg"), 12);
    QCOMPARE(count("m_promsg_detail"), 36);
    QCOMPARE(count("m_memzk"), 36);
    QVERIFY(count("m_prolp") > 0 && count("m_promf") > 0 && count("m_ml") > 0);
    QVERIFY(count("m_cust") > 0 && count("m_sail") > 0 && count("m_depart") > 0 && count("m_memmsg") > 0);
    // Member prices differ from the list price; every rule can be divided by.
    QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from V_promsgjiage where \"单价\" = \"原价\"")).toInt(), 0);
    QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_memzk where m_jfbz is null or m_jfbz = 0")).toInt(), 0);
    QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_ckye from m_memmsg where m_id = '10000002'")).toDouble(), 850.5);

    // A second fill refuses and changes nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, DemoData::fill(*db));
    QCOMPARE(count("m_memclass"), 3);
    // m_memmsg is first counted here, so the test expects exactly 4 members after both fills.
    QCOMPARE(count("m_memmsg"), 4);
}

QTEST_MAIN(Tst_DemoData)
#include "tst_demo_data.moc"
