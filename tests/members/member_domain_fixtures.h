/*
 * Test helpers that write members and classes straight into the tables, count rows, snapshot every
 * table the member operations write, and inject an insert failure into one table. The snapshot is
 * taken before an operation and compared after it to prove the operation wrote nothing.
 * `FailingInserts` is scoped: the trigger exists from its construction to its destruction. It must
 * be destroyed before later statements on that table are expected to succeed.
 */
#pragma once

// Small fixtures shared by the member domain tests.

#include "db/database.h"
#include "db/sql.h"
#include "test_db.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace MemberDomainFixtures {

inline qint64 addMember(Database &db, const QString &card, const QString &password = QStringLiteral("1234"),
                        const QString &memberClass = QString(), const QString &name = QString())
{
    // The key comes back through `returning id`, so the engine must accept that clause. An empty
    // name becomes the fixed prefix plus the card, and the ID number is always "ID" plus the card,
    // e.g. card 1001 gives ID1001.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("insert into m_memmsg (m_id, m_pwd, m_class, m_name, m_sfz, m_yxq) "
                                           "values (?, ?, ?, ?, ?, ?) returning id"),
                            {card, password, memberClass, name.isEmpty() ? QStringLiteral("会员") + card : name,
                             QStringLiteral("ID") + card, 12});
    // Steps onto the single row that `returning` yields, so that value(0) reads the new key.
    q.next();
    return q.value(0).toLongLong();
}

inline void addClass(Database &db, const QString &id, const QString &name, const QVariant &cardFee,
                     const QVariant &membershipFee, int months, int count)
{
    TestDb::exec(db,
                 QStringLiteral("insert into m_memclass (m_id, m_name, m_bksxf, m_hfbz, m_yxq, m_count) "
                                "values (?, ?, ?, ?, ?, ?)"),
                 {id, name, cardFee, membershipFee, months, count});
}

inline int count(Database &db, const QString &table)
{
    // The table name is pasted into the SQL text, so only a plain table name should be passed.
    return Sql::scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

// Every row of the tables that the member operations write, as text: a
// snapshot to compare before and after an operation that must write nothing.
inline QStringList snapshot(Database &db)
{
    QStringList out;
    const QStringList tables{QStringLiteral("m_memmsg"), QStringLiteral("m_memsxf"), QStringLiteral("m_memck"),
                             QStringLiteral("m_memqk"), QStringLiteral("m_djcz")};
    for (const QString &t : tables) {
        // Ordering by id makes two snapshots of unchanged tables compare equal line for line.
        QSqlQuery q = Sql::exec(db, QStringLiteral("select * from ") + t + QStringLiteral(" order by id"));
        while (q.next()) {
            QStringList cells;
            // `select *` renders every column, so a change to any column shows up in the
            // comparison.
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            // The table prefix keeps equal rows from different tables apart.
            out << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// While it lives, every insert into `table` fails: a failure injected into the
// last statement of an operation.
class FailingInserts {
public:
    FailingInserts(Database &db, const QString &table) : db_(db), table_(table)
    {
        // Drops any trigger left from an earlier use first, so the create statement cannot fail on
        // a duplicate name.
        drop();
        // On Postgres a trigger must call a function, so a plpgsql function that raises is created
        // or replaced first. SQLite raises inline with `raise(abort, ...)`.
        if (db.dialect().engine() == Dialect::Engine::Postgres) {
            TestDb::exec(db, QStringLiteral("create or replace function test_fail_insert() returns trigger "
                                            "language plpgsql as $$ begin raise exception 'injected failure'; end $$"));
            TestDb::exec(db, QStringLiteral("create trigger test_fail_insert before insert on %1 for each row "
                                            "execute function test_fail_insert()")
                                 .arg(table));
        } else {
            TestDb::exec(db, QStringLiteral("create trigger test_fail_insert before insert on %1 "
                                            "begin select raise(abort, 'injected failure'); end")
                                 .arg(table));
        }
    }
    // Removing the trigger on destruction lets later inserts into the table succeed again.
    ~FailingInserts() { drop(); }

private:
    void drop()
    {
        // Postgres names triggers per table, so the drop needs `on table`. SQLite trigger names
        // are schema-wide, so the name alone is enough there.
        if (db_.dialect().engine() == Dialect::Engine::Postgres)
            TestDb::exec(db_, QStringLiteral("drop trigger if exists test_fail_insert on %1").arg(table_));
        else
            TestDb::exec(db_, QStringLiteral("drop trigger if exists test_fail_insert"));
    }
    Database &db_;
    QString table_;
};

} // namespace MemberDomainFixtures
