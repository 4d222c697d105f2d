/*
 * Shows a modal list of priced items, one line each with code, name, specs and price, and returns
 * the row the operator took.
 */
#include "sales/item_chooser_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

ItemChooserDialog::ItemChooserDialog(const QList<PricedItem> &items, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("itemChooser"));
    setWindowTitle(QStringLiteral("选择项目"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("items"));
    for (const PricedItem &i : items)
        list_->addItem(QStringLiteral("%1  %2  %3  %4").arg(i.code, i.name, i.specs, i.price.toString()));
    // Row 0 is preselected, so both Enter and Escape give the first item.
    list_->setCurrentRow(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    // Height starts at 60 and grows by 22 per item, capped at 300: 3 items give 126, and 11 or
    // more give 300.
    resize(320, qMin(60 + 22 * int(items.size()), 300));
}

int ItemChooserDialog::chosen() const
{
    // currentRow is -1 when nothing is current; qMax turns that into 0.
    return qMax(0, list_->currentRow());
}

int ItemChooserDialog::choose(const QList<PricedItem> &items, QWidget *parent)
{
    ItemChooserDialog d(items, parent);
    // A rejected dialog also returns 0, the same result as taking the first item.
    return d.exec() == QDialog::Accepted ? d.chosen() : 0;
}
