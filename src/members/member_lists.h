#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class Dialect;

// A selection of members as a condition with bound values, so that a grid can
// read it page by page (keyset on m_memmsg.id) instead of loading a million rows.
struct MemberListQuery {
    QString condition;   // over m_memmsg, placeholders only
    QVariantList values; // bound in order

    // "select <columns> from m_memmsg where (<condition>) and id > ? order by id limit ?"
    QString pageStatement(const QString &columns) const;
    // values, then the id after which the page starts and the page size.
    QVariantList pageValues(qint64 afterId, int limit) const;
};

// One member as the expiring and birthday lists show him.
struct MemberListRow {
    qint64 id = 0;
    QString card;        // 卡号 m_id
    QString name;        // 姓名 m_name
    QString sex;         // 性别 m_sex
    QDate birthday;      // 生日 m_birthday
    QString memberClass; // 类别 m_class
    QString education;   // 学历 m_xl
    QString idNumber;    // 身份证 m_sfz
    QString employer;    // 单位 m_dw
    QString postcode;    // 邮编 m_yb
    QString address;     // 地址 m_dz
    QString occupation;  // 职业 m_zy
    QString phone;       // 电话 m_phone
    QString mobile;      // 手机 m_mobile
};

// The expiring-members list and the birthday list.
class MemberLists {
public:
    enum class BirthdayCondition { CardNumber, Name, IdNumber, LastWeek };

    // The columns both lists show, in order, and their titles.
    static QStringList columns();
    static QStringList titles();

    // Members whose membership has expired by the start of `date`: expiry at or
    // before `date` 00:00 (served by the index on m_dqrq). A member expiring at
    // 15:00 on that day appears in the list of the day after.
    static MemberListQuery expiredBy(const QDate &date);

    // The birthday list: by card number, name or ID number (`value` matched as
    // typed), or the members whose birthday (month and day) falls in the seven
    // days ending `today`, across the turn of the year; a birthday on 29
    // February counts on 28 February in a year without one.
    static MemberListQuery birthdays(const Dialect &dialect, BirthdayCondition condition, const QString &value,
                                     const QDate &today);

    // The month-day keys of the seven days ending `today` (with 229 beside
    // 228 in a year that has no 29 February).
    static QList<int> lastWeekMonthDays(const QDate &today);

    // The month-and-day of a date column as SQL (Dialect::monthDayOf, the
    // expression of the birthday index: month * 100 + day), and the same key
    // for a date: the two always change together.
    static QString monthDayOf(const Dialect &dialect, const QString &column);
    static int monthDayKey(const QDate &date);

    // One page of a list (all rows up to `limit` after `afterId`), in id order.
    static QList<MemberListRow> rows(Database &db, const MemberListQuery &query, qint64 afterId = 0, int limit = 1000);
};
