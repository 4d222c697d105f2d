/*
 * Reads members from m_memmsg for the windows. Each lookup builds a where clause and passes it to
 * select, which reads kColumns (with m_image when asked) under a limit and turns each row into a
 * MemberInfo by position. first, all, byKey and byCardAndPassword differ only in the condition and
 * the limit. byNamePrefix takes a range condition from the dialect. photo and countWithIdNumber
 * are single scalar queries. Card, name and other search values are trimmed, and an empty one
 * returns nothing without touching the database.
 */
#include "members/member_lookup.h"

#include "db/database.h"
#include "db/dialect.h"
#include "db/sql.h"

#include <QSqlQuery>

namespace {

// Every column a window shows; the password and the photo are left out. The
// positions below follow this list: a row is read by position, not by name
// (a lookup by name builds the result's record once per field).
const QString kColumns = QStringLiteral(
    "id, m_id, m_name, m_sex, m_class, m_xl, m_sfz, m_zy, m_email, m_dz, m_yb, m_dw, m_phone, m_mobile, "
    "m_ywy, m_bz, m_birthday, m_zcrq, m_yxq, m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, "
    "m_count, m_zt");
// Each value is a position in kColumns: Status is 27, the last of the 28 columns, and Image is 28,
// the column that select appends. Any change to kColumns must move these values with it.
enum Column {
    Id, Card, Name, Sex, Class, Education, IdNumber, Occupation, Email, Address, PostCode, Employer, Phone, Mobile,
    Salesman, Remark, Birthday, Registered, Validity, Expires, Balance, Voucher, TotalPoints, Points, TotalSpend,
    Spend, Count, Status,
    Image // only when the photo is asked for
};

// Tries the driver's own conversion first, then text in "yyyy-MM-dd HH:mm:ss" form (cut to 19
// characters, with a 'T' separator turned into a space), then a bare leading date at the start of
// its day. Null gives a null date-time, and text matching none of these gives an invalid one.
QDateTime dateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    QDateTime dt = v.toDateTime();
    if (!dt.isValid()) // SQLite may hand back "2026-10-13 00:00:00" or a bare date as text
        dt = QDateTime::fromString(v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

MemberInfo read(const QSqlQuery &q, bool withPhoto)
{
    auto text = [&q](Column c) { return q.value(c).toString(); };
    auto money = [&q](Column c) { return Money::fromVariant(q.value(c)); };
    MemberInfo m;
    m.id = q.value(Id).toLongLong();
    m.cardNumber = text(Card);
    m.name = text(Name);
    m.sex = text(Sex);
    m.memberClass = text(Class);
    m.education = text(Education);
    m.idNumber = text(IdNumber);
    m.occupation = text(Occupation);
    m.email = text(Email);
    m.address = text(Address);
    m.postCode = text(PostCode);
    m.employer = text(Employer);
    m.phone = text(Phone);
    m.mobile = text(Mobile);
    m.salesman = text(Salesman);
    m.remark = text(Remark);
    // The birthday goes through the same parser and keeps only the date, so a null column gives a
    // null QDate.
    m.birthday = dateTime(q.value(Birthday)).date();
    m.registered = dateTime(q.value(Registered));
    m.validityMonths = q.value(Validity).toInt();
    m.expires = dateTime(q.value(Expires));
    m.balance = money(Balance);
    m.voucher = money(Voucher);
    m.totalPoints = money(TotalPoints);
    m.points = money(Points);
    m.totalSpend = money(TotalSpend);
    m.spend = money(Spend);
    m.count = q.value(Count).toInt();
    m.status = text(Status);
    // photoLoaded is set even when the column is null, so "no photo" is kept apart from "photo not
    // read".
    if (withPhoto) {
        m.photoLoaded = true;
        m.photo = q.value(Image).toByteArray();
    }
    return m;
}

} // namespace

QString MemberLookup::column(By by)
{
    switch (by) {
    case By::CardNumber: return QStringLiteral("m_id");
    case By::Name: return QStringLiteral("m_name");
    case By::IdNumber: return QStringLiteral("m_sfz");
    case By::Mobile: return QStringLiteral("m_mobile");
    }
    // Reached only by an enum value outside the four cases, which falls back to the card column.
    return QStringLiteral("m_id");
}

QList<MemberInfo> MemberLookup::select(const QString &where, const QVariantList &values, int limit, Photo photo,
                                       const QString &order) const
{
    const bool withPhoto = photo == Photo::With;
    QVariantList bound = values;
    // The limit is raised to at least 1 and bound last, for the final placeholder.
    bound << qMax(1, limit);
    QSqlQuery q = Sql::exec(db_,
                            QStringLiteral("select %1%2 from m_memmsg where %3 order by %4 limit ?")
                                .arg(kColumns, withPhoto ? QStringLiteral(", m_image") : QString(), where, order),
                            bound);
    QList<MemberInfo> out;
    while (q.next())
        out << read(q, withPhoto);
    return out;
}

std::optional<MemberInfo> MemberLookup::first(By by, const QString &value, Photo photo, bool *others) const
{
    // *others is cleared first, so it stays false on every early return.
    if (others)
        *others = false;
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    const QString where = column(by) + QStringLiteral(" = ?");
    // Without others, a single row is enough.
    if (!others) {
        const QList<MemberInfo> found = select(where, {v}, 1, photo);
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }
    // Two rows tell whether there are namesakes. One statement reads them with
    // their photos: a namesake's photo costs less than a second round trip.
    const QList<MemberInfo> found = select(where, {v}, 2, photo);
    if (found.isEmpty())
        return std::nullopt;
    *others = found.size() > 1;
    return found.first();
}

std::optional<MemberInfo> MemberLookup::byCardAndPassword(const QString &cardNumber, const QString &password,
                                                          Photo photo) const
{
    const QString card = cardNumber.trimmed();
    if (card.isEmpty())
        return std::nullopt;
    // The password is bound as given, not trimmed, and must match on the same row as the card.
    const QList<MemberInfo> found = select(QStringLiteral("m_id = ? and m_pwd = ?"), {card, password}, 1, photo);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<MemberInfo> MemberLookup::byKey(qint64 id, Photo photo) const
{
    // The key is used directly, with no empty check.
    const QList<MemberInfo> found = select(QStringLiteral("id = ?"), {id}, 1, photo);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<MemberInfo> MemberLookup::all(By by, const QString &value, int limit) const
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return {};
    // Lists from all never carry photos, whatever the limit.
    return select(column(by) + QStringLiteral(" = ?"), {v}, limit, Photo::Without);
}

QList<MemberInfo> MemberLookup::byNamePrefix(const QString &prefix, int limit) const
{
    const QString p = prefix.trimmed();
    if (p.isEmpty())
        return {};
    // The dialect's range condition takes two values, the prefix and prefixUpperBound of it. The
    // order by name, then id, keeps namesakes in a fixed order.
    return select(db_.dialect().prefixRange(QStringLiteral("m_name")), {p, prefixUpperBound(p)}, limit,
                  Photo::Without, QStringLiteral("m_name, id"));
}

QByteArray MemberLookup::photo(qint64 id) const
{
    // Reads only the image column, for a member found without a photo.
    return Sql::scalar(db_, QStringLiteral("select m_image from m_memmsg where id = ?"), {id}).toByteArray();
}

int MemberLookup::countWithIdNumber(const QString &idNumber) const
{
    // The ID number is trimmed before counting, and every row with that number is counted.
    return Sql::scalar(db_, QStringLiteral("select count(*) from m_memmsg where m_sfz = ?"), {idNumber.trimmed()})
        .toInt();
}
