// Money in SQL: balance guards and totals on both engines.
#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "test_db.h"

#include <QtTest>

#include <memory>

class Tst_Money : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine row from TestDb::addEngineRows.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanupTestCase() { db_.reset(); }

    void guardComparesTheRoundedBalance_data();
    void guardComparesTheRoundedBalance();
    void totalsHaveNoFloatingPointTail();

private:
    std::unique_ptr<Database> db_;
};

// Each test function and data row gets a new database from TestDb::fresh. The old one is destroyed
// first, so the two never exist together.
void Tst_Money::init()
{
    QFETCH_GLOBAL(QString, engine);
    db_.reset();
    db_ = TestDb::fresh(engine);
}

void Tst_Money::guardComparesTheRoundedBalance_data()
{
    QTest::addColumn<bool>("roundedWrites");
    QTest::addColumn<QString>("withdrawal");
    QTest::addColumn<bool>("allowed");

    // 9.2 + 0.7 + 0.1 in binary floating point is 9.999999999999998.
    QTest::newRow("balance written rounded, all of it") << true << "10" << true;
    QTest::newRow("balance written unrounded, all of it") << false << "10" << true;
    // 10.0001 is one ten-thousandth over the balance, so the guard must refuse it in both write
    // modes. Rounding must not swallow the fourth decimal.
    QTest::newRow("unrounded, a ten-thousandth more") << false << "10.0001" << false;
    QTest::newRow("rounded, a ten-thousandth more") << true << "10.0001" << false;
}

void Tst_Money::guardComparesTheRoundedBalance()
{
    QFETCH(bool, roundedWrites);
    QFETCH(QString, withdrawal);
    QFETCH(bool, allowed);

    Database &db = *db_;
    const Dialect &d = db.dialect();
    const QString card = QStringLiteral("G1");
    Sql::exec(db, QStringLiteral("insert into m_memmsg(m_id) values (?)"), {card});
    // %1 is either the dialect's rounding of m_ckye + ? or the bare expression. The same three
    // deposits therefore leave either an exact 10 or 9.999999999999998.
    const QString add = QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = ?")
                            .arg(roundedWrites ? d.money(QStringLiteral("m_ckye + ?")) : QStringLiteral("m_ckye + ?"));
    for (const char *amount : {"9.2", "0.7", "0.1"})
        Sql::exec(db, add, {Money::parse(QString::fromLatin1(amount))->toSql(), card});

    const Money take = *Money::parse(withdrawal);
    int changed = 0;
    {
        Transaction tx(db);
        // The amount is bound twice, once for the subtraction and once for the moneyAtLeast guard
        // after the card number. When the guard fails, no row changes and execAffected returns 0.
        changed = Sql::execAffected(db, QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = ? and %2")
                                            .arg(d.money(QStringLiteral("m_ckye - ?")), d.moneyAtLeast(QStringLiteral("m_ckye"))),
                                    {take.toSql(), card, take.toSql()});
        tx.commit();
    }
    QCOMPARE(changed, allowed ? 1 : 0);
    const QVariant balance = Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {card});
    // A full withdrawal leaves a balance equal to Money(); a refused one leaves 10 untouched.
    QCOMPARE(Money::fromVariant(balance), allowed ? Money() : *Money::parse("10"));
    // The balance reads as 0 or 10, without a tail.
    QCOMPARE(Money::fromVariant(balance).toString(), allowed ? QStringLiteral("0") : QStringLiteral("10"));
}

void Tst_Money::totalsHaveNoFloatingPointTail()
{
    Database &db = *db_;
    const Dialect &d = db.dialect();
    // 10,000 lines whose amounts are binary fractions; every write rounded.
    Money expected;
    {
        Transaction tx(db);
        const QString insert = QStringLiteral("insert into m_memproxf(m_memid, m_je, m_czy) values (?, %1, ?)").arg(d.money(QStringLiteral("?")));
        for (int i = 0; i < 10000; ++i) {
            // Money units here are ten-thousandths. 1000 + (i·7919 mod 990000) + 1 runs from 1001
            // to 991000 units, that is 0.1001 to 99.1; for i = 1 it is 8920 units, 0.892.
            const Money amount = Money::fromUnits(1000 + (qint64(i) * 7919) % 990000 + 1); // 0.1001 .. 99.1
            expected += amount;
            // Alternating operators split the rows into two groups for the per-operator totals
            // below.
            Sql::exec(db, insert, {QStringLiteral("T1"), amount.toSql(), i % 2 ? QStringLiteral("甲") : QStringLiteral("乙")});
        }
        tx.commit();
    }
    const QVariant total = Sql::scalar(db, QStringLiteral("select %1 from m_memproxf").arg(d.moneySum(QStringLiteral("m_je"))));
    QCOMPARE(Money::fromVariant(total), expected);
    // The figure itself has no tail: shown as a number it is the exact amount.
    QCOMPARE(QString::number(total.toDouble(), 'g', 15), expected.toString());
    // Totals per operator add up to the whole.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_czy, %1 from m_memproxf group by m_czy").arg(d.moneySum(QStringLiteral("m_je"))));
    Money parts;
    while (q.next())
        parts += Money::fromVariant(q.value(1));
    QCOMPARE(parts, expected);
    // No row: null, as sum() gives.
    QVERIFY(Sql::scalar(db, QStringLiteral("select %1 from m_memproxf where m_memid = ?").arg(d.moneySum(QStringLiteral("m_je"))),
                        {QStringLiteral("none")})
                .isNull());
}

QTEST_GUILESS_MAIN(Tst_Money)
#include "tst_money.moc"
