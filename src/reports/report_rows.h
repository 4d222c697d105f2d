#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// The rows of one data set, read forward in chunks, so that a report or a
// workbook over a million rows never holds more than one chunk at a time.
class Database;
class ReportRows {
public:
    virtual ~ReportRows() = default;

    // The field names of every row, in row order.
    virtual QStringList fields() const = 0;
    // Replaces `rows` with up to `n` further rows (each in field order).
    // Returns false, with `rows` empty, once every row was delivered.
    // Throws ReportError when the rows cannot be read.
    virtual bool fetch(int n, QList<QVariantList> &rows) = 0;
    // The number of rows when known in advance (for progress), else -1.
    virtual qint64 sizeHint() const { return -1; }

    // The index of a field, matched without regard to case (PostgreSQL folds
    // unquoted names to lower case); -1 when there is none.
    int fieldIndex(const QString &name) const;
};

// Rows held in memory (a bill's few lines, test fixtures).
class ListRows : public ReportRows {
public:
    ListRows(QStringList fields, QList<QVariantList> rows);

    QStringList fields() const override { return fields_; }
    bool fetch(int n, QList<QVariantList> &rows) override;
    qint64 sizeHint() const override { return rows_.size(); }

private:
    QStringList fields_;
    QList<QVariantList> rows_;
    qsizetype next_ = 0;
};

// Rows of a SELECT, read through a forward-only query: the driver hands them
// over as they are fetched and nothing is kept behind the cursor.
class QueryRows : public ReportRows {
public:
    // Prepares and runs `statement` with the bound `values` on `db`,
    // forward-only, numbers as doubles. Throws ReportError naming the failure.
    QueryRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {},
              qint64 sizeHint = -1);

    QStringList fields() const override { return fields_; }
    bool fetch(int n, QList<QVariantList> &rows) override;
    qint64 sizeHint() const override { return sizeHint_; }

private:
    QSqlQuery query_;
    QStringList fields_;
    qint64 sizeHint_;
    bool done_ = false;
};

// Opens a fresh reader over one data set. A report is rendered more than once
// (the preview, then the printer or a PDF file), and each rendering reads its
// rows from the start through a reader of its own.
using ReportRowsFactory = std::function<std::unique_ptr<ReportRows>()>;

// Factories for the two kinds of readers.
ReportRowsFactory listRowsFactory(QStringList fields, QList<QVariantList> rows);
ReportRowsFactory queryRowsFactory(const QSqlDatabase &db, QString statement, QVariantList values = {},
                                   qint64 sizeHint = -1);
// The same over the program's connection: values are bound in the engine's
// stored forms (dates and times as the statement layer binds them).
ReportRowsFactory queryRowsFactory(const Database &db, QString statement, QVariantList values = {},
                                   qint64 sizeHint = -1);
