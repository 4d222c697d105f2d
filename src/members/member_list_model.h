#pragma once

#include "members/member_lists.h"

#include <QAbstractTableModel>
#include <QList>

class Database;

// The rows of a member list for a grid, read a page at a time by keyset on
// m_memmsg.id: the first page when the query is set, the next ones as the
// grid scrolls (fetchMore). A million members are never read at once.
class MemberListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemberListModel(Database &db, QObject *parent = nullptr, int pageSize = 200);

    // Shows the members of `query` (the first page). Throws DbError; the
    // model is then empty.
    void setQuery(const MemberListQuery &query);
    void clear();
    const MemberListQuery &query() const { return query_; }
    bool hasQuery() const { return active_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    const MemberListRow &row(int i) const { return rows_.at(i); }

private:
    Database &db_;
    int pageSize_;
    MemberListQuery query_;
    bool active_ = false;
    bool atEnd_ = true;
    QList<MemberListRow> rows_;
};
