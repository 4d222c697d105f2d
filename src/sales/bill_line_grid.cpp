/*
 * Puts the lines of one member's open bill or return into a grid of typed-over cells. The
 * constructor registers one getter and editor per column. showMember hands the base grid a Source
 * whose callbacks build a fresh BillLines for each load, store and remove. Initials typed into the
 * code column go through lookUp. When several items match and no chooser is set, the first is
 * taken and the rest are parked in shared_. The dataChanged handler passes them to onShared_ once
 * the line shows the first item, and takeItem then swaps in the one picked.
 */
#include "sales/bill_line_grid.h"

#include "sales/bill_lines.h"

#include <utility>

namespace {

// Money cells show Money::toString text, not a number variant.
QVariant moneyValue(Money m)
{
    return m.toString();
}

} // namespace

BillLineGrid::BillLineGrid(Database &db, QObject *parent)
    : LineGrid<BillLine>(QStringLiteral("m_memproxf_zcb"), parent), db_(db)
{
    // Builds the getter and editor for a QString field from a member pointer. The editor never
    // refuses, so these four columns accept any text.
    auto text = [](QString BillLine::*member) {
        return std::make_pair(Get([member](const BillLine &l) { return QVariant(l.*member); }),
                              Edit([member](BillLine &l, const QVariant &typed) {
                                  l.*member = typed.toString();
                                  return QString();
                              }));
    };
    // Only a getter: each money column needs its own editor, because 单价 recomputes the amount and
    // 金额 does not.
    auto money = [](Money BillLine::*member) {
        return Get([member](const BillLine &l) { return moneyValue(l.*member); });
    };

    addColumn({QStringLiteral("m_proid"), QStringLiteral("项目编码")},
              [](const BillLine &l) { return QVariant(l.itemCode); },
              [this](BillLine &l, const QVariant &typed) { return lookUp(l, typed); });
    // This fires on every dataChanged, but does something only after a lookup without a chooser
    // parked several items. std::exchange empties shared_, so they are offered once.
    connect(this, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        // A lookup that found several items: offer them once the line shows the first.
        if (shared_.isEmpty() || !onShared_)
            return;
        const QList<PricedItem> items = std::exchange(shared_, {});
        onShared_(topLeft.row(), items);
    });
    auto [nameGet, nameEdit] = text(&BillLine::itemName);
    addColumn({QStringLiteral("m_proname"), QStringLiteral("项目名称")}, nameGet, nameEdit);
    auto [specGet, specEdit] = text(&BillLine::specs);
    addColumn({QStringLiteral("m_gg"), QStringLiteral("规格")}, specGet, specEdit);
    auto [modelGet, modelEdit] = text(&BillLine::model);
    addColumn({QStringLiteral("m_xh"), QStringLiteral("型号")}, modelGet, modelEdit);
    addColumn({QStringLiteral("m_count"), QStringLiteral("数量"), CellFormat::Integer},
              [](const BillLine &l) { return QVariant(l.count); },
              [](BillLine &l, const QVariant &typed) {
                  // An empty cell counts as quantity 0 and is accepted. Text such as "2.5" or "x"
                  // fails toInt and is refused with notIntegerText.
                  const QString t = typed.toString().trimmed();
                  bool ok = t.isEmpty();
                  const int n = ok ? 0 : t.toInt(&ok);
                  if (!ok)
                      return notIntegerText();
                  // setCount recomputes the amount: quantity 3 at price 2.50 gives 7.50.
                  l.setCount(n);
                  return QString();
              });
    addColumn({QStringLiteral("m_dj"), QStringLiteral("单价"), CellFormat::Currency}, money(&BillLine::price),
              [](BillLine &l, const QVariant &typed) {
                  const QString t = typed.toString().trimmed();
                  // An empty cell gives the default Money(). Text that Money::parse rejects leaves
                  // m empty and is refused.
                  const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
                  if (!m)
                      return notNumberText();
                  l.setPrice(*m);
                  return QString();
              });
    addColumn({QStringLiteral("m_je"), QStringLiteral("金额"), CellFormat::Currency}, money(&BillLine::amount),
              [](BillLine &l, const QVariant &typed) {
                  const QString t = typed.toString().trimmed();
                  const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
                  if (!m)
                      return notNumberText();
                  // Unlike the price, a typed amount is stored as it is. It holds until the
                  // quantity or price is next typed.
                  l.amount = *m;
                  return QString();
              });
    addColumn({QStringLiteral("m_yj"), QStringLiteral("原价"), CellFormat::Currency}, money(&BillLine::listPrice),
              [](BillLine &l, const QVariant &typed) {
                  const QString t = typed.toString().trimmed();
                  const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
                  if (!m)
                      return notNumberText();
                  l.listPrice = *m;
                  return QString();
              });
    auto [operatorGet, operatorEdit] = text(&BillLine::operatorName);
    addColumn({QStringLiteral("m_czy"), QStringLiteral("操作员")}, operatorGet, operatorEdit);
}

