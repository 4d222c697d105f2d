#pragma once

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// The values of the current row while it is shown, edited or inserted: the
// row as read (or an empty row for an insert), the values every new row
// receives (not changes), and the values typed since.
class EditBuffer {
public:
    // Holds `row` as read; forgets every change.
    void reset(const QSqlRecord &row);
    // An empty row of `columns` with `defaults` in it.
    void resetNew(const QSqlRecord &columns, const QHash<QString, QVariant> &defaults);

    const QSqlRecord &original() const { return original_; }
    bool hasField(const QString &field) const { return original_.indexOf(field) >= 0; }
    QVariant value(const QString &field) const;
    // A typed value. A value equal to the one read is no change.
    void set(const QString &field, const QVariant &value);
    bool isChanged() const { return !changes_.isEmpty(); }
    // The fields to write: the typed ones, for a new row also the defaults.
    QStringList fieldsToWrite(bool insert) const;
    // The row as it would be stored (read values overlaid with the buffer).
    QSqlRecord merged() const;

    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    static QString key(const QString &field) { return field.toLower(); }
    QSqlRecord original_;
    QHash<QString, QVariant> defaults_; // by lower-case name
    QHash<QString, QVariant> changes_;  // by lower-case name
};
