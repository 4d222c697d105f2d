/*
 * Builds the free-item grid of one member on top of LineGrid. The constructor declares five
 * columns whose getters and edit callbacks read and write FreeItemLine fields, and it turns on
 * store-on-edit so every accepted edit is written at once. showMember gives the grid a Source
 * whose callbacks each open a FreeItemLines for the member and work against the database; showNone
 * drops the source. Initials typed into 项目 go through lookUp, which asks GiftCatalogue for matches
 * and lets the chooser pick when there are several.
 */
#include "sales/free_item_line_grid.h"

FreeItemLineGrid::FreeItemLineGrid(Database &db, QObject *parent)
    : LineGrid<FreeItemLine>(QStringLiteral("m_memzsxf_zcb"), parent), db_(db)
{
    // Builds the getter and edit pair for a plain text field through a pointer to member, so that
    // 名称, 规格 and 操作员 share one shape; the edit never refuses.
    auto text = [](QString FreeItemLine::*member) {
        return std::make_pair(Get([member](const FreeItemLine &l) { return QVariant(l.*member); }),
                              Edit([member](FreeItemLine &l, const QVariant &typed) {
                                  l.*member = typed.toString();
                                  return QString();
                              }));
    };
    addColumn({QStringLiteral("m_proid"), QStringLiteral("项目")},
              [](const FreeItemLine &l) { return QVariant(l.itemCode); },
              [this](FreeItemLine &l, const QVariant &typed) { return lookUp(l, typed); });
    auto [nameGet, nameEdit] = text(&FreeItemLine::name);
    addColumn({QStringLiteral("m_proname"), QStringLiteral("名称")}, nameGet, nameEdit);
    auto [specGet, specEdit] = text(&FreeItemLine::specs);
    addColumn({QStringLiteral("m_gg"), QStringLiteral("规格")}, specGet, specEdit);
    addColumn({QStringLiteral("m_count"), QStringLiteral("赠送数量"), CellFormat::Integer},
              [](const FreeItemLine &l) { return QVariant(l.count); },
              [](FreeItemLine &l, const QVariant &typed) {
                  // An empty quantity is accepted as 0 because ok starts true and toInt is
                  // skipped. For example, "12" gives 12, while "1.5" or "x" leave ok false and the
                  // edit is refused with notIntegerText.
                  const QString t = typed.toString().trimmed();
                  bool ok = t.isEmpty();
                  const int n = ok ? 0 : t.toInt(&ok);
                  if (!ok)
                      return notIntegerText();
                  l.count = n;
                  return QString();
              });
    auto [operatorGet, operatorEdit] = text(&FreeItemLine::operatorName);
    addColumn({QStringLiteral("m_czy"), QStringLiteral("操作员")}, operatorGet, operatorEdit);
    setStoreOnEdit(true);
}

void FreeItemLineGrid::showMember(const QString &memberId, const QString &operatorName, const QDate &day)
{
    memberId_ = memberId;
    operatorName_ = operatorName;
    day_ = day;
    Database *db = &db_;
    Source source;
    // The database pointer and member id are captured by value, so a later showMember for another
    // member does not redirect this Source. blank, by contrast, reads operatorName_, day_ and
    // memberId_ at call time.
    source.load = [db, memberId] { return FreeItemLines(*db, memberId).lines(); };
    source.store = [db, memberId](const FreeItemLine &l) {
        FreeItemLines lines(*db, memberId);
        // An id of 0 marks a line never stored: it is added and comes back carrying its new id.
        // Any other line is updated and returned as it was.
        if (l.id == 0)
            return lines.add(l);
        lines.update(l);
        return l;
    };
    source.remove = [db, memberId](const FreeItemLine &l) { FreeItemLines(*db, memberId).remove(l.id); };
    source.blank = [this] {
        FreeItemLine l = FreeItemLine::fromItem(nullptr, operatorName_, day_);
        l.memberId = memberId_;
        return l;
    };
    source.isStored = [](const FreeItemLine &l) { return l.id != 0; };
    setSource(source);
}

void FreeItemLineGrid::showNone()
{
    memberId_.clear();
    clear();
}

QString FreeItemLineGrid::lookUp(FreeItemLine &line, const QVariant &typed)
{
    // The typed text is trimmed before the lookup, so surrounding spaces do not stop a match.
    const QList<FreeItem> items = GiftCatalogue::freeItemsByInitials(db_, typed.toString().trimmed());
    // With no match, chosen stays empty and fromItem leaves the item columns blank. With one
    // match, or several and no chooser set, the first is taken.
    std::optional<int> chosen = items.isEmpty() ? std::nullopt : std::optional<int>(0);
    if (items.size() > 1 && chooser_) {
        chosen = chooser_(items);
        // A cancelled choice refuses quietly: the line keeps its values and no message appears.
        if (!chosen)
            return quietRefusal();
    }
    FreeItemLine found = FreeItemLine::fromItem(chosen ? &items.at(*chosen) : nullptr, operatorName_, day_);
    // fromItem builds a fresh line with count 1 and the current day and operator. Id and member
    // are carried over so the store updates the same row instead of adding one.
    found.id = line.id;
    found.memberId = line.memberId;
    line = found;
    return QString();
}