void BillLineGrid::showMember(const QString &memberId, const QString &classId, BillKind kind,
                              const QString &operatorName, const QDate &day)
{
    memberId_ = memberId;
    classId_ = classId;
    operatorName_ = operatorName;
    day_ = day;
    // The callbacks copy this pointer, memberId and kind, so a later showMember for another member
    // does not change what an earlier Source reads or writes.
    Database *db = &db_;
    Source source;
    source.load = [db, memberId, kind] { return BillLines(*db, memberId, kind).lines(); };
    // A line with id 0 has not been stored yet, so it is inserted. The returned line carries the
    // new id and the texts as cut to their column widths. A stored line is updated and returned
    // unchanged.
    source.store = [db, memberId, kind](const BillLine &l) {
        BillLines bill(*db, memberId, kind);
        if (l.id == 0)
            return bill.add(l);
        bill.update(l);
        return l;
    };
    source.remove = [db, memberId, kind](const BillLine &l) { BillLines(*db, memberId, kind).remove(l.id); };
    // Reads day_ and operatorName_ when each blank line is made, so it uses the values of the
    // latest showMember.
    source.blank = [this] {
        BillLine l;
        l.date = day_;
        l.operatorName = operatorName_;
        l.amount = Money();
        return l;
    };
    source.isStored = [](const BillLine &l) { return l.id != 0; };
    setSource(source);
}

void BillLineGrid::showNone()
{
    // Clears the member and class; operator and day stay, and hasMember turns false.
    memberId_.clear();
    classId_.clear();
    clear();
}

QString BillLineGrid::lookUp(BillLine &line, const QVariant &typed)
{
    const QList<PricedItem> items = ItemLookup::byInitials(db_, typed.toString(), classId_);
    // With any match the first item is the default choice; with none, chosen stays empty and
    // noItem is used.
    std::optional<int> chosen = items.isEmpty() ? std::nullopt : std::optional<int>(0);
    // Cleared first, so that items parked by an earlier lookup are never offered for this line.
    shared_.clear();
    if (items.size() > 1 && !chooser_)
        shared_ = items;
    if (items.size() > 1 && chooser_) {
        chosen = chooser_(items);
        // A cancelled chooser returns quietRefusal, and the line, including its typed code, stays
        // as it was.
        if (!chosen)
            return quietRefusal(); // cancelled: the line stays as it was
    }
    BillLine found = chosen ? BillLine::fromItem(items.at(*chosen), operatorName_, day_)
                            : BillLine::noItem(operatorName_, day_);
    // Keeping id and memberId makes the next store an update of the same row rather than a new
    // one.
    found.id = line.id;
    found.memberId = line.memberId;
    line = found;
    return QString();
}

bool BillLineGrid::takeItem(int row, const PricedItem &item)
{
    // Copied into locals so the edit lambda can capture them by reference without reading the
    // members again.
    const QString op = operatorName_;
    const QDate day = day_;
    // editLine returns the refusal text, so an empty text means the item was taken.
    return editLine(row, [&item, &op, &day](BillLine &line) {
               BillLine taken = BillLine::fromItem(item, op, day);
               taken.id = line.id;
               taken.memberId = line.memberId;
               line = taken;
               return QString();
           }).isEmpty();
}
