/*
 * Builds and runs the SQL for the expiring-members and birthday lists. A list is a
 * MemberListQuery: a condition with placeholders and the values to bind. pageStatement wraps the
 * condition into one keyset page over m_memmsg in id order. pageValues appends the after-id and
 * the limit in the order of the two trailing placeholders. rows runs one page and maps each row by
 * position. The birthday week compares month*100+day keys computed here against the dialect's SQL
 * expression for the same key.
 */
#include "members/member_lists.h"

#include "db/database.h"
#include "db/dialect.h"
#include "db/sql.h"

#include <QDateTime>
#include <QSqlQuery>

QString MemberListQuery::pageStatement(const QString &columns) const
{
    // The condition sits in parentheses, so an "or" inside it cannot escape the id bound.
    return QStringLiteral("select %1 from m_memmsg where (%2) and id > ? order by id limit ?").arg(columns, condition);
}

QVariantList MemberListQuery::pageValues(qint64 afterId, int limit) const
{
    QVariantList v = values;
    // The order matters: the condition's values first, then the after-id and the limit, as the
    // placeholders appear.
    v << afterId << limit;
    return v;
}

QStringList MemberLists::columns()
{
    return {QStringLiteral("m_id"), QStringLiteral("m_name"), QStringLiteral("m_sex"), QStringLiteral("m_birthday"),
            QStringLiteral("m_class"), QStringLiteral("m_xl"), QStringLiteral("m_sfz"), QStringLiteral("m_dw"),
            QStringLiteral("m_yb"), QStringLiteral("m_dz"), QStringLiteral("m_zy"), QStringLiteral("m_phone"),
            QStringLiteral("m_mobile")};
}

QStringList MemberLists::titles()
{
    return {QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("生日"),
            QStringLiteral("类别"), QStringLiteral("学历"), QStringLiteral("身份证"), QStringLiteral("单位"),
            QStringLiteral("邮编"), QStringLiteral("地址"), QStringLiteral("职业"), QStringLiteral("电话"),
            QStringLiteral("手机")};
}

MemberListQuery MemberLists::expiredBy(const QDate &date)
{
    // The date is bound as a date-time at 00:00, so a member expiring later that day does not
    // match yet.
    return {QStringLiteral("m_dqrq <= ?"), {QDateTime(date, QTime(0, 0))}};
}

QString MemberLists::monthDayOf(const Dialect &dialect, const QString &column)
{
    // month * 100 + day: the expression of the birthday index.
    return dialect.monthDayOf(column);
}

int MemberLists::monthDayKey(const QDate &date)
{
    // For example, 5 March gives 305 and 31 December gives 1231; the keys sort in calendar order
    // within a year.
    return date.month() * 100 + date.day();
}

QList<int> MemberLists::lastWeekMonthDays(const QDate &today)
{
    QList<int> keys;
    // Walks from six days back to today, seven days in all. For today = 3 January the keys are
    // 1228, 1229, 1230, 1231, 101, 102, 103, so the turn of the year needs no special case.
    for (int back = 6; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        keys << monthDayKey(day);
        // Born on 29 February: the birthday is kept on 28 February in other years.
        if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
            keys << 229;
    }
    return keys;
}

MemberListQuery MemberLists::birthdays(const Dialect &dialect, BirthdayCondition condition, const QString &value,
                                       const QDate &today)
{
    switch (condition) {
    case BirthdayCondition::CardNumber:
        // The three exact lookups bind value as given, without trimming.
        return {QStringLiteral("m_id = ?"), {value}};
    case BirthdayCondition::Name:
        return {QStringLiteral("m_name = ?"), {value}};
    case BirthdayCondition::IdNumber:
        return {QStringLiteral("m_sfz = ?"), {value}};
    case BirthdayCondition::LastWeek:
        break;
    }
    MemberListQuery q;
    QStringList marks;
    // One placeholder per key: seven, or eight when 229 is added.
    for (const int key : lastWeekMonthDays(today)) {
        marks << QStringLiteral("?");
        q.values << key;
    }
    // The result is the month-day expression followed by "in (?, ?, …)", with one placeholder per
    // bound key.
    q.condition = monthDayOf(dialect, QStringLiteral("m_birthday")) + QStringLiteral(" in (")
                  + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return q;
}

QList<MemberListRow> MemberLists::rows(Database &db, const MemberListQuery &query, qint64 afterId, int limit)
{
    QList<MemberListRow> list;
    // id is read first, so field i of columns() is at position i + 1; the values below follow that
    // shift.
    QSqlQuery q = Sql::exec(db, query.pageStatement(QStringLiteral("id, ") + columns().join(QStringLiteral(", "))),
                            query.pageValues(afterId, limit));
    while (q.next()) {
        MemberListRow r;
        r.id = q.value(0).toLongLong();
        r.card = q.value(1).toString();
        r.name = q.value(2).toString();
        r.sex = q.value(3).toString();
        // A null birthday gives an invalid QDate, which the model shows as empty.
        r.birthday = q.value(4).toDate();
        r.memberClass = q.value(5).toString();
        r.education = q.value(6).toString();
        r.idNumber = q.value(7).toString();
        r.employer = q.value(8).toString();
        r.postcode = q.value(9).toString();
        r.address = q.value(10).toString();
        r.occupation = q.value(11).toString();
        r.phone = q.value(12).toString();
        r.mobile = q.value(13).toString();
        list << r;
    }
    return list;
}
