#pragma once

#include "sales/bill_line.h"

#include <QList>
#include <QString>

class Database;

// The open bill (or the open return) of one member: the rows of m_memproxf_zcb
// with his card number and the kind. Every read and write here touches only
// those rows; a line of another member or of the other kind is never seen,
// changed or deleted.
class BillLines {
public:
    BillLines(Database &db, const QString &memberId, BillKind kind);

    const QString &memberId() const { return memberId_; }
    BillKind kind() const { return kind_; }

    // The lines in the order they were added. One statement.
    QList<BillLine> lines() const;

    // Stores a new line for this member and kind (memberId and id of `line` are
    // ignored; texts are cut to their column widths). Returns it as stored,
    // with its id. One statement. Throws DbError, noMemberText() when no member
    // holds the card number (any more: a reissue gave him a new one).
    BillLine add(const BillLine &line);
    static QString noMemberText();

    // Stores the columns of an existing line of this bill. Throws DbError when
    // the line is not (or no longer) one of this bill's.
    void update(const BillLine &line);

    // Deletes a line of this bill. Throws DbError when it is not one of them.
    void remove(qint64 id);

    // Widths of the text columns (GBK bytes).
    static constexpr int kCodeWidth = 12, kNameWidth = 20, kSpecWidth = 12, kModelWidth = 12, kOperatorWidth = 12;

private:
    Database &db_;
    QString memberId_;
    BillKind kind_;
};
