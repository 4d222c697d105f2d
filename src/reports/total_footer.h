#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QTableView;
class QueryPageModel;

// The footer under a report grid: one plain label per total column, kept
// under its column as the columns are resized or scrolled. The labels are
// ordinary widgets with an accessible name ("应收款合计"), so a screen reader
// reads them; their text is the model's exact total.
class TotalFooter : public QWidget {
    Q_OBJECT
public:
    TotalFooter(QTableView *view, QueryPageModel *model, QWidget *parent = nullptr);

    // The label of a total column's field, or null.
    QLabel *label(const QString &field) const { return labels_.value(field.toLower()); }
    bool isEmpty() const { return labels_.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void place();

    QTableView *view_;
    QueryPageModel *model_;
    QHash<QString, QLabel *> labels_;
    QLabel *caption_ = nullptr;
};
