/*
 * A combo box offers three criteria in the same order as kCriteria, so item i stands for
 * kCriteria[i]. A process-wide hash keyed by window class keeps the last criterion. The
 * constructor selects it, or nothing if none is kept, and each later change writes back. chosen()
 * reads the hash, not the box.
 */
#include "members/condition_choice.h"

#include <QHash>

namespace {

using By = MemberLookup::By;

QHash<QString, By> &memory()
{
    // A function-local static is created on first use and lives until the process exits.
    static QHash<QString, By> kept;
    return kept;
}

// Must list the criteria in the order of the items added in the constructor.
const QList<By> kCriteria{By::CardNumber, By::Name, By::IdNumber};

} // namespace

ConditionChoice::ConditionChoice(const QString &windowClass, QWidget *parent)
    : QComboBox(parent), windowClass_(windowClass)
{
    setObjectName(QStringLiteral("cmb_tj"));
    addItems({QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("身份证")});
    const auto k = kept(windowClass);
    // Index -1 leaves no item selected. Setting it before the connect below means the start
    // selection is not written back.
    setCurrentIndex(k ? kCriteria.indexOf(*k) : -1);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared box (index -1) stores nothing and keeps the criterion already remembered.
        if (index >= 0 && index < kCriteria.size())
            memory().insert(windowClass_, kCriteria.at(index));
    });
}

std::optional<MemberLookup::By> ConditionChoice::chosen() const
{
    // When another window of the same class chose later, this returns that later choice.
    return kept(windowClass_);
}

std::optional<MemberLookup::By> ConditionChoice::kept(const QString &windowClass)
{
    const auto it = memory().constFind(windowClass);
    if (it == memory().cend())
        return std::nullopt;
    return *it;
}
