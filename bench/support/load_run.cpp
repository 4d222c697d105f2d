/*
 * Runs a concurrent load against a fresh database and checks that the ledgers stay consistent.
 * run() creates the database, fill() seeds one class, its rules and the members, and the
 * LedgerCheck opening figures are taken; then it starts several copies of the program. Each copy
 * goes through workerMain and work(): a Worker sends random member operations for a fixed time and
 * prints its Tally as one JSON line. Meanwhile run() takes a backup partway through and may kill
 * one worker. It then merges the tallies, checks the live database, compares ledger row counts
 * with the operations reported done, and checks a restored copy of the backup. Card numbers and
 * line tags start with the member's number so memberOf can map them back to members.
 */
#include "load_run.h"

#include "bench_env.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "members/card_money.h"
#include "members/card_operations.h"
#include "sales/bill_lines.h"
#include "sales/settlement.h"
#include "sales/voucher_exchange.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace Load {

namespace {

using Bench::pgHost;
using Bench::pgPassword;
using Bench::pgPort;
using Bench::pgUser;

bool isPostgres(const Target &t) { return t.engine == QLatin1String("postgres"); }

// Drops (when `drop`) and creates a PostgreSQL database. Names come from the
// load's own settings ([a-z0-9_]); a database name cannot be bound.
void recreatePgDatabase(const QString &name)
{
    // The name is spliced into the statement text, so any character other than a lowercase letter,
    // digit or underscore is refused before a connection is made.
    for (const QChar c : name)
        if (!(c.isLower() || c.isDigit() || c == QLatin1Char('_')))
            throw DbError(QStringLiteral("database name must be [a-z0-9_]: ") + name);
    // A separate named connection leaves the program's own connections alone. The inner block ends
    // the QSqlDatabase and QSqlQuery objects before removeDatabase, which Qt expects of a
    // connection that is being removed.
    const QString admin = QStringLiteral("load_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        db.setHostName(pgHost());
        db.setPort(pgPort().toInt());
        db.setUserName(pgUser());
        db.setPassword(pgPassword());
        // Connects to the maintenance database because a database cannot be dropped from a session
        // connected to it.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            throw DbError(QStringLiteral("load server"), db.lastError());
        QSqlQuery q(db);
        // Keeps the notice that "if exists" raises for a missing database out of the output.
        q.exec(QStringLiteral("set client_min_messages to warning"));
        // "with (force)" ends other sessions still connected, such as those left by an earlier
        // run, so the drop is not blocked.
        if (!q.exec(QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)")))
            throw DbError(QStringLiteral("drop load database"), q.lastError());
        // Creating from template0 lets the encoding be set to UTF8 whatever the encoding of the
        // default template.
        if (!q.exec(QStringLiteral("create database ") + name + QStringLiteral(" encoding 'UTF8' template template0")))
            throw DbError(QStringLiteral("create load database"), q.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
}

// One catalogue item. priceUnits is the price in Money units, and voucherPayable marks whether
// vouchers may pay for the item.
struct Item {
    const char *code;
    const char *name;
    qint64 priceUnits;
    bool voucherPayable;
};
// P1 earns a point per 10 yuan, P2 two points per unit, P3 and P4 none.
constexpr Item kItems[] = {{"P1", "洗车", 255000, true},
                           {"P2", "打蜡", 800000, false},
                           {"P3", "饮料", 63000, true},
                           {"P4", "保养", 1200000, false}};

// The load's single member class: fill() stores the name in each member's m_class and the id in
// the rules, which is how LedgerCheck pairs them.
const QString kClassId = QStringLiteral("01");
const QString kClassName = QStringLiteral("金卡");
// Every load member's ID number starts with this prefix, followed by its index padded to three
// digits.
const QString kIdPrefix = QStringLiteral("LOAD");

// Member index → member row, by the ID numbers the load gave them.
QHash<int, qint64> memberRows(Database &db)
{
    QHash<int, qint64> rows;
    // Picks the load's members by the prefix of their ID number, through the dialect's range test
    // on the prefix and its upper bound, then strips the prefix to recover the index; "LOAD007"
    // gives member 7.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select id, m_sfz from m_memmsg where ") + db.dialect().prefixRange(QStringLiteral("m_sfz")),
                            {kIdPrefix, prefixUpperBound(kIdPrefix)});
    while (q.next())
        rows.insert(q.value(1).toString().mid(kIdPrefix.size()).toInt(), q.value(0).toLongLong());
    return rows;
}

QString base36(qint64 n, int width)
{
    // Letters are uppercased and the result padded to `width` with zeros; 37 gives "00011". Longer
    // results are not cut.
    return QString::number(n, 36).toUpper().rightJustified(width, QLatin1Char('0'));
}

Money cents(QRandomGenerator &rng, int fromYuan, int toYuan)
{
    // Draws a whole number between fromYuan×100 and toYuan×100 inclusive and scales it by 100
    // units; for 10 to 300 the draw falls between 1000 and 30000.
    return Money::fromUnits(qint64(rng.bounded(fromYuan * 100, toYuan * 100 + 1)) * 100);
}

Money wholeYuan(QRandomGenerator &rng, int from, int to)
{
    // Draws a whole number between `from` and `to` inclusive and scales it by Money::kScale units.
    return Money::fromUnits(qint64(rng.bounded(from, to + 1)) * Money::kScale);
}

// One Worker runs in each worker process. It has its own seeded random generator and a member
// index to row map read once at construction, and it names itself as operator "load<worker>" on
// every row it writes.
class Worker {
public:
    Worker(Database &db, int worker, quint32 seed) : db_(db), worker_(worker), rng_(seed), rows_(memberRows(db))
    {
        op_ = QStringLiteral("load%1").arg(worker);
    }

    void step(Tally &tally)
    {
        // Each step picks a member uniformly, then an operation by a roll of 0–99: 40 settle, 12
        // deposit, 12 withdraw, 8 each for the three voucher exchanges, 5 reissue and 7 line
        // edits.
        const int member = int(rng_.bounded(kMembers));
        const qint64 row = rows_.value(member);
        const int dice = int(rng_.bounded(100));
        QString kind;
        try {
            if (dice < 40) {
                // kind is set before the call so a refusal thrown from inside settle is sampled
                // under "settle"; on success settle names the variant that went through.
                kind = QStringLiteral("settle");
                kind = settle(member, row, tally);
            } else if (dice < 52) {
                kind = QStringLiteral("deposit");
                CardMoney::deposit(db_, row, wholeYuan(rng_, 1, 500), QString(), op_);
            } else if (dice < 64) {
                kind = QStringLiteral("withdraw");
                const Withdrawal w = CardMoney::withdraw(db_, row, wholeYuan(rng_, 1, 400), QString(), op_);
                // A refused withdrawal comes back as an outcome rather than an exception, so it is
                // turned into a DbError and counted through reasonOf like the others.
                if (w.outcome != Withdrawal::Outcome::Done)
                    throw DbError(w.message());
            } else if (dice < 72) {
                kind = QStringLiteral("cash→voucher");
                CardMoney::exchangeCash(db_, row, cents(rng_, 10, 300), op_);
            } else if (dice < 80) {
                kind = QStringLiteral("consumption→voucher");
                VoucherExchange::purchase(db_, ExchangeKind::ConsumptionAmount, card(row),
                                          QString::number(rng_.bounded(1, 61)), op_, QDate::currentDate());
            } else if (dice < 88) {
                kind = QStringLiteral("points→voucher");
                VoucherExchange::purchase(db_, ExchangeKind::Points, card(row), QString::number(rng_.bounded(1, 21)),
                                          op_, QDate::currentDate());
            } else if (dice < 93) {
                kind = QStringLiteral("reissue");
                // The new number keeps the member's prefix so memberOf still finds him. The suffix
                // is worker×10,000,000 plus a counter padded to nine digits, so worker 3's first
                // reissue ends "030000001" and processes do not collide while each counter stays
                // below ten million.
                const QString newCard = firstCard(member).left(kTagPrefix)
                                        + QString::number(qint64(worker_) * 10'000'000 + ++serial_).rightJustified(9, QLatin1Char('0'));
                CardOperations(db_, op_).reissue(row, newCard, CardOperations::fee(QStringLiteral("10"), QStringLiteral("10"), QString()));
            } else {
                kind = QStringLiteral("edit lines");
                // Adds two lines, raises the count of the first and removes the second, so each
                // edit operation leaves one more line on the member's bill.
                BillLines bill(db_, card(row), BillKind::Bill);
                BillLine kept = bill.add(line(member));
                const BillLine dropped = bill.add(line(member));
                kept.setCount(kept.count + 1);
                bill.update(kept);
                bill.remove(dropped.id);
            }
            // Reached only when nothing threw, so each step counts as exactly one done or one
            // refusal; settle can also add a refusal of its own.
            ++tally.done[kind];
        } catch (const DbError &e) {
            // Refusals are grouped by reasonOf; only those it cannot place are sampled with their
            // message, up to 10 per worker.
            const QString reason = reasonOf(e.message());
            ++tally.refused[reason];
            if (reason == QLatin1String("other") && tally.samples.size() < 10)
                tally.samples << kind + QStringLiteral(": ") + e.message();
        }
    }

private:
    // Reads the card number the row holds now, since a reissue in any process changes it. A
    // missing row throws the message that reasonOf counts as card not found.
    QString card(qint64 row)
    {
        const auto a = CardMoney::account(db_, row);
        if (!a)
            throw DbError(QStringLiteral("未找到该会员"));
        return a->card;
    }

    // Builds one line of a random item at list price, 1–3 units, dated today.
    BillLine line(int member)
    {
        const Item &item = kItems[rng_.bounded(int(std::size(kItems)))];
        BillLine l;
        l.itemCode = QLatin1String(item.code);
        l.itemName = QString::fromUtf8(item.name);
        // The tag is the member's card prefix, the worker as two digits and a per-worker counter
        // in base 36, for example prefix + "-04-00011" for worker 4's 37th line. The prefix names
        // the member for LedgerCheck, and the counter keeps tags distinct so a double settlement
        // shows up.
        l.specs = firstCard(member).left(kTagPrefix) + QStringLiteral("-%1-%2").arg(worker_, 2, 10, QLatin1Char('0')).arg(base36(++tag_, 5));
        l.listPrice = Money::fromUnits(item.priceUnits);
        l.setPrice(Money::fromUnits(item.priceUnits));
        l.setCount(1 + int(rng_.bounded(3)));
        l.date = QDate::currentDate();
        l.operatorName = op_;
        l.voucherPayable = item.voucherPayable;
        return l;
    }

    // Enters 1-5 lines, opens the settlement, pays from vouchers, card and
    // cash (now and then more from the card than it holds); a refused
    // settlement is tried once more in cash, as the front desk would.
    QString settle(int member, qint64 row, Tally &tally)
    {
        const QString cardNumber = card(row);
        BillLines bill(db_, cardNumber, BillKind::Bill);
        const int lines = 1 + int(rng_.bounded(5));
        for (int k = 0; k < lines; ++k)
            bill.add(line(member));
        Settlement s = Settlement::open(db_, cardNumber);
        const SettlementAmounts &a = s.amounts();
        // The voucher amount cannot exceed the voucher balance, what vouchers may pay or what is
        // due, and it is floored at zero.
        Money voucher = std::min({a.voucherBalance, a.voucherPayable, a.receivable});
        if (voucher.isNegative())
            voucher = Money();
        switch (rng_.bounded(3)) {
        case 0: voucher = Money(); break;
        // Half of the voucher amount, rounded down to a multiple of 100 units.
        case 1: voucher = Money::fromUnits(voucher.units() / 2 / 100 * 100); break;
        default: break;
        }
        // The card takes whatever vouchers leave unpaid. In 85% of cases it is clamped to between
        // zero and the card balance read at open, so a receivable of 100 with 30 in vouchers and a
        // card balance of 50 pays 30, 50 and 20 in cash.
        Money cardPay = a.receivable - voucher;
        if (rng_.bounded(100) >= 15) // mostly within the balance read at open
            cardPay = std::max(Money(), std::min(cardPay, a.cardBalance));
        SettlementInput in;
        in.voucher = voucher.toString();
        in.card = cardPay.toString();
        in.cash = (a.receivable - voucher - cardPay).toString();
        try {
            s.commit(in, op_, QDate::currentDate());
            return QStringLiteral("settle");
        } catch (const DbError &e) {
            // The first refusal is counted even when the cash retry succeeds, so one settle can
            // add both a refusal and a done.
            ++tally.refused[reasonOf(e.message())];
        }
        // The settlement is opened again to read fresh amounts; if this cash attempt throws too,
        // the error goes up to step and counts against "settle".
        Settlement again = Settlement::open(db_, cardNumber);
        SettlementInput cash;
        cash.cash = again.amounts().receivable.toString();
        again.commit(cash, op_, QDate::currentDate());
        return QStringLiteral("settle (again, in cash)");
    }

    Database &db_;
    int worker_;
    QRandomGenerator rng_;
    QHash<int, qint64> rows_;
    QString op_;
    qint64 serial_ = 0;
    qint64 tag_ = 0;
};

qint64 rowsOf(Database &db, const QString &statement)
{
    return Sql::scalar(db, statement).toLongLong();
}

} // namespace

ConnectionSettings settingsFor(const Target &target)
{
    ConnectionSettings c;
    // PostgreSQL takes the benchmark server's host, port and credentials; SQLite only needs the
    // database field, which is the file path.
    if (isPostgres(target)) {
        c.driver = QStringLiteral("PSQL");
        c.serverName = pgHost() + QLatin1Char(':') + pgPort();
        c.logId = pgUser();
        c.logPass = pgPassword();
    } else {
        c.driver = QStringLiteral("SQLITE");
    }
    c.database = target.database;
    return c;
}

std::unique_ptr<Database> open(const Target &target, const QString &connection)
{
    // Without a connection name the Database constructor picks its own; a name lets two databases
    // stay open in one process, as the restored copy does.
    auto db = connection.isEmpty() ? std::make_unique<Database>(settingsFor(target))
                                   : std::make_unique<Database>(settingsFor(target), connection);
    db->reopen();
    return db;
}

std::unique_ptr<Database> createFresh(const Target &target, const QString &connection)
{
    if (isPostgres(target)) {
        recreatePgDatabase(target.database);
    } else {
        // The WAL and shared-memory side files go too, so nothing from an earlier run is carried
        // into the new file.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target.database + suffix);
    }
    return open(target, connection);
}

std::unique_ptr<Database> restore(const Target &live, const QString &backupFile, const QString &pgName,
                                  const QString &connection)
{
    // A SQLite backup is itself a database file, so it is opened in place.
    if (!isPostgres(live))
        return open(Target{live.engine, backupFile}, connection);
    recreatePgDatabase(pgName);
    QProcess psql;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGPASSWORD"), pgPassword());
    psql.setProcessEnvironment(e);
    // -X skips any psqlrc, and ON_ERROR_STOP=1 makes the first failing statement end psql with a
    // non-zero exit; the password goes through PGPASSWORD.
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), pgHost(),
                                        QStringLiteral("-p"), pgPort(), QStringLiteral("-U"), pgUser(),
                                        QStringLiteral("-d"), pgName, QStringLiteral("-f"), backupFile});
    // Waiting more than 120 s, a crash or a non-zero exit all throw with psql's error output.
    if (!psql.waitForFinished(120000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        throw DbError(QStringLiteral("restore with psql failed: ")
                      + QString::fromLocal8Bit(psql.readAllStandardError()).trimmed());
    return open(Target{live.engine, pgName}, connection);
}

QString firstCard(int member)
{
    // Member 7's first card is "107000000000"; the 100 offset keeps every member's prefix the same
    // width while kMembers stays below 900.
    return QString::number(100 + member) + QStringLiteral("000000000");
}

int memberOf(const QString &cardOrTag)
{
    bool ok = false;
    const int n = cardOrTag.left(kTagPrefix).toInt(&ok);
    // Takes the number in the first kTagPrefix characters and accepts it only when the text is at
    // least that long and the number lies between 100 and 100 + kMembers − 1; otherwise -1.
    return ok && cardOrTag.size() >= kTagPrefix && n >= 100 && n < 100 + kMembers ? n - 100 : -1;
}

void fill(Database &db)
{
    // Seeding runs in one transaction, so a failure leaves no partial members.
    Transaction tx(db);
    Sql::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name, m_yxq, m_count, m_bbsxf) values (?, ?, 12, 1000000, 10)"),
              {kClassId, kClassName});
    // The two points rules match the kItems comment: P1 by amount at 1 point per 10, P2 by
    // quantity at 2 points per unit; P3 and P4 have no rule and earn nothing.
    Sql::exec(db, QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_proname, m_zk, m_zkfs, m_jfbz, m_fz) "
                                 "values (?, 'P1', ?, 1, '按金额', 10, 1)"),
              {kClassId, QStringLiteral("洗车")});
    Sql::exec(db, QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_proname, m_zk, m_zkfs, m_jfbz, m_fz) "
                                 "values (?, 'P2', ?, 1, '按数量', 1, 2)"),
              {kClassId, QStringLiteral("打蜡")});
    Sql::exec(db, QStringLiteral("insert into m_xjdjdh (m_memclass, m_xjqsje, m_xjzzje, m_dj, m_yxq) values (?, 0, 100, 1, 12)"), {kClassId});
    Sql::exec(db, QStringLiteral("insert into m_xjdjdh (m_memclass, m_xjqsje, m_xjzzje, m_dj, m_yxq) values (?, 100, 100000, 0.8, 12)"), {kClassId});
    Sql::exec(db, QStringLiteral("insert into m_xfedjdh (m_memclassid, m_qsxfe, m_zzxfe, m_je, m_yxq) values (?, 0, 100000, 10, 12)"), {kClassId});
    Sql::exec(db, QStringLiteral("insert into m_jfdjdh (m_memclassid, m_qsjfd, m_zzjfd, m_jf, m_yxq) values (?, 0, 100000, 10, 12)"), {kClassId});
    const QDateTime now(QDate::currentDate(), QTime(0, 0));
    // Every member starts with the same card and voucher balances and a large m_count, so
    // exchanges and bills can lower it for a long time.
    for (int i = 0; i < kMembers; ++i)
        Sql::exec(db,
                  QStringLiteral("insert into m_memmsg (m_id, m_pwd, m_name, m_class, m_sfz, m_zcrq, m_yxq, m_ckye, m_djye, "
                                 "m_count, m_zt) values (?, '1234', ?, ?, ?, ?, 12, 1000, 200, 1000000, '正常')"),
                  {firstCard(i), QStringLiteral("会员%1").arg(i), kClassName,
                   kIdPrefix + QString::number(i).rightJustified(3, QLatin1Char('0')), now});
    tx.commit();
}

