// The two schema files are kept by hand: both engines must hold the same
// tables, columns (kinds, defaults), indexes and view columns.
#include "db/database.h"
#include "schema_description.h"
#include "test_db.h"

#include <QtTest>

class Tst_SchemaParity : public QObject
{
    Q_OBJECT

private slots:
    void enginesHoldTheSameSchema();
};

void Tst_SchemaParity::enginesHoldTheSameSchema()
{
    if (!TestDb::postgresConfigured())
        QSKIP("No PostgreSQL server configured (MEMBERCARD_TEST_PG_HOST): nothing to compare SQLite's schema with");
    QStringList sqlite, postgres;
    {
        auto db = TestDb::fresh(QStringLiteral("sqlite"));
        sqlite = describeSchema(*db);
    }
    {
        auto db = TestDb::fresh(QStringLiteral("postgres"));
        postgres = describeSchema(*db);
    }
    QVERIFY(sqlite.size() > 300); // every column, index and view
    QVERIFY2(sqlite == postgres, qPrintable(schemaDifference(sqlite, QStringLiteral("sqlite"), postgres, QStringLiteral("postgres"))));
}

QTEST_GUILESS_MAIN(Tst_SchemaParity)
#include "tst_schema_parity.moc"
