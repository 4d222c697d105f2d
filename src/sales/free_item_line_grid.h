#pragma once

#include "sales/free_item_lines.h"
#include "sales/gift_catalogue.h"
#include "sales/line_grid_model.h"

#include <QDate>
#include <functional>
#include <optional>

class Database;

// The free items given to one member (m_memzsxf_zcb): the columns 项目, 名称,
// 规格, 赠送数量, 操作员, every cell typed over, every accepted change stored at
// once. Initials typed into 项目 look the free item up (quantity 1; nothing
// found: empty item columns, and the line is stored so).
class FreeItemLineGrid : public LineGrid<FreeItemLine> {
public:
    // Chooses among several free items sharing the typed initials (see
    // RedemptionLineGrid::Chooser).
    using Chooser = std::function<std::optional<int>(const QList<FreeItem> &)>;

    static QString notIntegerText() { return QStringLiteral("赠送数量必须是整数"); }

    explicit FreeItemLineGrid(Database &db, QObject *parent = nullptr);

    void showMember(const QString &memberId, const QString &operatorName, const QDate &day);
    void showNone();
    bool hasMember() const { return !memberId_.isEmpty(); }
    const QString &memberId() const { return memberId_; }

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

private:
    QString lookUp(FreeItemLine &line, const QVariant &typed);

    Database &db_;
    QString memberId_;
    QString operatorName_;
    QDate day_;
    Chooser chooser_;
};
