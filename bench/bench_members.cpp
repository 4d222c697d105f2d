// The member windows' work over a million members, each with a photo, beside
// the bare statements doing the same work: opening the register, its find
// box, the card-loss lookup, the expiring and birthday lists, a deposit and a
// withdrawal; plus the memory all of it takes above an empty database.
//
//   build/bench/bench_members [sqlite|postgres] [members] [photo bytes]
//
// Defaults: 1,000,000 members with 20,000-byte photos, in the database that
// bench_records uses (the generated members survive between runs, see
// bench/support). Deposits and withdrawals come in pairs of the same amount on
// the same members, and their ledger rows (operator "bench") are deleted at
// the end, so repeated runs find the data as it was.
#include "bench_env.h"

#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "members/card_money.h"
#include "members/member_list_model.h"
#include "members/member_lists.h"
#include "members/member_lookup.h"
#include "records/record_cursor.h"
#include "records/record_model.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTextStream>

namespace {

const QString kOperator = QStringLiteral("bench");

// The columns a member lookup shows (everything but password and photo) and
// the columns of a register grid row (everything but the photo, read from the table).
const QString kInfoColumns = QStringLiteral(
    "id, m_id, m_name, m_sex, m_class, m_xl, m_sfz, m_zy, m_email, m_dz, m_yb, m_dw, m_phone, m_mobile, "
    "m_ywy, m_bz, m_birthday, m_zcrq, m_yxq, m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, "
    "m_count, m_zt");

// A member picked from all over the table, with what the windows find him by.
struct Probe {
    qint64 id = 0;
    QString card, name, mobile, idNumber;
};

QList<Probe> probes(Database &db, int members, int count)
{
    QList<Probe> list;
    for (int k = 1; list.size() < count && k < 10 * count; ++k) {
        const QString card = QString::number(10000001 + (qint64(k) * 104729) % members);
        QSqlQuery q = Sql::exec(db, QStringLiteral("select id, m_id, m_name, m_mobile, m_sfz from m_memmsg where m_id = ?"), {card});
        if (q.next())
            list << Probe{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString()};
    }
    return list;
}

using Bench::bare;
using Bench::drain;

// Statements (round trips on PostgreSQL) that one run of f sends, after a few
// runs that let PostgreSQL prepare each statement and settle on its plan (a
// prepared statement gets a plan of its own for its first five runs).
qint64 roundTripsOf(Database &db, const std::function<void()> &f)
{
    for (int i = 0; i < 6; ++i)
        f();
    const qint64 before = db.roundTrips();
    f();
    return db.roundTrips() - before;
}

QString withRoundTrips(const QString &what, qint64 ours, qint64 bare)
{
    return QStringLiteral("%1 [%2 vs %3 statements]").arg(what).arg(ours).arg(bare);
}

// What the windows keep once opened: the register's cursor and grid, the two
// lists. Made once over the empty database for the memory baseline, once over
// the generated one.
struct OpenWindows {
    explicit OpenWindows(Database &db)
        : cursor(db, QStringLiteral("m_memmsg"), true, nullptr), expiring(db), birthdays(db)
    {
        view.setModel(cursor.model());
        cursor.open();
        cursor.value(QStringLiteral("m_image"));
        expiringView.setModel(&expiring);
        expiring.setQuery(MemberLists::expiredBy(QDate::currentDate()));
        birthdaysView.setModel(&birthdays);
        birthdays.setQuery(MemberLists::birthdays(db.dialect(), MemberLists::BirthdayCondition::LastWeek, QString(),
                                                  QDate::currentDate()));
    }
    RecordCursor cursor;
    QTableView view;
    MemberListModel expiring, birthdays;
    QTableView expiringView, birthdaysView;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString engine = args.value(1, QStringLiteral("sqlite"));
    const int members = args.value(2, QStringLiteral("1000000")).toInt();
    const int photo = args.value(3, QStringLiteral("20000")).toInt();
    QTextStream out(stdout);
    out << "# bench_members: " << engine << ", " << members << " members, " << photo << "-byte photos\n";
    out.flush();

    // Memory above an empty database: the same windows over an empty member
    // table first, so that what Qt and the driver take is not counted.
    qint64 emptyKb = 0;
    {
        auto empty = Bench::open(engine, QStringLiteral("mc_bench_members_empty"), QStringLiteral("bench_empty"));
        Sql::exec(*empty, QStringLiteral("delete from m_memmsg"));
        OpenWindows windows(*empty);
        MemberLookup(*empty).first(MemberLookup::By::Name, QStringLiteral("王"), MemberLookup::Photo::With);
        emptyKb = Bench::rssKb();
    }

