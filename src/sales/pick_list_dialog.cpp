/*
 * Shows the choices in a list with the first row current, and choose turns the dialog's outcome
 * into an optional index.
 */
#include "sales/pick_list_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

PickListDialog::PickListDialog(const QString &title, const QStringList &choices, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PickListDialog"));
    setWindowTitle(title);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lst_choices"));
    list_->addItems(choices);
    list_->setCurrentRow(0);
    list_->setMinimumWidth(260);
    // Activating an item, by double click or Enter, accepts the dialog with that item current.
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    list_->setFocus();
}

std::optional<int> PickListDialog::choose(QWidget *parent, const QString &title, const QStringList &choices)
{
    PickListDialog dialog(title, choices, parent);
    // An empty choice list leaves no current row, so even OK gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.list()->currentRow() < 0)
        return std::nullopt;
    return dialog.list()->currentRow();
}
