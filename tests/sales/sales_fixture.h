#pragma once

// Small fixtures shared by the sales suites (header only: each suite is one
// executable).

#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "test_db.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace SalesFixture {

inline const QDate kDay{2026, 12, 13};

// Two member classes; items with member prices: 洗车 (XC, voucher-payable)
// 12.5 for 普通卡 and 10 for 金卡, 打蜡 (DL) 70.5, 香草茶 (XC as well) 8,
// 精油 (JY) with a price for 金卡 only.
inline void addCatalogue(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡'), ('02', '金卡')"));
    TestDb::exec(db, QStringLiteral("insert into m_promsg (m_code, m_name, m_dw, m_xh, m_dj, m_jp, m_ordjxf) values "
                                    "('1001', '洗车', '次', 'A', 30, 'XC', true), "
                                    "('1002', '打蜡', '次', 'B', 80, 'DL', false), "
                                    "('1003', '香草茶', '杯', 'C', 10, 'XC', false), "
                                    "('1004', '精油', '瓶', 'D', 50, 'JY', false)"));
    TestDb::exec(db, QStringLiteral("insert into m_promsg_detail (m_code, m_memclass, m_money) values "
                                    "('1001', '普通卡', 12.5), ('1001', '金卡', 10), ('1002', '普通卡', 70.5), "
                                    "('1003', '普通卡', 8), ('1004', '金卡', 45)"));
}

// Points rules of 普通卡: 洗车 by amount, 10 yuan a point; 打蜡 by quantity,
// 2 points a unit.
inline void addPointsRules(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_proname, m_zkfs, m_jfbz, m_fz) "
                                    "values ('01', '1001', '洗车', '按金额', 10, 1), ('01', '1002', '打蜡', '按数量', 1, 2)"));
}

inline void addRounding(Database &db, double start, double end, double deduction)
{
    TestDb::exec(db, QStringLiteral("insert into m_ml (m_qs, m_zz, m_jq) values (?, ?, ?)"), {start, end, deduction});
}

struct MemberSpec {
    QString card;
    QString className = QStringLiteral("普通卡");
    double voucher = 0, cardBalance = 0, usableConsumption = 0, usablePoints = 0;
    int count = 10;
    QString status = QStringLiteral("正常");
    QString password = QStringLiteral("1234");
};

inline void addMember(Database &db, const MemberSpec &m)
{
    TestDb::exec(db,
                 QStringLiteral("insert into m_memmsg (m_id, m_pwd, m_name, m_class, m_djye, m_ckye, m_yxxfe, m_ljxfe, "
                                "m_yxjf, m_ljjf, m_count, m_zt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {m.card, m.password, QStringLiteral("会员") + m.card, m.className, m.voucher, m.cardBalance,
                  m.usableConsumption, m.usableConsumption, m.usablePoints, m.usablePoints, m.count, m.status});
}

// One value of the member row, as money.
inline Money memberMoney(Database &db, const QString &card, const QString &column)
{
    return Money::fromVariant(
        Sql::scalar(db, QStringLiteral("select %1 from m_memmsg where m_id = ?").arg(column), {card}));
}

inline int memberCount(Database &db, const QString &card)
{
    return Sql::scalar(db, QStringLiteral("select m_count from m_memmsg where m_id = ?"), {card}).toInt();
}

inline int rowCount(Database &db, const QString &table)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

// Every row of every table a sales operation may write, as text: equal
// snapshots mean the database is exactly as it was.
inline QStringList snapshot(Database &db)
{
    QStringList out;
    for (const char *table : {"m_memmsg", "m_memproxf_zcb", "m_memproxf", "m_memxfjzb", "m_memxfexf_zcb", "m_memxfexf",
                              "m_memjfxf_zcb", "m_memjfxf", "m_memzsxf_zcb", "m_memzsxf", "m_djcz"}) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Makes every `event` ("insert", "update", "delete") on `table` fail with a
// database error while it lives. The PostgreSQL test database is emptied, not
// recreated, between tests: the trigger must go when the test ends.
class InjectedFailure {
public:
    InjectedFailure(Database &db, const QString &engine, const QString &table, const QString &event)
        : db_(db), postgres_(engine == QLatin1String("postgres")), table_(table),
          name_(QStringLiteral("fail_%1_%2").arg(event, table))
    {
        if (postgres_) {
            TestDb::exec(db, QStringLiteral("create or replace function fail_injected() returns trigger "
                                            "language plpgsql as $$ begin raise exception 'injected failure'; end $$"));
            if (event == QLatin1String("commit"))
                TestDb::exec(db, QStringLiteral("create constraint trigger %1 after insert on %2 deferrable initially "
                                                "deferred for each row execute function fail_injected()")
                                     .arg(name_, table));
            else
                TestDb::exec(db, QStringLiteral("create trigger %1 before %2 on %3 for each row execute function "
                                                "fail_injected()")
                                     .arg(name_, event, table));
        } else {
            TestDb::exec(db, QStringLiteral("create trigger %1 before %2 on %3 begin "
                                            "select raise(abort, 'injected failure'); end")
                                 .arg(name_, event, table));
        }
    }
    ~InjectedFailure()
    {
        try {
            TestDb::exec(db_, postgres_ ? QStringLiteral("drop trigger if exists %1 on %2").arg(name_, table_)
                                        : QStringLiteral("drop trigger if exists %1").arg(name_));
        } catch (...) {
        }
    }
    InjectedFailure(const InjectedFailure &) = delete;
    InjectedFailure &operator=(const InjectedFailure &) = delete;

private:
    Database &db_;
    bool postgres_;
    QString table_;
    QString name_;
};

} // namespace SalesFixture