LedgerCheck ledgerCheck(Database &db)
{
    // The row map is captured by value, so the check's callbacks stay valid after this function
    // returns.
    const QHash<int, qint64> rows = memberRows(db);
    // One mapping serves both cards and tags because both start with the member's prefix, which
    // also maps old cards left behind by a reissue.
    const auto owner = [rows](const QString &text) -> qint64 {
        const int m = memberOf(text);
        return m < 0 ? 0 : rows.value(m);
    };
    return LedgerCheck(db, owner, owner, kTagPrefix);
}

QString reasonOf(const QString &message)
{
    // The first matching group wins, so a message with both a lock text and a balance text counts
    // as a lock. The "(raw)" groups and "other" make RunReport::ok fail.
    const auto has = [&](const char *text) { return message.contains(QString::fromUtf8(text), Qt::CaseInsensitive); };
    if (has("deadlock") || has("could not serialize") || has("database is locked") || has("database table is locked")
        || has("lock timeout"))
        return QStringLiteral("lock wait / deadlock / serialization (raw)");
    if (has("余额") || has("超出了有效") || has("允许代金结算"))
        return QStringLiteral("balance short");
    if (has("未找到该会员") || has("没有会员持有") || has("查询会员") || has("已不存在") || has("取款失败"))
        return QStringLiteral("card not found (reissued meanwhile)");
    if (has("账单已改变") || has("请添加消费项目") || has("本单已结算") || has("已不在本单中"))
        return QStringLiteral("bill changed (settled or edited elsewhere)");
    if (has("已被其他会员使用"))
        return QStringLiteral("card number taken");
    if (has("兑换区间") || has("兑换范围"))
        return QStringLiteral("no exchange band");
    if (has("duplicate key") || has("unique constraint"))
        return QStringLiteral("duplicate key (raw)");
    return QStringLiteral("other");
}

