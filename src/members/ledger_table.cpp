/*
 * Builds and fills the plain QTableWidget grids and amount boxes that the deposit and withdrawal
 * windows share. create makes an empty read-only grid with one column per title. fill then
 * replaces all its rows from query results, choosing each cell's text from the column name and the
 * value's type. digitsOnly limits an edit box to whole numbers.
 */
#include "members/ledger_table.h"

#include "db/money.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace LedgerTable {

QTableWidget *create(QWidget *parent, const QString &objectName, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

void fill(QTableWidget *grid, const QStringList &columns, const QList<QVariantList> &rows)
{
    // Dropping to zero rows first deletes every old item, so a shorter result leaves no stale
    // cells behind.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant v = rows[r][c];
            QString text;
            if (v.isNull())
                text.clear();
            else if (columns.value(c).endsWith(QLatin1String("rq")))
                text = v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
            else if (v.typeId() == QMetaType::Double)
                text = Money::fromVariant(v).toString();
            else
                text = v.toString();
            auto *item = new QTableWidgetItem(text);
            // Numeric cells, money included, are right-aligned; text and date cells keep the
            // default alignment.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
}

void digitsOnly(QLineEdit *edit)
{
    // The validator is parented to the edit, so it goes away with the box; "[0-9]*" also accepts
    // an empty box.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

} // namespace LedgerTable
