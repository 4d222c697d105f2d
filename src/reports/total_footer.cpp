/*
 * Lays a row of right-aligned, selectable labels under a table view, one for each totalled column,
 * keyed by the column's lower-cased field. refresh() takes each total's text from the model when
 * totalsChanged fires. place() moves the labels whenever header sections resize, move or change
 * geometry, the horizontal scroll bar moves, or the footer is resized. The footer hides itself
 * when no column has a total.
 */
#include "reports/total_footer.h"

#include "reports/query_page_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

TotalFooter::TotalFooter(QTableView *view, QueryPageModel *model, QWidget *parent)
    : QWidget(parent), view_(view), model_(model)
{
    for (const QueryColumn &c : model->columns()) {
        if (!c.total)
            continue;
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("total_") + c.field.toLower());
        l->setAccessibleName(c.caption + QStringLiteral("合计"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        l->setFocusPolicy(Qt::TabFocus);
        labels_.insert(c.field.toLower(), l);
    }
    caption_ = new QLabel(QStringLiteral("合计"), this);
    caption_->setObjectName(QStringLiteral("total_caption"));
    setVisible(!labels_.isEmpty());
    connect(model_, &QueryPageModel::totalsChanged, this, &TotalFooter::refresh);
    QHeaderView *header = view_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &TotalFooter::place);
    connect(header, &QHeaderView::sectionMoved, this, &TotalFooter::place);
    connect(header, &QHeaderView::geometriesChanged, this, &TotalFooter::place);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TotalFooter::place);
    // Run once here so the labels get their text and position before any signal arrives.
    refresh();
}

QSize TotalFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void TotalFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void TotalFooter::refresh()
{
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it) {
        // Closed: no figure at all; open: the exact total (0 for no rows).
        const QString text = model_->isOpen() ? model_->totalText(it.key()) : QString();
        it.value()->setText(text);
        it.value()->setToolTip(it.value()->accessibleName() + QStringLiteral("：") + text);
        it.value()->setAccessibleDescription(text);
    }
    place();
}

// Puts each label under its column (the view's frame and row header included).
void TotalFooter::place()
{
    QHeaderView *header = view_->horizontalHeader();
    // Converts a viewport x into footer x: the viewport's offset inside the view (frame and row
    // header), plus the view's offset in the shared parent, minus the footer's own. With left 30,
    // a section at viewport x 100 and 80 wide gets a label at 130 that is 78 wide.
    const int left = view_->viewport()->mapTo(view_, QPoint(0, 0)).x() + view_->mapTo(parentWidget(), QPoint(0, 0)).x()
                     - mapTo(parentWidget(), QPoint(0, 0)).x();
    // The 合计 caption spans from x 4 to the right edge of logical section 0; qMax stops its width
    // going negative when that section is scrolled away.
    caption_->setGeometry(4, 0, qMax(0, left + header->sectionViewportPosition(0) + header->sectionSize(0) - 4), height());
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it) {
        const int c = model_->columnOf(it.key());
        const int x = header->sectionViewportPosition(c);
        const int w = header->sectionSize(c);
        QLabel *l = it.value();
        // Hidden when the field has no column, the column is hidden, or it lies wholly outside the
        // viewport's width.
        if (c < 0 || header->isSectionHidden(c) || x + w < 0 || x > view_->viewport()->width()) {
            l->hide();
            continue;
        }
        l->setGeometry(left + x, 0, w - 2, height());
        l->show();
    }
}
