#pragma once

#include "sales/sales_member.h"

#include <QList>
#include <QWidget>
#include <optional>

class CardReader;
class Database;
class QLabel;
class QLineEdit;

// The top of a counter window: the masked card box "刷卡：" (edt_id) and
// password box "密码：" (edt_pwd), and the member they find shown read-only
// ("会员：" name with the class beside it, the figures the window asks for,
// the photograph). Enter in the password box looks the member up: status
// "正常" only, nothing found gives an empty display and no message.
class MemberLookupPanel : public QWidget {
    Q_OBJECT
public:
    // The member figures a window can show, each under its column name.
    enum class Figure {
        UsableConsumption, // "有效消费额：" m_yxxfe
        TotalConsumption,  // "累计消费额：" m_ljxfe
        UsablePoints,      // "可用积分：" m_yxjf
        TotalPoints,       // "累计积分：" m_ljjf
        Count,             // "剩余消费次数：" m_count
    };

    MemberLookupPanel(Database &db, const QList<Figure> &figures, QWidget *parent = nullptr);

    QLineEdit *cardBox() const { return card_; }
    QLineEdit *passwordBox() const { return password_; }

    // The member on display, if any.
    const std::optional<SalesMember> &member() const { return member_; }

    // The lookup that Enter in the password box runs. A database error is
    // shown; the display is then empty.
    void lookUp();
    // Reads the displayed member again (after a write changed his row); the
    // display empties when he is no longer found.
    void refresh();
    // "读卡": the reader's number into the card box (a reader that types by
    // itself fills the box on its own; the box only takes the focus).
    void readCard(CardReader *reader);

signals:
    // After every lookup and refresh, whether or not a member was found.
    void memberChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display(const std::optional<SalesMember> &member);

    Database &db_;
    QList<Figure> figures_;
    QLineEdit *card_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *className_ = nullptr;
    QList<QLineEdit *> figureBoxes_;
    QLabel *photo_ = nullptr;
    std::optional<SalesMember> member_;
    QString foundCard_;
    QString foundPassword_;
};
