/*
 * Tests data deletion, backups with their restore, and the Transaction object, once per engine
 * against a database that init makes new and cleanup releases. fill writes one row into member
 * classes, items, members, their ledgers and staff inside one transaction, and the deletion and
 * backup tests start from it. The backup test restores the dump: SQLite opens the backup file
 * directly, while PostgreSQL loads it into a new database with the command line tools. It then
 * compares row counts and a balance. The transaction tests check rollback on leaving scope and
 * what an uncommitted inner transaction does to the outer one.
 */
#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "test_db.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Data initialisation, backups and their restore, and the transaction object.
class Tst_Procedures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { db_.reset(); }

    void deleteAllKeepsConfiguration();
    void backupRestoresEveryRow();
    void backupIntoUnwritableFolderFails();
    void transactionRollsBackUncommitted();
    void innerTransactionFailureUndoesOuter();

private:
    void fill();
    int count(const QString &table);
    std::unique_ptr<Database> db_;
};

void Tst_Procedures::init()
{
    QFETCH_GLOBAL(QString, engine);
    db_.reset();
    db_ = TestDb::fresh(engine);
}

void Tst_Procedures::fill()
{
    // One transaction so that all seven inserts are committed together at the end.
    Transaction tx(*db_);
    TestDb::exec(*db_, "insert into m_memclass(m_id, m_name, m_yxq) values ('1', '金卡', 12)");
    TestDb::exec(*db_, "insert into m_promsg(m_code, m_name, m_dj) values ('001', '洗车', 30)");
    // The balance is written in Money's SQL form; the backup test reads it back after the restore.
    TestDb::exec(*db_, "insert into m_memmsg(m_id, m_name, m_class, m_ckye) values ('1001', '张三', '金卡', ?)",
                 {Money::parse("12.5")->toSql()});
    TestDb::exec(*db_, "insert into m_memproxf(m_memid, m_proid, m_count, m_je) values ('1001', '001', 1, 30)");
    TestDb::exec(*db_, "insert into m_memproxf_zcb(m_memid, m_proid, m_count, m_je) values ('1001', '001', 1, 30)");
    TestDb::exec(*db_, "insert into m_memsxf(m_id, m_ysje, m_sxclass) values ('1001', 50, '会费')");
    TestDb::exec(*db_, "insert into m_cust(m_id, m_name) values (1, '李四')");
    tx.commit();
}

int Tst_Procedures::count(const QString &table)
{
    return Sql::scalar(*db_, QStringLiteral("select count(*) from ") + table).toInt();
}

void Tst_Procedures::deleteAllKeepsConfiguration()
{
    fill();
    // delete_all empties the member cards and their ledgers, while operators, member classes,
    // items and staff keep their rows.
    Procedures::delete_all(*db_);
    for (const char *t : {"m_memmsg", "m_memproxf", "m_memproxf_zcb", "m_memsxf"})
        QCOMPARE(count(QString::fromLatin1(t)), 0);
    for (const char *t : {"m_sys", "m_memclass", "m_promsg", "m_cust"})
        QVERIFY2(count(QString::fromLatin1(t)) > 0, t);
}

void Tst_Procedures::backupRestoresEveryRow()
{
    QFETCH_GLOBAL(QString, engine);
    fill();
    const QString file = Procedures::backup_file(*db_, db_->config().backpath);
    QVERIFY(QFileInfo::exists(file));
    // The backup's file name begins with the database name and an underscore.
    QVERIFY(QFileInfo(file).fileName().startsWith(db_->databaseName() + QLatin1Char('_')));
    const QString csh = Procedures::backup_file_csh(*db_, db_->config().backpath);
    // The second backup is a separate file whose path carries _csh.
    QVERIFY(csh != file && csh.contains(QLatin1String("_csh")));

    // Restore into a new database, as README describes, and find every row.
    ConnectionSettings restored = db_->config();
    if (engine == QLatin1String("sqlite")) {
        // On SQLite the backup is itself a database file, opened where it lies.
        restored.database = file;
    } else {
        restored.database = db_->config().database + QStringLiteral("_restore");
        // serverName holds host and port separated by a colon.
        const QStringList hp = restored.serverName.split(QLatin1Char(':'));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PGPASSWORD gives the password to dropdb, createdb and psql, so none of them prompts.
        env.insert("PGPASSWORD", restored.logPass);
        auto run = [&](const QString &prog, const QStringList &args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(prog, args);
            p.waitForFinished(-1);
            // Returns empty text on success and the tool's standard error otherwise, so a QCOMPARE
            // with QString() shows the error.
            return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
        };
        const QStringList conn{"-h", hp.value(0), "-p", hp.value(1), "-U", restored.logId};
        // The result of dropdb is not checked: with --if-exists it only clears a database left
        // from an earlier run.
        run("dropdb", conn + QStringList{"--if-exists", restored.database});
        QCOMPARE(run("createdb", conn + QStringList{restored.database}), QString());
        // ON_ERROR_STOP makes psql end with a non-zero code at the first statement of the dump
        // that fails.
        QCOMPARE(run("psql", conn + QStringList{"-q", "-v", "ON_ERROR_STOP=1", "-d", restored.database, "-f", file}), QString());
    }
    const QStringList tables{"m_sys", "m_memclass", "m_promsg", "m_memmsg", "m_memproxf", "m_memproxf_zcb", "m_memsxf", "m_cust"};
    QList<int> before;
    for (const QString &t : tables)
        before << count(t);
    const double balance = Sql::scalar(*db_, "select m_ckye from m_memmsg where m_id = '1001'").toDouble();
    db_.reset();
    // From here on db_ is the restored database, so count() reads the copy.
    db_ = std::make_unique<Database>(restored);
    db_->reopen();
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(count(tables.at(i)), before.at(i));
    QCOMPARE(Sql::scalar(*db_, "select m_ckye from m_memmsg where m_id = '1001'").toDouble(), balance);
}

void Tst_Procedures::backupIntoUnwritableFolderFails()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("file-not-folder");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The target path runs through a plain file, so no folder can be made there and backup_file
    // throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, Procedures::backup_file(*db_, blocker + "/sub"));
}

void Tst_Procedures::transactionRollsBackUncommitted()
{
    {
        Transaction tx(*db_);
        TestDb::exec(*db_, "insert into m_cust(m_id, m_name) values (7, 'x')");
    }
    QCOMPARE(count("m_cust"), 0);
    {
        Transaction tx(*db_);
        TestDb::exec(*db_, "insert into m_cust(m_id, m_name) values (7, 'x')");
        tx.commit();
    }
    QCOMPARE(count("m_cust"), 1);
}

void Tst_Procedures::innerTransactionFailureUndoesOuter()
{
    Transaction outer(*db_);
    TestDb::exec(*db_, "insert into m_cust(m_id, m_name) values (1, 'a')");
    {
        Transaction inner(*db_);
        TestDb::exec(*db_, "insert into m_cust(m_id, m_name) values (2, 'b')");
        // leaves scope without commit
    }
    // After an inner transaction ended without commit, the outer commit throws DbError, and the
    // rows of both are gone.
    QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    QCOMPARE(count("m_cust"), 0);
}

QTEST_GUILESS_MAIN(Tst_Procedures)
#include "tst_procedures.moc"
