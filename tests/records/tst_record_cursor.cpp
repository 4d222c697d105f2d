#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "records/number_input.h"
#include "records/record_cursor.h"
#include "records/record_store.h"
#include "test_db.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

constexpr int kRows = 3000;

// Departments D0001 … D3000, in one transaction.
void fill(Database &db, int rows)
{
    Transaction tx(db);
    for (int i = 1; i <= rows; ++i)
        Sql::exec(db, QStringLiteral("insert into m_depart (m_bm, m_depart) values (?, ?)"),
                  {QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("部门%1").arg(i)});
    tx.commit();
}

QString bm(const RecordCursor &c)
{
    return c.value(QStringLiteral("m_bm")).toString();
}

qint64 idOf(Database &db, const QString &code)
{
    return Sql::scalar(db, QStringLiteral("select id from m_depart where m_bm = ?"), {code}).toLongLong();
}

} // namespace

class Tst_RecordCursor : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Database> db;
    // A second workstation on the same database.
    std::unique_ptr<Database> other;

    void openBoth()
    {
        QFETCH_GLOBAL(QString, engine);
        other.reset();
        db.reset();
        db = TestDb::fresh(engine);
        other = std::make_unique<Database>(db->config(), QStringLiteral("other-workstation"));
        other->reopen();
    }

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void cleanup()
    {
        other.reset();
        db.reset();
    }

    void movesAndStoresOverThousandsOfRows_data()
    {
        QTest::addColumn<bool>("large");
        QTest::newRow("small table, held whole") << false;
        QTest::newRow("large table, by pages") << true;
    }

    void movesAndStoresOverThousandsOfRows()
    {
        QFETCH(bool, large);
        openBoth();
        fill(*db, kRows);
        RecordCursor c(*db, QStringLiteral("m_depart"), large, nullptr);
        QSignalSpy failures(&c, &RecordCursor::failed);
        c.open();
        QCOMPARE(bm(c), QStringLiteral("D0001"));
        QCOMPARE(c.rowCount(), large ? RecordModel::kPageSize : kRows);

        for (int i = 0; i < 250; ++i)
            QVERIFY(c.next());
        QCOMPARE(bm(c), QStringLiteral("D0251"));
        QVERIFY(c.last());
        QCOMPARE(bm(c), QStringLiteral("D3000"));
        QVERIFY(c.next()); // stays on the last row
        QCOMPARE(bm(c), QStringLiteral("D3000"));
        if (large)
            QVERIFY(c.rowCount() <= 2 * RecordModel::kPageSize);
        QVERIFY(c.prior());
        QCOMPARE(bm(c), QStringLiteral("D2999"));

        // A row found by a lookup; then the rows around it by keyset.
        QVERIFY(c.moveToId(idOf(*db, QStringLiteral("D1500"))));
        QCOMPARE(bm(c), QStringLiteral("D1500"));
        QVERIFY(c.prior());
        QCOMPARE(bm(c), QStringLiteral("D1499"));
        QVERIFY(!c.moveToId(999999));
        QCOMPARE(bm(c), QStringLiteral("D1499"));

        // A store in the middle writes that row only; the grid row shows it.
        c.setValue(QStringLiteral("m_depart"), QStringLiteral("中间"));
        QVERIFY(c.next()); // a move stores the changed row
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_depart from m_depart where m_bm = 'D1499'")).toString(),
                 QStringLiteral("中间"));
        const int row = c.model()->rowOfId(idOf(*db, QStringLiteral("D1499")));
        QVERIFY(row >= 0);
        QCOMPARE(c.model()->record(row).value(QStringLiteral("m_depart")).toString(), QStringLiteral("中间"));

        // Another workstation adds a row at the end and deletes the row after
        // the current one: the moves see both.
        Sql::exec(*other, QStringLiteral("insert into m_depart (m_bm) values ('X9999')"));
        Sql::exec(*other, QStringLiteral("delete from m_depart where m_bm = 'D1501'"));
        QVERIFY(c.next());
        QCOMPARE(bm(c), QStringLiteral("D1502"));
        QVERIFY(c.last());
        QCOMPARE(bm(c), QStringLiteral("X9999"));

        // "添加" at the end: the id comes from the insert, the after-store work
        // sees it, and the new row is current.
        QVariant seenId;
        c.setAfterStore([&] { seenId = c.storedRecord().value(QStringLiteral("id")); });
        QVERIFY(c.add());
        QCOMPARE(c.state(), RecordCursor::State::Insert);
        c.setValue(QStringLiteral("m_bm"), QStringLiteral("NEW1"));
        bool stored = false;
        QVERIFY(c.save(&stored));
        QVERIFY(stored);
        QCOMPARE(seenId.toLongLong(), idOf(*db, QStringLiteral("NEW1")));
        QCOMPARE(c.currentId().toLongLong(), seenId.toLongLong());
        QCOMPARE(bm(c), QStringLiteral("NEW1"));
        // Another workstation's row stored meanwhile comes next to it, in id order.
        Sql::exec(*other, QStringLiteral("insert into m_depart (m_bm) values ('X9998')"));
        QVERIFY(c.next());
        QCOMPARE(bm(c), QStringLiteral("X9998"));
        QVERIFY(c.first());
        QCOMPARE(bm(c), QStringLiteral("D0001"));
        QCOMPARE(failures.size(), 0);
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_depart")).toInt(), kRows + 2);
    }

    // A grid over a large table fetches a page at a time as it scrolls, both
    // ways, and keeps showing the cursor's row.
    void aLargeGridPagesAsItScrolls()
    {
        openBoth();
        fill(*db, kRows);
        RecordCursor c(*db, QStringLiteral("m_depart"), true, nullptr);
        c.open();
        RecordModel *m = c.model();
        QCOMPARE(m->rowCount(), RecordModel::kPageSize);
        QVERIFY(m->canFetchMore());
        QTableView view;
        view.setModel(m);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.scrollToBottom();
        QTRY_VERIFY(m->rowCount() > RecordModel::kPageSize);
        QVERIFY(m->rowCount() < kRows);
        const int col = m->fieldIndex(QStringLiteral("m_bm"));
        QCOMPARE(m->index(RecordModel::kPageSize, col).data().toString(),
                 QStringLiteral("D%1").arg(RecordModel::kPageSize + 1, 4, 10, QLatin1Char('0')));

        // After "最后一条" the grid holds the last page; the page before comes
        // when asked for.
        QVERIFY(c.last());
        QCOMPARE(m->index(m->rowCount() - 1, col).data().toString(), QStringLiteral("D3000"));
        QVERIFY(m->hasBefore());
        const int held = m->rowCount();
        QVERIFY(m->fetchEarlier());
        QCOMPARE(m->rowCount(), held + RecordModel::kPageSize);
        QCOMPARE(c.currentRow(), m->rowCount() - 1); // the same row, moved down
        QCOMPARE(bm(c), QStringLiteral("D3000"));
        QCOMPARE(m->index(0, col).data().toString(), QStringLiteral("D%1").arg(kRows - held - RecordModel::kPageSize + 1, 4, 10, QLatin1Char('0')));
    }

    // A large table lists no blob columns; the current row still has them.
    void blobsAreReadOnlyWithTheCurrentRow()
    {
        openBoth();
        Sql::exec(*db, QStringLiteral("insert into m_memmsg (m_id, m_name, m_image) values ('10000001', '张三', ?)"),
                  {QByteArray("BM-photo-bytes")});
        RecordCursor c(*db, QStringLiteral("m_memmsg"), true, nullptr);
        c.open();
        QCOMPARE(c.model()->fieldIndex(QStringLiteral("m_image")), -1);
        QVERIFY(c.model()->fieldIndex(QStringLiteral("m_name")) >= 0);
        QCOMPARE(c.value(QStringLiteral("m_image")).toByteArray(), QByteArray("BM-photo-bytes"));
        // An edit writes the changed column only: the photo stays.
        c.setValue(QStringLiteral("m_name"), QStringLiteral("李四"));
        QVERIFY(c.save());
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_image from m_memmsg")).toByteArray(), QByteArray("BM-photo-bytes"));
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_name from m_memmsg")).toString(), QStringLiteral("李四"));
    }

    // Two workstations adding rows get their own ids, also when one stores
    // while the other's store is still open (PostgreSQL: no table lock).
    void twoConnectionsInsertingGetTheirOwnIds()
    {
        QFETCH_GLOBAL(QString, engine);
        openBoth();
        RecordCursor mine(*db, QStringLiteral("m_depart"), true, nullptr);
        RecordCursor theirs(*other, QStringLiteral("m_depart"), true, nullptr);
        mine.open();
        theirs.open();
        QVERIFY(mine.add());
        QVERIFY(theirs.add());
        mine.setValue(QStringLiteral("m_bm"), QStringLiteral("MINE"));
        theirs.setValue(QStringLiteral("m_bm"), QStringLiteral("THEIRS"));
        QVariant mineSeen;
        mine.setAfterStore([&] {
            // The other workstation commits a row of its own in between.
            if (engine == QLatin1String("postgres"))
                QVERIFY(theirs.save());
            mineSeen = mine.storedRecord().value(QStringLiteral("id"));
        });
        QVERIFY(mine.save());
        if (engine != QLatin1String("postgres"))
            QVERIFY(theirs.save());
        QCOMPARE(mineSeen.toLongLong(), idOf(*db, QStringLiteral("MINE")));
        QCOMPARE(mine.currentId().toLongLong(), idOf(*db, QStringLiteral("MINE")));
        QCOMPARE(theirs.currentId().toLongLong(), idOf(*db, QStringLiteral("THEIRS")));
        QVERIFY(mine.currentId() != theirs.currentId());
        QCOMPARE(bm(mine), QStringLiteral("MINE"));
        QCOMPARE(bm(theirs), QStringLiteral("THEIRS"));
    }

    // "删除" and its after-delete work are one transaction.
    void deleteRunsWithItsHookInOneTransaction()
    {
        openBoth();
        fill(*db, 3);
        Sql::exec(*db, QStringLiteral("insert into m_comp (m_comp) values ('甲公司')"));
        RecordCursor c(*db, QStringLiteral("m_depart"), nullptr);
        QSignalSpy failures(&c, &RecordCursor::failed);
        c.open();
        QVERIFY(c.next());
        QString deletedCode;
        bool refuse = true;
        c.setAfterDelete([&](const QSqlRecord &row) {
            deletedCode = row.value(QStringLiteral("m_bm")).toString();
            Sql::exec(*db, QStringLiteral("delete from m_comp"));
            if (refuse)
                throw DbError(QStringLiteral("不能删除"));
        });
        QVERIFY(!c.remove());
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().toString(), QStringLiteral("不能删除"));
        QCOMPARE(deletedCode, QStringLiteral("D0002"));
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_depart")).toInt(), 3);
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_comp")).toInt(), 1);
        QCOMPARE(bm(c), QStringLiteral("D0002"));
        QCOMPARE(c.rowCount(), 3);

        refuse = false;
        QVERIFY(c.remove());
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_depart")).toInt(), 2);
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_comp")).toInt(), 0);
        QCOMPARE(bm(c), QStringLiteral("D0003")); // the next row becomes current
        QCOMPARE(c.rowCount(), 2);
    }

    // A row another workstation deleted: a store or a delete changes nothing,
    // says so and keeps the buffer.
    void aRowGoneElsewhereIsNotStored_data()
    {
        QTest::addColumn<bool>("large");
        QTest::newRow("small") << false;
        QTest::newRow("large") << true;
    }

    void aRowGoneElsewhereIsNotStored()
    {
        QFETCH(bool, large);
        openBoth();
        fill(*db, 3);
        RecordCursor c(*db, QStringLiteral("m_depart"), large, nullptr);
        QSignalSpy failures(&c, &RecordCursor::failed);
        c.open();
        c.setValue(QStringLiteral("m_depart"), QStringLiteral("改名"));
        Sql::exec(*other, QStringLiteral("delete from m_depart where m_bm = 'D0001'"));
        bool stored = true;
        QVERIFY(!c.save(&stored));
        QVERIFY(!stored);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(c.lastError(), RecordStore::goneMessage());
        QCOMPARE(c.state(), RecordCursor::State::Edit);
        QCOMPARE(c.value(QStringLiteral("m_depart")).toString(), QStringLiteral("改名"));
        QVERIFY(!c.next()); // a move cannot store it either
        QCOMPARE(bm(c), QStringLiteral("D0001"));

        c.discard();
        QVERIFY(!c.remove());
        QCOMPARE(c.lastError(), RecordStore::goneMessage());
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_depart")).toInt(), 2);
    }

    // Two workstations give one new card number to two members: the unique
    // index refuses the second, which is told so in words, not in the
    // driver's text, and keeps what was typed.
    void aDuplicateKeyIsRefusedInWords()
    {
        openBoth();
        RecordCursor c(*db, QStringLiteral("m_memmsg"), true, nullptr);
        c.open();
        QVERIFY(c.add());
        c.setValue(QStringLiteral("m_id"), QStringLiteral("8001"));
        c.setValue(QStringLiteral("m_name"), QStringLiteral("A"));
        Sql::exec(*other, QStringLiteral("insert into m_memmsg (m_id, m_name) values ('8001', 'B')"));
        bool stored = true;
        QVERIFY(!c.save(&stored));
        QVERIFY(!stored);
        QCOMPARE(c.lastError(), RecordStore::duplicateMessage());
        QCOMPARE(c.state(), RecordCursor::State::Insert);
        QCOMPARE(c.value(QStringLiteral("m_name")).toString(), QStringLiteral("A"));
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_memmsg")).toInt(), 1);
    }

    // A failed open reports the database's error and holds no rows.
    void aFailedOpenIsReported()
    {
        openBoth();
        RecordCursor c(*db, QStringLiteral("m_depart_missing"), nullptr);
        QSignalSpy failures(&c, &RecordCursor::failed);
        c.open();
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures.first().first().toString().isEmpty());
        QCOMPARE(c.rowCount(), 0);
        QCOMPARE(c.currentRow(), -1);
        c.reload();
        QCOMPARE(failures.size(), 2);
    }

    // What is stored is what was typed, or the store is refused with a reason.
    void numbersAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        QTest::newRow("-0") << "-0" << false << QVariant(0.0);
        QTest::newRow("-0 whole") << "-0" << true << QVariant(qint64(0));
        QTest::newRow("-1") << "-1" << false << QVariant(-1.0);
        QTest::newRow("-1 whole") << " -1 " << true << QVariant(qint64(-1));
        QTest::newRow("4 decimals") << "0.0001" << false << QVariant(0.0001);
        QTest::newRow("trailing zeros") << "2.50000" << false << QVariant(2.5);
        QTest::newRow("5 decimals") << "0.00001" << false << QVariant();
        QTest::newRow("decimal in a count") << "1.5" << true << QVariant();
        QTest::newRow("whole written with a point") << "3.0" << true << QVariant(qint64(3));
        QTest::newRow("exponent") << "1e3" << true << QVariant(qint64(1000));
        QTest::newRow("exponent with too many decimals") << "1e-5" << false << QVariant();
        QTest::newRow("not a number") << "abc" << false << QVariant();
        // Counts, months and ids are integer columns on every engine.
        QTest::newRow("largest count") << "2147483647" << true << QVariant(qint64(2147483647));
        QTest::newRow("smallest count") << "-2147483648" << true << QVariant(qint64(-2147483648LL));
        QTest::newRow("count too large") << "2147483648" << true << QVariant();
        QTest::newRow("count too small") << "-99999999999" << true << QVariant();
        QTest::newRow("count too large as exponent") << "1e10" << true << QVariant();
        QTest::newRow("amount beyond 11 digits") << "99999999999999999" << false << QVariant();
        QTest::newRow("amount overflowing a double") << "1e400" << false << QVariant();
        QTest::newRow("empty") << "" << false << QVariant(QMetaType(QMetaType::UnknownType));
    }

    void numbersAreStoredAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QVariant, stored);
        const auto r = NumberInput::convert(text, whole, QStringLiteral("金额"));
        if (!stored.isValid() && !text.isEmpty()) {
            QVERIFY(!r.problem.isEmpty());
            QVERIFY(r.problem.contains(QStringLiteral("金额")));
            return;
        }
        QVERIFY2(r.problem.isEmpty(), qPrintable(r.problem));
        if (text.isEmpty()) {
            QVERIFY(r.value.isNull());
            return;
        }
        QCOMPARE(r.value.toString(), stored.toString());
        QVERIFY(!r.value.toString().startsWith(QLatin1String("-0")));
    }
};

QTEST_MAIN(Tst_RecordCursor)
#include "tst_record_cursor.moc"