    auto db = Bench::open(engine, QStringLiteral("mc_bench_members"));
    // Ledger rows an interrupted run may have left.
    Sql::exec(*db, QStringLiteral("delete from m_memck where m_czy = ?"), {kOperator});
    Sql::exec(*db, QStringLiteral("delete from m_memqk where m_czy = ?"), {kOperator});
    Bench::ensureMembers(*db, members, photo);
    out << "  commits: " << Bench::durability(*db) << "\n";
    out.flush();
    const Dialect &d = db->dialect();
    // Lookups take a fraction of a millisecond: many runs give a steady median.
    const int reps = 51;
    const QList<Probe> probe = probes(*db, members, reps);
    if (probe.size() < reps) {
        out << "too few members to pick from\n";
        return 1;
    }
    int k = 0;
    auto next = [&]() -> const Probe & { return probe.at(k++ % probe.size()); };
    QList<Bench::Figure> figures;
    QStringList gridColumnList;
    {
        const QSqlRecord all = db->sql().record(d.tableName(QStringLiteral("m_memmsg")));
        for (int i = 0; i < all.count(); ++i)
            if (all.field(i).metaType().id() != QMetaType::QByteArray)
                gridColumnList << all.fieldName(i);
    }
    const QString gridColumns = gridColumnList.join(QStringLiteral(", "));

    // ---- the register (TF_memmsg) -------------------------------------------
    {
        auto openCursor = [&] {
            RecordCursor c(*db, QStringLiteral("m_memmsg"), true, nullptr);
            c.open();
            c.value(QStringLiteral("m_image")); // the photo beside the first row
        };
        auto openWithGrid = [&] {
            RecordCursor c(*db, QStringLiteral("m_memmsg"), true, nullptr);
            QTableView view;
            view.setModel(c.model());
            c.open();
            c.value(QStringLiteral("m_image"));
        };
        auto bareOpen = [&] {
            QSqlQuery page = Sql::exec(*db, QStringLiteral("select ") + gridColumns
                                                + QStringLiteral(" from m_memmsg order by id limit ?"),
                                       {RecordModel::kPageSize});
            page.next();
            const qint64 first = page.value(0).toLongLong();
            drain(page);
            bare(*db, QStringLiteral("select * from m_memmsg where id = ?"), {first});
        };
        const qint64 oursN = roundTripsOf(*db, openCursor), bareN = roundTripsOf(*db, bareOpen);
        roundTripsOf(*db, openWithGrid);
        const std::vector<double> ms = Bench::interleavedMs(reps, {openCursor, bareOpen, openWithGrid});
        figures << Bench::Figure{withRoundTrips(QStringLiteral("register opens: cursor, first page, first row with photo"), oursN, bareN),
                                 ms[0], ms[1], QStringLiteral("<= 1.5x"), 1.5};
        figures << Bench::Figure{QStringLiteral("register opens: the same with its grid view"), ms[2],
                                 ms[1], QStringLiteral("<= 50 ms"), 0, 50};
    }
    {
        // The find box: the member by card, name or mobile, and the register moved to him.
        RecordCursor cursor(*db, QStringLiteral("m_memmsg"), true, nullptr);
        QTableView view;
        view.setModel(cursor.model());
        cursor.open();
        MemberLookup lookup(*db);
        struct Criterion {
            QString caption;
            MemberLookup::By by;
            QString Probe::*value;
        };
        for (const Criterion &c : {Criterion{QStringLiteral("卡号"), MemberLookup::By::CardNumber, &Probe::card},
                                   Criterion{QStringLiteral("姓名"), MemberLookup::By::Name, &Probe::name},
                                   Criterion{QStringLiteral("手机"), MemberLookup::By::Mobile, &Probe::mobile}}) {
            const QString column = MemberLookup::column(c.by);
            auto ours = [&] {
                const auto m = lookup.first(c.by, next().*c.value);
                cursor.moveToId(m->id);
                cursor.value(QStringLiteral("m_image"));
            };
            auto bareFind = [&] {
                const QVariant id = Sql::scalar(*db, QStringLiteral("select id from m_memmsg where ") + column
                                                         + QStringLiteral(" = ? order by id limit 1"),
                                                {next().*c.value});
                bare(*db, QStringLiteral("select ") + gridColumns + QStringLiteral(" from m_memmsg where id >= ? order by id limit ?"),
                     {id, RecordModel::kPageSize});
                bare(*db, QStringLiteral("select * from m_memmsg where id = ?"), {id});
            };
            const qint64 oursN = roundTripsOf(*db, ours), bareN = roundTripsOf(*db, bareFind);
            const std::vector<double> ms = Bench::interleavedMs(reps, {ours, bareFind});
            figures << Bench::Figure{withRoundTrips(QStringLiteral("register find box by %1, moved there").arg(c.caption), oursN, bareN),
                                     ms[0], ms[1],
                                     QStringLiteral("<= 1.5x"), 1.5};
        }
    }

