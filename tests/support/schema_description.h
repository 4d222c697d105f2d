#pragma once

#include <QStringList>

class Database;

// The schema of an open database as engine-neutral lines, sorted:
//   "column m_memmsg.m_ckye money not null default 0"
//   "index ix_m_memmsg_m_name on m_memmsg (m_name)"   (an expression shows as <expr>)
//   "view memqk (id, m_memid, …)"
// Column kinds: text, integer, money, date, datetime, boolean, blob. Defaults are
// normalised (quotes and casts dropped, booleans as true/false, "today" for the
// current day). The key column shows as "key".
QStringList describeSchema(Database &db);

// The lines only in a, then the lines only in b, for a failure message.
QString schemaDifference(const QStringList &a, const QString &aName, const QStringList &b, const QString &bName);
