/*
 * Shows the rounding rules of m_ml in one editable grid. Each rule has a lower and an upper spend
 * bound and a precision, and the precision is shown through deductionText as whole yuan.
 */
#include "catalogue/rounding_window.h"

#include "db/money.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

RoundingWindow::RoundingWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_money"), QStringLiteral("抹零设置"), parent)
{
    rules_ = addCursor(QStringLiteral("m_ml"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(navigationBar(rules_, editBar()));
    grid_ = grid(rules_,
                 {{QStringLiteral("m_qs"), QStringLiteral("起始消费额≥")},
                  {QStringLiteral("m_zz"), QStringLiteral("终止消费额＜")},
                  {QStringLiteral("m_jq"), QStringLiteral("精确单位")}},
                 true);
    grid_->setObjectName(QStringLiteral("mlGrid"));
    grid_->horizontalHeader()->setDefaultSectionSize(130);
    formatColumn(grid_, QStringLiteral("m_jq"), &RoundingWindow::deductionText);
    box->addWidget(grid_);
    resize(480, 320);
}

QString RoundingWindow::deductionText(const QVariant &value)
{
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return {};
    // A typed but unstored text that is no number is shown as it stands.
    if (value.typeId() == QMetaType::QString && !Money::parse(value.toString()))
        return value.toString();
    // Whole yuan, halves away from zero (5.5 → 6元, -2.5 → -3元).
    const qint64 units = Money::fromVariant(value).units();
    const qint64 half = Money::kScale / 2;
    const qint64 whole = units >= 0 ? (units + half) / Money::kScale : -((-units + half) / Money::kScale);
    return QString::number(whole) + QStringLiteral("元");
}