    // ---- the card-loss window (TF_memzt): by card, name or ID number, with photo
    {
        MemberLookup lookup(*db);
        struct Criterion {
            QString caption;
            MemberLookup::By by;
            QString Probe::*value;
        };
        for (const Criterion &c : {Criterion{QStringLiteral("卡号"), MemberLookup::By::CardNumber, &Probe::card},
                                   Criterion{QStringLiteral("姓名"), MemberLookup::By::Name, &Probe::name},
                                   Criterion{QStringLiteral("身份证"), MemberLookup::By::IdNumber, &Probe::idNumber}}) {
            const QString column = MemberLookup::column(c.by);
            auto ours = [&] {
                bool others = false;
                lookup.first(c.by, next().*c.value, MemberLookup::Photo::With, &others);
            };
            // One statement: the first member with his photo, and whether a second one matches.
            auto bareLookup = [&] {
                bare(*db, QStringLiteral("select ") + kInfoColumns + QStringLiteral(", m_image from m_memmsg where ") + column
                              + QStringLiteral(" = ? order by id limit 2"),
                     {next().*c.value});
            };
            const qint64 oursN = roundTripsOf(*db, ours), bareN = roundTripsOf(*db, bareLookup);
            const std::vector<double> ms = Bench::interleavedMs(reps, {ours, bareLookup});
            figures << Bench::Figure{withRoundTrips(QStringLiteral("card-loss lookup by %1, with photo").arg(c.caption), oursN, bareN),
                                     ms[0], ms[1],
                                     QStringLiteral("<= 1.5x"), 1.5};
        }
    }

    // ---- the lists (TF_memdq, TF_memsr): the first page as they open ---------
    {
        const QDate today = QDate::currentDate();
        const QString listColumns = QStringLiteral("id, ") + MemberLists::columns().join(QStringLiteral(", "));
        MemberListModel model(*db);
        QTableView view;
        view.setModel(&model);
        struct List {
            QString caption;
            MemberListQuery query;
        };
        for (const List &l : {List{QStringLiteral("expiring list for today: first page"), MemberLists::expiredBy(today)},
                              List{QStringLiteral("birthday list 最近一周 to today: first page"),
                                   MemberLists::birthdays(d, MemberLists::BirthdayCondition::LastWeek, QString(), today)}}) {
            auto ours = [&] { model.setQuery(l.query); };
            // The same condition written out by hand.
            QString condition = l.query.condition;
            auto bareList = [&] {
                QVariantList values = l.query.values;
                values << 0 << 200;
                bare(*db, QStringLiteral("select ") + listColumns + QStringLiteral(" from m_memmsg where (") + condition
                              + QStringLiteral(") and id > ? order by id limit ?"),
                     values);
            };
            const qint64 oursN = roundTripsOf(*db, ours), bareN = roundTripsOf(*db, bareList);
            const std::vector<double> ms = Bench::interleavedMs(reps, {ours, bareList});
            figures << Bench::Figure{withRoundTrips(l.caption + QStringLiteral(" (%1 rows)").arg(model.rowCount()), oursN, bareN),
                                     ms[0], ms[1],
                                     QStringLiteral("<= 1.5x"), 1.5};
        }
    }

