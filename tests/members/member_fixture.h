/*
 * Test helpers that write member classes with their fees and members with fixed balances, and read
 * them back as plain text or values for comparison. `snapshot` joins the member rows and the fee
 * rows from `feeRows` into one string. Card tests compare that string before and after an
 * operation to prove nothing was written. `picture` produces image-file bytes for tests that store
 * a photo through `addMember`.
 */
#pragma once

// Small member fixtures for the member suites: a class with its fees and a few
// members, written straight into the tables.

#include "db/database.h"
#include "db/sql.h"
#include "test_db.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

namespace MemberFixture {

// A class with its fees: transfer 30, upgrade 80, reissue 20, withdrawal 15 unless given.
inline void addClass(Database &db, const QString &name, double upgrade = 80, double transfer = 30,
                     double reissue = 20, double withdrawal = 15)
{
    // The class id is the first four characters of the name, so a name such as 金卡 is its own id.
    // The bound list is transfer, upgrade, reissue, withdrawal, filling m_zgzrsxf, m_sjsxf,
    // m_bbsxf and m_thsxf in that order, whatever order the parameters are declared in.
    TestDb::exec(db,
                 QStringLiteral("insert into m_memclass (m_id, m_name, m_yxq, m_count, m_hfbz, m_bksxf, m_zgzrsxf, "
                                "m_sjsxf, m_bbsxf, m_thsxf) values (?, ?, 12, 10, 200, 50, ?, ?, ?, ?)"),
                 {name.left(4), name, transfer, upgrade, reissue, withdrawal});
}

// A member; returns his surrogate key.
inline qint64 addMember(Database &db, const QString &card, const QString &name, const QString &idNumber,
                        const QString &memberClass = QStringLiteral("金卡"),
                        const QString &mobile = QString(), const QString &status = QStringLiteral("正常"),
                        const QByteArray &photo = QByteArray())
{
    // An empty photo is bound as a null value typed as QByteArray rather than as an empty blob, so
    // the column stays null.
    TestDb::exec(db,
                 QStringLiteral("insert into m_memmsg (m_id, m_pwd, m_name, m_sex, m_class, m_sfz, m_mobile, m_zt, "
                                "m_ckye, m_djye, m_yxq, m_count, m_birthday, m_zcrq, m_image) "
                                "values (?, '1234', ?, '男', ?, ?, ?, ?, 100.5, 20, 12, 10, ?, ?, ?)"),
                 {card, name, memberClass, idNumber, mobile, status, QDate(1990, 5, 20),
                  QDateTime(QDate(2026, 1, 31), QTime(0, 0)), photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(photo)});
    // The key is read back by card number, which assumes the card was not already present in
    // m_memmsg.
    return Sql::scalar(db, QStringLiteral("select id from m_memmsg where m_id = ?"), {card}).toLongLong();
}

inline QVariantMap row(Database &db, qint64 id)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_id, m_pwd, m_name, m_sex, m_class, m_sfz, m_zt, m_ckye, "
                                               "m_djye, m_mobile, m_dw, m_birthday from m_memmsg where id = ?"),
                            {id});
    QVariantMap out;
    // An unknown id yields an empty map rather than an error.
    if (!q.next())
        return out;
    for (const char *c : {"m_id", "m_pwd", "m_name", "m_sex", "m_class", "m_sfz", "m_zt", "m_mobile", "m_dw"})
        out.insert(QLatin1String(c), Sql::field(q, QLatin1String(c)).toString());
    out.insert(QStringLiteral("m_ckye"), Sql::field(q, QStringLiteral("m_ckye")).toDouble());
    out.insert(QStringLiteral("m_djye"), Sql::field(q, QStringLiteral("m_djye")).toDouble());
    // Only the first ten characters of the birthday are kept, the date part, whatever time text
    // the driver appends.
    out.insert(QStringLiteral("m_birthday"), Sql::field(q, QStringLiteral("m_birthday")).toString().left(10));
    return out;
}

// Every fee row as "card|due|received|discount|remark|type|operator|date".
inline QStringList feeRows(Database &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_id, m_ysje, m_ssje, m_yhje, m_bz, m_sxclass, m_czy, m_xfrq "
                                               "from m_memsxf order by id"));
    QStringList out;
    while (q.next()) {
        QStringList parts;
        parts << q.value(0).toString();
        for (int i = 1; i <= 3; ++i)
            parts << QString::number(q.value(i).toDouble(), 'g', 15);
        parts << q.value(4).toString() << q.value(5).toString() << q.value(6).toString()
              << q.value(7).toString().left(10);
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// Everything the card operations may touch, as text: the member rows and the fee rows.
inline QString snapshot(Database &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select id, m_id, m_pwd, m_name, m_sex, m_class, m_sfz, m_zt, m_dw, "
                                               "m_mobile, m_ckye, m_djye, m_image from m_memmsg order by id"));
    QStringList out;
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < q.record().count(); ++i)
            parts << (i == 12 ? QString::number(qHash(q.value(i).toByteArray())) : q.value(i).toString());
        out << parts.join(QLatin1Char('|'));
    }
    // The "--" line separates member rows from fee rows, so a row cannot slide from one part to
    // the other unnoticed.
    return out.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + feeRows(db).join(QLatin1Char('\n'));
}

// A small picture as the bytes of a file of `format` ("BMP", "PNG", "JPG").
inline QByteArray picture(int width, int height, const char *format, QColor color = Qt::red)
{
    // A solid one-colour image. `save` writes into the QBuffer, so the bytes are the encoded file;
    // a format the image plugins cannot write leaves them empty.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace MemberFixture
