#pragma once

#include "sales/gift_catalogue.h"
#include "sales/line_grid_model.h"
#include "sales/redemption_lines.h"

#include <QDate>
#include <functional>
#include <optional>

class Database;

// The gift lines of a value-added or points consumption (m_memxfexf_zcb /
// m_memjfxf_zcb): the columns 项目, 名称, 单位, 型号, 数量, 消费额 or 积分, 合计,
// 标志, every cell typed over. Initials typed into 项目 look the gift up (a
// line of quantity 1 whose total is the gift's figure; nothing found: empty
// gift columns, quantity 1, total 0); a typed 数量 or figure recomputes 合计.
// The lines are those of one member and kind (RedemptionLines).
class RedemptionLineGrid : public LineGrid<RedemptionLine> {
public:
    // Chooses among several gifts sharing the typed initials: the index of the
    // one taken, or nullopt when the operator cancelled (the line stays as it
    // was). Without a chooser the first gift is taken.
    using Chooser = std::function<std::optional<int>(const QList<GiftItem> &)>;

    static QString notNumberText() { return QStringLiteral("请输入数字"); }

    RedemptionLineGrid(Database &db, RedemptionKind kind, QObject *parent = nullptr);

    RedemptionKind kind() const { return kind_; }

    // Shows the open lines of a member; lines added get the operator and `day`.
    void showMember(const QString &memberId, const QString &operatorName, const QDate &day);
    // No member on display: no lines.
    void showNone();
    bool hasMember() const { return !memberId_.isEmpty(); }
    const QString &memberId() const { return memberId_; }

    // The sum of the lines shown (the one being edited included).
    Money total() const;

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

private:
    QString lookUp(RedemptionLine &line, const QVariant &typed);

    Database &db_;
    RedemptionKind kind_;
    QString memberId_;
    QString operatorName_;
    QDate day_;
    Chooser chooser_;
};
