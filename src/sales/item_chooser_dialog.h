#pragma once

#include "sales/item_lookup.h"

#include <QDialog>
#include <optional>

class QListWidget;

// The short pick list offered when several items share the typed initials:
// the first is preselected, so Enter takes the item a plain lookup would.
// Escape keeps the first as well.
class ItemChooserDialog : public QDialog {
    Q_OBJECT
public:
    ItemChooserDialog(const QList<PricedItem> &items, QWidget *parent = nullptr);

    int chosen() const;
    // Shows the list modally; the index of the item taken (0 when cancelled).
    static int choose(const QList<PricedItem> &items, QWidget *parent);

private:
    QListWidget *list_;
};