    // ---- deposits and withdrawals (TF_memck, TF_memqk) -----------------------
    {
        const Money amount = Money::fromUnits(100 * Money::kScale);
        auto ourFind = [&] { CardMoney::find(*db, next().card, QStringLiteral("1234")); };
        auto bareFind = [&] {
            bare(*db, QStringLiteral("select m.id, m.m_id, m.m_name, m.m_sfz, m.m_bz, m.m_class, m.m_yxq, m.m_ckye, m.m_djye, "
                                     "(select min(c.m_id) from m_memclass c where c.m_name = m.m_class) "
                                     "from m_memmsg m where m.m_id = ? and m.m_pwd = ? order by m.id limit 1"),
                 {next().card, QStringLiteral("1234")});
        };
        const qint64 oursN = roundTripsOf(*db, ourFind), bareN = roundTripsOf(*db, bareFind);
        const std::vector<double> ms = Bench::interleavedMs(reps, {ourFind, bareFind});
        figures << Bench::Figure{withRoundTrips(QStringLiteral("deposit window: member by card and password"), oursN, bareN),
                                 ms[0], ms[1], QStringLiteral("<= 1.5x"), 1.5};

        // Each figure runs once over every probe; a deposit and a withdrawal
        // of the same amount leave every balance as it was.
        auto ourDeposit = [&] { CardMoney::deposit(*db, next().id, amount, QString(), kOperator); };
        auto ourWithdrawal = [&] { CardMoney::withdraw(*db, next().id, amount, QString(), kOperator); };
        const QString depositUpdate = QStringLiteral("update m_memmsg set m_ckye = %1 where id = ? returning m_id, m_name, m_sfz, m_yxq, m_ckye, m_djye")
                                          .arg(d.money(QStringLiteral("m_ckye + ?")));
        const QString withdrawalUpdate = QStringLiteral("update m_memmsg set m_ckye = %1 where id = ? and %2 >= %3 "
                                                        "returning m_id, m_name, m_sfz, m_yxq, m_ckye")
                                             .arg(d.money(QStringLiteral("m_ckye - ?")), d.money(QStringLiteral("m_ckye")),
                                                  d.money(QStringLiteral("?")));
        const QDateTime day(QDate::currentDate(), QTime(0, 0));
        auto bareDeposit = [&] {
            Transaction tx(*db);
            QSqlQuery q = Sql::exec(*db, depositUpdate, {amount.toSql(), next().id});
            q.next();
            const QVariantList ledger{q.value(0), q.value(1), q.value(2), q.value(3),
                                      (Money::fromVariant(q.value(4)) - amount).toSql(), q.value(5), amount.toSql(), day,
                                      kOperator, QVariant(QMetaType(QMetaType::QString))};
            q.finish();
            Sql::exec(*db, QStringLiteral("insert into m_memck (m_id, m_name, m_sfz, m_yxq, m_knye, m_djye, m_bcck, m_ckrq, m_czy, m_bz) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      ledger);
            tx.commit();
        };
        auto bareWithdrawal = [&] {
            Transaction tx(*db);
            QSqlQuery q = Sql::exec(*db, withdrawalUpdate, {amount.toSql(), next().id, amount.toSql()});
            if (!q.next())
                return;
            const QVariantList ledger{q.value(0), q.value(1), q.value(2), q.value(3),
                                      (Money::fromVariant(q.value(4)) + amount).toSql(), amount.toSql(), day, kOperator,
                                      QVariant(QMetaType(QMetaType::QString))};
            q.finish();
            Sql::exec(*db, QStringLiteral("insert into m_memqk (m_id, m_name, m_sfz, m_yxq, m_knye, m_qkje, m_qkrq, m_czy, m_bz) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      ledger);
            tx.commit();
        };
        // Warm up and count in pairs too: every deposit has its withdrawal.
        auto pairs = [&](const std::function<void()> &deposit, const std::function<void()> &withdrawal, qint64 *depositN,
                         qint64 *withdrawalN) {
            k = 0;
            *depositN = roundTripsOf(*db, deposit);
            k = 0;
            *withdrawalN = roundTripsOf(*db, withdrawal);
        };
        qint64 depositN = 0, withdrawalN = 0, bareDepositN = 0, bareWithdrawalN = 0;
        pairs(ourDeposit, ourWithdrawal, &depositN, &withdrawalN);
        pairs(bareDeposit, bareWithdrawal, &bareDepositN, &bareWithdrawalN);
        k = 0;
        // Interleaved, ours and bare take turns over the probes; every member
        // still gets back from its withdrawal what its deposit gave.
        const std::vector<double> deposits = Bench::interleavedMs(reps, {ourDeposit, bareDeposit});
        k = 0;
        const std::vector<double> withdrawals = Bench::interleavedMs(reps, {ourWithdrawal, bareWithdrawal});
        const double oursD = deposits[0], bareD = deposits[1], oursW = withdrawals[0], bareW = withdrawals[1];
        figures << Bench::Figure{withRoundTrips(QStringLiteral("deposit of 100, one commit"), depositN, bareDepositN), oursD, bareD,
                                 QStringLiteral("<= 1.5x"), 1.5};
        figures << Bench::Figure{withRoundTrips(QStringLiteral("withdrawal of 100, one commit"), withdrawalN, bareWithdrawalN),
                                 oursW, bareW, QStringLiteral("<= 1.5x"), 1.5};
        Sql::exec(*db, QStringLiteral("delete from m_memck where m_czy = ?"), {kOperator});
        Sql::exec(*db, QStringLiteral("delete from m_memqk where m_czy = ?"), {kOperator});
    }

    Bench::printTable(QStringLiteral("Member windows, %1: %2 members, %3-byte photos").arg(engine).arg(members).arg(photo),
                      figures);

    {
        OpenWindows windows(*db);
        MemberLookup(*db).first(MemberLookup::By::Name, probe.first().name, MemberLookup::Photo::With);
        out << "\nmemory: " << (Bench::rssKb() - emptyKb) / 1024.0
            << " MB above the same windows over an empty database (target <= 30 MB)\n";
    }
    return 0;
}
