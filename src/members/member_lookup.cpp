#include "members/member_lookup.h"

#include "db/database.h"
#include "db/dialect.h"
#include "db/sql.h"

#include <QSqlQuery>

namespace {

// Every column a window shows; the password and the photo are left out.
const QString kColumns = QStringLiteral(
    "id, m_id, m_name, m_sex, m_class, m_xl, m_sfz, m_zy, m_email, m_dz, m_yb, m_dw, m_phone, m_mobile, "
    "m_ywy, m_bz, m_birthday, m_zcrq, m_yxq, m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, "
    "m_count, m_zt");

QString text(const QSqlQuery &q, const char *column)
{
    return Sql::field(q, QLatin1String(column)).toString();
}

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
    MemberInfo m;
    m.id = Sql::field(q, QStringLiteral("id")).toLongLong();
    m.cardNumber = text(q, "m_id");
    m.name = text(q, "m_name");
    m.sex = text(q, "m_sex");
    m.memberClass = text(q, "m_class");
    m.education = text(q, "m_xl");
    m.idNumber = text(q, "m_sfz");
    m.occupation = text(q, "m_zy");
    m.email = text(q, "m_email");
    m.address = text(q, "m_dz");
    m.postCode = text(q, "m_yb");
    m.employer = text(q, "m_dw");
    m.phone = text(q, "m_phone");
    m.mobile = text(q, "m_mobile");
    m.salesman = text(q, "m_ywy");
    m.remark = text(q, "m_bz");
    m.birthday = dateTime(Sql::field(q, QStringLiteral("m_birthday"))).date();
    m.registered = dateTime(Sql::field(q, QStringLiteral("m_zcrq")));
    m.validityMonths = Sql::field(q, QStringLiteral("m_yxq")).toInt();
    m.expires = dateTime(Sql::field(q, QStringLiteral("m_dqrq")));
    m.balance = Money::fromVariant(Sql::field(q, QStringLiteral("m_ckye")));
    m.voucher = Money::fromVariant(Sql::field(q, QStringLiteral("m_djye")));
    m.totalPoints = Money::fromVariant(Sql::field(q, QStringLiteral("m_ljjf")));
    m.points = Money::fromVariant(Sql::field(q, QStringLiteral("m_yxjf")));
    m.totalSpend = Money::fromVariant(Sql::field(q, QStringLiteral("m_ljxfe")));
    m.spend = Money::fromVariant(Sql::field(q, QStringLiteral("m_yxxfe")));
    m.count = Sql::field(q, QStringLiteral("m_count")).toInt();
    m.status = text(q, "m_zt");
    if (withPhoto) {
        m.photoLoaded = true;
        m.photo = Sql::field(q, QStringLiteral("m_image")).toByteArray();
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
    return QStringLiteral("m_id");
}

QList<MemberInfo> MemberLookup::select(const QString &where, const QVariantList &values, int limit, Photo photo,
                                       const QString &order) const
{
    const bool withPhoto = photo == Photo::With;
    QVariantList bound = values;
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

std::optional<MemberInfo> MemberLookup::first(By by, const QString &value, Photo photo) const
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    const QList<MemberInfo> found = select(column(by) + QStringLiteral(" = ?"), {v}, 1, photo);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<MemberInfo> MemberLookup::byCardAndPassword(const QString &cardNumber, const QString &password,
                                                          Photo photo) const
{
    const QString card = cardNumber.trimmed();
    if (card.isEmpty())
        return std::nullopt;
    const QList<MemberInfo> found = select(QStringLiteral("m_id = ? and m_pwd = ?"), {card, password}, 1, photo);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

std::optional<MemberInfo> MemberLookup::byKey(qint64 id, Photo photo) const
{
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
    return select(column(by) + QStringLiteral(" = ?"), {v}, limit, Photo::Without);
}

QList<MemberInfo> MemberLookup::byNamePrefix(const QString &prefix, int limit) const
{
    const QString p = prefix.trimmed();
    if (p.isEmpty())
        return {};
    return select(db_.dialect().prefixRange(QStringLiteral("m_name")), {p, prefixUpperBound(p)}, limit,
                  Photo::Without, QStringLiteral("m_name, id"));
}

QByteArray MemberLookup::photo(qint64 id) const
{
    return Sql::scalar(db_, QStringLiteral("select m_image from m_memmsg where id = ?"), {id}).toByteArray();
}

int MemberLookup::countWithIdNumber(const QString &idNumber) const
{
    return Sql::scalar(db_, QStringLiteral("select count(*) from m_memmsg where m_sfz = ?"), {idNumber.trimmed()})
        .toInt();
}
