/*
 * Keeps three layers of a row's values, each looked up by lower-case field name: the row as read,
 * the defaults of a new row, and the typed changes. value() reads the changes first, then the
 * defaults, then the read row. fieldsToWrite and merged follow the same order to build the write
 * list and the stored form.
 */
#include "records/edit_buffer.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>

void EditBuffer::reset(const QSqlRecord &row)
{
    original_ = row;
    defaults_.clear();
    changes_.clear();
}

void EditBuffer::resetNew(const QSqlRecord &columns, const QHash<QString, QVariant> &defaults)
{
    original_ = columns;
    // Keeps the column list but nulls every value, so the read layer of a new row has no id.
    original_.clearValues();
    defaults_.clear();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        defaults_.insert(key(it.key()), it.value());
    changes_.clear();
}

QVariant EditBuffer::value(const QString &field) const
{
    const QString k = key(field);
    if (auto it = changes_.constFind(k); it != changes_.cend())
        return *it;
    if (auto it = defaults_.constFind(k); it != defaults_.cend())
        return *it;
    return original_.value(field);
}

void EditBuffer::set(const QString &field, const QVariant &v)
{
    const QString k = key(field);
    const QVariant base = defaults_.contains(k) ? defaults_.value(k) : original_.value(field);
    // Only on a read row (id set) does a value equal to its base drop the change; on a new row
    // every typed value is kept, so typing a default's own value still writes it.
    if (sameValue(base, v) && original_.value(QStringLiteral("id")).isValid() && !original_.value(QStringLiteral("id")).isNull())
        changes_.remove(k);
    else
        changes_.insert(k, v);
}

QStringList EditBuffer::fieldsToWrite(bool insert) const
{
    QStringList out;
    for (int i = 0; i < original_.count(); ++i) {
        const QString name = original_.fieldName(i);
        const QString k = key(name);
        if (k == QLatin1String("id"))
            continue;
        if (changes_.contains(k) || (insert && defaults_.contains(k)))
            out << name;
    }
    return out;
}

QSqlRecord EditBuffer::merged() const
{
    QSqlRecord r = original_;
    for (int i = 0; i < r.count(); ++i) {
        const QString k = key(r.fieldName(i));
        if (changes_.contains(k))
            r.setValue(i, changes_.value(k));
        else if (defaults_.contains(k))
            r.setValue(i, defaults_.value(k));
    }
    return r;
}

bool EditBuffer::sameValue(const QVariant &a, const QVariant &b)
{
    // Null and empty text count as the same empty value, so clearing a field read as NULL is no
    // change: sameValue(QVariant(), "") is true, while sameValue("", 0) is false.
    const bool aEmpty = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bEmpty = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    // Everything else compares as text: a double 5.0 as read gives "5", so typing "5" is no change
    // but typing "5.00" is.
    return a.toString() == b.toString();
}
