/*
 * Edits the staged gift lines of one kind for one member as a LineGrid. The constructor declares
 * each column with a getter and an editor, and an editor returns an empty text on success or else
 * a refusal text. showMember gives the grid a Source whose load, store and remove go through
 * RedemptionLines for that member. Its blank line carries the current member, day and operator,
 * and showNone clears the grid. Typing in the item column runs lookUp against the gift catalogue.
 */
#include "sales/redemption_line_grid.h"

namespace {

// A typed figure: empty counts as 0; anything else must be a number.
std::optional<Money> typedMoney(const QVariant &typed)
{
    const QString t = typed.toString().trimmed();
    // Blank text such as " " gives zero; other text is left to Money::parse, and the editors
    // report an empty result as not a number.
    return t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
}

} // namespace

RedemptionLineGrid::RedemptionLineGrid(Database &db, RedemptionKind kind, QObject *parent)
    : LineGrid<RedemptionLine>(RedemptionLines::stagingTable(kind), parent), db_(db), kind_(kind)
{
    // Builds the getter and editor pair for a plain text field named by a member pointer; such
    // edits are never refused.
    auto text = [](QString RedemptionLine::*member) {
        return std::make_pair(Get([member](const RedemptionLine &l) { return QVariant(l.*member); }),
                              Edit([member](RedemptionLine &l, const QVariant &typed) {
                                  l.*member = typed.toString();
                                  return QString();
                              }));
    };

    addColumn({QStringLiteral("m_proid"), QStringLiteral("项目")},
              [](const RedemptionLine &l) { return QVariant(l.giftId); },
              [this](RedemptionLine &l, const QVariant &typed) { return lookUp(l, typed); });
    auto [nameGet, nameEdit] = text(&RedemptionLine::name);
    addColumn({QStringLiteral("m_proname"), QStringLiteral("名称")}, nameGet, nameEdit);
    auto [unitGet, unitEdit] = text(&RedemptionLine::unit);
    addColumn({QStringLiteral("m_dw"), QStringLiteral("单位")}, unitGet, unitEdit);
    auto [modelGet, modelEdit] = text(&RedemptionLine::model);
    addColumn({QStringLiteral("m_xh"), QStringLiteral("型号")}, modelGet, modelEdit);
    addColumn({QStringLiteral("m_count"), QStringLiteral("数量"), CellFormat::Number},
              [](const RedemptionLine &l) { return QVariant(Money::fromDouble(l.count).toString()); },
              [](RedemptionLine &l, const QVariant &typed) {
                  const auto m = typedMoney(typed);
                  if (!m)
                      return notNumberText();
                  l.setCount(m->toDouble());
                  return QString();
              });
    addColumn({RedemptionLines::perUnitColumn(kind),
               kind == RedemptionKind::Points ? QStringLiteral("积分") : QStringLiteral("消费额"), CellFormat::Number},
              [](const RedemptionLine &l) { return QVariant(l.perUnit.toString()); },
              [](RedemptionLine &l, const QVariant &typed) {
                  const auto m = typedMoney(typed);
                  if (!m)
                      return notNumberText();
                  l.setPerUnit(*m);
                  return QString();
              });
    addColumn({RedemptionLines::totalColumn(kind), QStringLiteral("合计"), CellFormat::Number},
              [](const RedemptionLine &l) { return QVariant(l.lineTotal.toString()); },
              [](RedemptionLine &l, const QVariant &typed) {
                  // This editor assigns the total exactly as typed.
                  const auto m = typedMoney(typed);
                  if (!m)
                      return notNumberText();
                  l.lineTotal = *m;
                  return QString();
              });
    auto [markGet, markEdit] = text(&RedemptionLine::mark);
    addColumn({QStringLiteral("m_bz"), QStringLiteral("标志")}, markGet, markEdit);
}

void RedemptionLineGrid::showMember(const QString &memberId, const QString &operatorName, const QDate &day)
{
    memberId_ = memberId;
    operatorName_ = operatorName;
    day_ = day;
    Database *db = &db_;
    const RedemptionKind kind = kind_;
    Source source;
    // The database, member id and kind are copied into the lambdas, so a Source keeps working on
    // the member it was built for; only blank reads the current fields through this.
    source.load = [db, memberId, kind] { return RedemptionLines(*db, memberId, kind).lines(); };
    source.store = [db, memberId, kind](const RedemptionLine &l) {
        RedemptionLines lines(*db, memberId, kind);
        // An id of 0 marks a line that is not yet stored, and add's result is returned as the
        // stored line.
        if (l.id == 0)
            return lines.add(l);
        lines.update(l);
        return l;
    };
    source.remove = [db, memberId, kind](const RedemptionLine &l) { RedemptionLines(*db, memberId, kind).remove(l.id); };
    source.blank = [this] {
        RedemptionLine l;
        l.memberId = memberId_;
        l.mark = RedemptionLine::giftMark();
        l.date = day_;
        l.operatorName = operatorName_;
        return l;
    };
    source.isStored = [](const RedemptionLine &l) { return l.id != 0; };
    setSource(source);
}

void RedemptionLineGrid::showNone()
{
    memberId_.clear();
    clear();
}

Money RedemptionLineGrid::total() const
{
    Money sum;
    for (const RedemptionLine &l : lines())
        sum += l.lineTotal;
    return sum;
}

QString RedemptionLineGrid::lookUp(RedemptionLine &line, const QVariant &typed)
{
    const QList<GiftItem> gifts = GiftCatalogue::giftsByInitials(db_, typed.toString().trimmed());
    std::optional<int> chosen = gifts.isEmpty() ? std::nullopt : std::optional<int>(0);
    // With several matches and no chooser set, the first match is taken.
    if (gifts.size() > 1 && chooser_) {
        chosen = chooser_(gifts);
        if (!chosen)
            return quietRefusal(); // cancelled: the line stays as it was
    }
    RedemptionLine found;
    if (chosen) {
        found = RedemptionLine::fromGift(gifts.at(*chosen), kind_, operatorName_, day_);
    } else {
        found.count = 1;
        found.mark = RedemptionLine::giftMark();
        found.date = day_;
        found.operatorName = operatorName_;
    }
    // Keeping the old id and member id makes store update the same row instead of adding one.
    found.id = line.id;
    found.memberId = line.memberId;
    line = found;
    return QString();
}
