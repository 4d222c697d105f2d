#pragma once

#include "members/member_info.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// Finds members through indexed statements, never reading the whole member
// table: by card number, name, ID number or mobile (exact match, lowest id
// first), by the surrogate key, by card and password, and names by prefix.
// Values are matched as typed after trimming blanks at both ends; an empty
// value finds nobody. Throws DbError when the database fails.
class MemberLookup {
public:
    enum class By { CardNumber, Name, IdNumber, Mobile };
    enum class Photo { Without, With };

    explicit MemberLookup(Database &db) : db_(db) {}

    // Column of m_memmsg that a criterion compares: m_id, m_name, m_sfz, m_mobile.
    static QString column(By by);

    // The member (lowest id) whose column equals `value`.
    std::optional<MemberInfo> first(By by, const QString &value, Photo photo = Photo::Without) const;
    std::optional<MemberInfo> byCard(const QString &cardNumber, Photo photo = Photo::Without) const
    {
        return first(By::CardNumber, cardNumber, photo);
    }
    // The member with card number and card password both as given.
    std::optional<MemberInfo> byCardAndPassword(const QString &cardNumber, const QString &password,
                                                Photo photo = Photo::Without) const;
    // The member of that surrogate key (e.g. to show him again after a write).
    std::optional<MemberInfo> byKey(qint64 id, Photo photo = Photo::Without) const;

    // Up to `limit` members whose column equals `value`, in id order.
    QList<MemberInfo> all(By by, const QString &value, int limit = 100) const;
    // Up to `limit` members whose name begins with `prefix`, ordered by name and id.
    QList<MemberInfo> byNamePrefix(const QString &prefix, int limit = 100) const;

    // The photo of a member (BMP bytes), empty when none.
    QByteArray photo(qint64 id) const;

    // Number of members whose ID number (m_sfz) equals `idNumber`.
    int countWithIdNumber(const QString &idNumber) const;

private:
    QList<MemberInfo> select(const QString &where, const QVariantList &values, int limit, Photo photo,
                             const QString &order = QStringLiteral("id")) const;
    Database &db_;
};
