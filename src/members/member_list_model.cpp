/*
 * Feeds a grid with member rows read a page at a time. setQuery loads the first page and marks the
 * model active. As the view scrolls it calls canFetchMore and fetchMore, and each call reads the
 * next pageSize_ rows after the last id held. active_ and atEnd_ decide together whether more can
 * be fetched. clear and a failed setQuery both leave the model empty and inactive.
 */
#include "members/member_list_model.h"

#include "db/db_error.h"

MemberListModel::MemberListModel(Database &db, QObject *parent, int pageSize)
    : QAbstractTableModel(parent), db_(db), pageSize_(qMax(1, pageSize))
{
}

void MemberListModel::clear()
{
    beginResetModel();
    rows_.clear();
    active_ = false;
    atEnd_ = true;
    endResetModel();
}

void MemberListModel::setQuery(const MemberListQuery &query)
{
    beginResetModel();
    rows_.clear();
    query_ = query;
    // Both flags are set to empty and inactive before the read, so a throw leaves exactly that
    // state.
    active_ = false;
    atEnd_ = true;
    try {
        rows_ = MemberLists::rows(db_, query_, 0, pageSize_);
        active_ = true;
        // A page shorter than pageSize_ ends the list. A full page may still be the last one: with
        // 400 members and pages of 200, the third read returns nothing and only then sets atEnd_.
        atEnd_ = rows_.size() < pageSize_;
    } catch (const DbError &) {
        // The reset must be closed before rethrowing, or the view would be left inside an
        // unfinished reset.
        endResetModel();
        throw;
    }
    endResetModel();
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int MemberListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(MemberLists::columns().size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const MemberListRow &r = rows_.at(index.row());
    switch (index.column()) {
    case 0: return r.card;
    case 1: return r.name;
    case 2: return r.sex;
    // An unknown birthday shows as an empty cell instead of an invalid date.
    case 3: return r.birthday.isValid() ? r.birthday.toString(Qt::ISODate) : QString();
    case 4: return r.memberClass;
    case 5: return r.education;
    case 6: return r.idNumber;
    case 7: return r.employer;
    case 8: return r.postcode;
    case 9: return r.address;
    case 10: return r.occupation;
    case 11: return r.phone;
    case 12: return r.mobile;
    default: return {};
    }
}

QVariant MemberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return MemberLists::titles().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool MemberListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && active_ && !atEnd_;
}

void MemberListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<MemberListRow> page;
    try {
        // Keyset paging: pages are ordered by id, so the last row held has the highest id, and the
        // next page starts just after it.
        page = MemberLists::rows(db_, query_, rows_.isEmpty() ? 0 : rows_.last().id, pageSize_);
    } catch (const DbError &) {
        atEnd_ = true; // the grid asks again only after a new query
        return;
    }
    // A short or empty page stops further fetching even though no rows are added.
    atEnd_ = page.size() < pageSize_;
    if (page.isEmpty())
        return;
    // For example, with 200 rows held and 150 fetched, the new rows are 200 to 349.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size() - 1));
    rows_ += page;
    endInsertRows();
}
