#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

class QLineEdit;
class QTableWidget;
class QWidget;

// Pieces the deposit and withdrawal windows share.
namespace LedgerTable {

// A read-only grid with whole-row selection and these column titles.
QTableWidget *create(QWidget *parent, const QString &objectName, const QStringList &titles);

// Puts rows into the grid: money as 50 or 12.5, date columns (names in
// `columns` ending in "rq") as yyyy-MM-dd; `columns` may be empty.
void fill(QTableWidget *grid, const QStringList &columns, const QList<QVariantList> &rows);

// Makes an amount box accept only the digits 0 to 9 (whole yuan).
void digitsOnly(QLineEdit *edit);

} // namespace LedgerTable
