#pragma once

#include "members/member_lookup.h"

#include <QComboBox>
#include <optional>

// The "条件：" list of the loss and reissue windows: "卡号", "姓名", "身份证"
// for the card number, name and ID number. The choice is kept per window class
// for the life of the process, so a window opened again starts with it.
class ConditionChoice : public QComboBox {
    Q_OBJECT
public:
    ConditionChoice(const QString &windowClass, QWidget *parent = nullptr);

    // The criterion chosen (now or in an earlier window of the class); nothing before the first choice.
    std::optional<MemberLookup::By> chosen() const;
    // The criterion kept for a window class.
    static std::optional<MemberLookup::By> kept(const QString &windowClass);

private:
    QString windowClass_;
};