qint64 Tally::doneCount() const
{
    qint64 n = 0;
    for (const qint64 v : done)
        n += v;
    return n;
}

qint64 Tally::refusedCount() const
{
    qint64 n = 0;
    for (const qint64 v : refused)
        n += v;
    return n;
}

void Tally::merge(const Tally &o)
{
    for (auto it = o.done.cbegin(); it != o.done.cend(); ++it)
        done[it.key()] += it.value();
    for (auto it = o.refused.cbegin(); it != o.refused.cend(); ++it)
        refused[it.key()] += it.value();
    for (const QString &s : o.samples)
        if (samples.size() < 10)
            samples << s;
    // Workers run side by side, so the merged run lasts as long as the longest one rather than
    // their sum.
    seconds = std::max(seconds, o.seconds);
}

QString Tally::toLine() const
{
    QJsonObject d, r;
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        d.insert(it.key(), it.value());
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        r.insert(it.key(), it.value());
    const QJsonObject o{{QStringLiteral("done"), d},
                        {QStringLiteral("refused"), r},
                        {QStringLiteral("samples"), QJsonValue::fromVariant(samples)},
                        {QStringLiteral("seconds"), seconds}};
    // Compact JSON keeps the tally on one line, which run finds by its prefix in the worker's
    // output.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<Tally> Tally::fromLine(const QString &line)
{
    // Text that is not a JSON object gives no tally; missing keys give empty maps and zero
    // seconds.
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    Tally t;
    const QJsonObject d = o.value(QStringLiteral("done")).toObject();
    for (auto it = d.begin(); it != d.end(); ++it)
        t.done.insert(it.key(), it.value().toInteger());
    const QJsonObject r = o.value(QStringLiteral("refused")).toObject();
    for (auto it = r.begin(); it != r.end(); ++it)
        t.refused.insert(it.key(), it.value().toInteger());
    t.samples = o.value(QStringLiteral("samples")).toVariant().toStringList();
    t.seconds = o.value(QStringLiteral("seconds")).toDouble();
    return t;
}

Tally work(const Target &target, int seconds, int worker, quint32 seed)
{
    // Each worker process opens its own connection to the target.
    auto db = open(target);
    Worker w(*db, worker, seed);
    Tally tally;
    QElapsedTimer t;
    t.start();
    // Time is checked before each step, so the last step may run past the limit; seconds records
    // the time actually spent.
    while (t.elapsed() < qint64(seconds) * 1000)
        w.step(tally);
    tally.seconds = t.elapsed() / 1000.0;
    return tally;
}

int workerMain(const QStringList &args)
{
    // Exit code 2 signals wrong arguments, 1 a database error; a tally is printed only on success.
    if (args.size() < 5) {
        std::fprintf(stderr, "worker arguments: engine database seconds worker seed\n");
        return 2;
    }
    try {
        const Tally t = work(Target{args.at(0), args.at(1)}, args.at(2).toInt(), args.at(3).toInt(), args.at(4).toUInt());
        QTextStream(stdout) << "LOAD-TALLY " << t.toLine() << "\n";
        return 0;
    } catch (const DbError &e) {
        std::fprintf(stderr, "worker %s: %s\n", qPrintable(args.at(3)), qPrintable(e.message()));
        return 1;
    }
}

RunReport run(const RunOptions &o)
{
    RunReport report;
    report.processes = o.processes;
    // The opening figures are taken after seeding and before any worker starts, which is when
    // LedgerCheck needs them.
    auto db = createFresh(o.target);
    fill(*db);
    const QHash<qint64, MemberFigures> opening = ledgerCheck(*db).opening();

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 1; w <= o.processes; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(o.program);
        // Each worker gets its number, counted from 1, and a seed from the global generator, after
        // the arguments that put the program into worker mode.
        p->setArguments(o.workerArgs
                        + QStringList{o.target.engine, o.target.database, QString::number(o.seconds), QString::number(w),
                                      QString::number(QRandomGenerator::global()->generate())});
        p->start();
        if (!p->waitForStarted(10000))
            throw DbError(QStringLiteral("worker did not start: ") + p->errorString());
        workers.push_back(std::move(p));
    }
    QElapsedTimer t;
    t.start();
    // With a 60 s run the backup comes after 20 s, the kill after 30 s, and the run gives up after
    // 240 s.
    const qint64 backupAt = qint64(o.seconds) * 1000 / 3;
    const qint64 killAt = qint64(o.seconds) * 1000 / 2;
    const qint64 giveUp = qint64(o.seconds) * 1000 + 180000;
    bool backedUp = !o.backup;
    for (;;) {
        bool running = false;
        for (auto &p : workers) {
            // A zero wait polls each process so its state is brought up to date without blocking
            // the loop.
            p->waitForFinished(0);
            running = running || p->state() != QProcess::NotRunning;
        }
        if (!running)
            break;
        // The backup once the workers are under way (a settled bill is there),
        // so that it catches them in the middle of their work.
        if (!backedUp && t.elapsed() >= backupAt
            && Sql::scalar(*db, QStringLiteral("select id from m_memxfjzb order by id limit 1")).isValid()) {
            // Set before the call, so a backup that throws is not tried again on the next pass.
            backedUp = true;
            report.backupFile = Procedures::backup_file(*db, o.backupFolder);
        }
        if (o.killOne && !report.killed && t.elapsed() >= killAt) {
            workers.front()->kill(); // SIGKILL: mid-transaction, no clean-up of any kind
            report.killed = true;
        }
        if (t.elapsed() > giveUp) {
            for (auto &p : workers)
                p->kill();
            report.countProblems << QStringLiteral("workers did not finish in time");
            break;
        }
        QThread::msleep(20);
    }
    for (auto &p : workers) {
        p->waitForFinished(10000);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'));
        bool tallied = false;
        for (const QString &line : out)
            if (line.startsWith(QLatin1String("LOAD-TALLY ")))
                if (const auto tally = Tally::fromLine(line.mid(11))) {
                    report.tally.merge(*tally);
                    tallied = true;
                    ++report.finished;
                }
        // The killed worker cannot print a tally, so its missing tally is not reported.
        const bool wasKilled = report.killed && p == workers.front();
        if (!tallied && !wasKilled)
            report.countProblems << QStringLiteral("a worker ended without its tally: ")
                                        + QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
    }
    // The merged tally keeps the longest worker time, which becomes the run time used for the
    // rates.
    report.seconds = report.tally.seconds;

    const LedgerCheck check = ledgerCheck(*db);
    report.live = check.check(opening);
    // Every operation reported done left its ledger row, and no ledger row
    // appeared without one (a killed worker reports nothing: at least as many rows).
    const auto compare = [&](const QString &what, qint64 rows, qint64 reported) {
        // Operations of the killed worker may have left rows it never reported, so then only too
        // few rows is a problem; otherwise counts must match exactly. Line edits and settlements
        // of both kinds have no separate table to compare.
        if (report.killed ? rows < reported : rows != reported)
            report.countProblems << QStringLiteral("%1: %2 ledger rows, %3 reported done").arg(what).arg(rows).arg(reported);
    };
    const Tally &d = report.tally;
    compare(QStringLiteral("settled bills"), rowsOf(*db, QStringLiteral("select count(*) from m_memxfjzb")),
            d.done.value(QStringLiteral("settle")) + d.done.value(QStringLiteral("settle (again, in cash)")));
    compare(QStringLiteral("deposits"), rowsOf(*db, QStringLiteral("select count(*) from m_memck")), d.done.value(QStringLiteral("deposit")));
    compare(QStringLiteral("withdrawals"), rowsOf(*db, QStringLiteral("select count(*) from m_memqk")), d.done.value(QStringLiteral("withdraw")));
    compare(QStringLiteral("cash for vouchers"), rowsOf(*db, QStringLiteral("select count(*) from m_djcz")),
            d.done.value(QStringLiteral("cash→voucher")));
    compare(QStringLiteral("consumption for vouchers"), rowsOf(*db, QStringLiteral("select count(*) from m_memxfexf")),
            d.done.value(QStringLiteral("consumption→voucher")));
    compare(QStringLiteral("points for vouchers"), rowsOf(*db, QStringLiteral("select count(*) from m_memjfxf")),
            d.done.value(QStringLiteral("points→voucher")));
    compare(QStringLiteral("reissues"), rowsOf(*db, QStringLiteral("select count(*) from m_memsxf")), d.done.value(QStringLiteral("reissue")));

    if (!report.backupFile.isEmpty()) {
        db.reset(); // one connection per process at a time for the restored copy's checks
        auto restored = restore(o.target, report.backupFile, o.restoreName, QStringLiteral("load_restored"));
        // The restored copy is checked against the same opening figures, since the backup holds
        // the members as seeded plus the ledger rows written before it.
        report.restored = ledgerCheck(*restored).check(opening);
    }
    return report;
}

bool RunReport::ok() const
{
    // Any refusal reasonOf could not place, or a raw driver error, fails the run even when every
    // balance agrees.
    for (auto it = tally.refused.cbegin(); it != tally.refused.cend(); ++it)
        if (it.key() == QLatin1String("other") || it.key().endsWith(QLatin1String("(raw)")))
            return false;
    // A restored copy counts only when a backup was taken.
    return live.ok() && countProblems.isEmpty() && (!restored || restored->ok());
}

QString RunReport::text() const
{
    QString s;
    QTextStream out(&s);
    const qint64 attempts = tally.doneCount() + tally.refusedCount();
    out << QStringLiteral("| processes | seconds | operations | done | refused | operations/s | done/s |\n");
    out << QStringLiteral("|---|---|---|---|---|---|---|\n");
    // Rates divide by the merged run time and show 0 when it is zero.
    out << QStringLiteral("| %1%2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
               .arg(processes)
               .arg(killed ? QStringLiteral(" (one killed)") : QString())
               .arg(seconds, 0, 'f', 1)
               .arg(attempts)
               .arg(tally.doneCount())
               .arg(tally.refusedCount())
               .arg(seconds > 0 ? attempts / seconds : 0, 0, 'f', 0)
               .arg(seconds > 0 ? tally.doneCount() / seconds : 0, 0, 'f', 0);
    out << QStringLiteral("done: ");
    QStringList parts;
    for (auto it = tally.done.cbegin(); it != tally.done.cend(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    out << parts.join(QStringLiteral(", ")) << "\n";
    parts.clear();
    for (auto it = tally.refused.cbegin(); it != tally.refused.cend(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    out << QStringLiteral("refused: ") << (parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "))) << "\n";
    for (const QString &sample : tally.samples)
        out << QStringLiteral("  unexpected refusal: ") << sample << "\n";
    out << QStringLiteral("check: ") << live.text() << "\n";
    for (const QString &p : countProblems)
        out << QStringLiteral("  COUNT PROBLEM: ") << p << "\n";
    if (restored)
        out << QStringLiteral("backup under load (") << backupFile << QStringLiteral("), restored: ") << restored->text() << "\n";
    return s;
}

} // namespace Load
