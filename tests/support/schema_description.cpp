/*
 * Turns the catalog of an open SQLite or PostgreSQL database into sorted text lines of one shared
 * format, so that two databases can be compared line by line. Each engine has its own catalog
 * reader, but both pass declared types through kindOf, defaults through normalDefault and column
 * facts through columnLine. Both list views by the columns a query on them returns. describeSchema
 * picks the reader from the dialect and sorts the result; schemaDifference then reports the lines
 * found on one side only.
 */
#include "schema_description.h"

#include "db/database.h"
#include "db/sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Matches the whole trimmed, lower-cased type name, so 'NUMERIC' gives 'money' but a type with a
// length such as 'varchar(20)' falls through to 'unknown(varchar(20))', which keeps an unlisted
// type visible in a comparison.
QString kindOf(const QString &declared)
{
    const QString t = declared.trimmed().toLower();
    static const QList<QPair<QString, QString>> kinds{
        {QStringLiteral("text"), QStringLiteral("text")},
        {QStringLiteral("character varying"), QStringLiteral("text")},
        {QStringLiteral("integer"), QStringLiteral("integer")},
        {QStringLiteral("bigint"), QStringLiteral("integer")},
        {QStringLiteral("smallint"), QStringLiteral("integer")},
        {QStringLiteral("real"), QStringLiteral("money")},
        {QStringLiteral("numeric"), QStringLiteral("money")},
        {QStringLiteral("date"), QStringLiteral("date")},
        {QStringLiteral("datetime"), QStringLiteral("datetime")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("datetime")},
        {QStringLiteral("boolean"), QStringLiteral("boolean")},
        {QStringLiteral("blob"), QStringLiteral("blob")},
        {QStringLiteral("bytea"), QStringLiteral("blob")},
    };
    for (const auto &[name, kind] : kinds)
        if (t == name)
            return kind;
    return QStringLiteral("unknown(%1)").arg(t);
}

// Peels outer parentheses, then a trailing cast, then one pair of quotes: "('0'::numeric)" becomes
// "'0'::numeric", then "'0'", then "0", which a boolean column further turns into 'false'.
QString normalDefault(QString d, const QString &kind)
{
    d = d.trimmed();
    if (d.isEmpty())
        return QString();
    while (d.startsWith(QLatin1Char('(')) && d.endsWith(QLatin1Char(')')))
        d = d.mid(1, d.size() - 2).trimmed();
    // Matches a trailing cast such as '::character varying' or '::numeric(12,2)'.
    static const QRegularExpression cast(QStringLiteral("::[a-z ]+(\\(\\d+(,\\d+)?\\))?$"));
    d.remove(cast);
    if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
        d = d.mid(1, d.size() - 2);
    const QString lower = d.toLower();
    if (kind == QLatin1String("boolean")) {
        if (lower == QLatin1String("0") || lower == QLatin1String("false"))
            return QStringLiteral("false");
        if (lower == QLatin1String("1") || lower == QLatin1String("true"))
            return QStringLiteral("true");
    }
    if (kind == QLatin1String("date") || kind == QLatin1String("datetime")) {
        // The day-start case is tested first because such an expression also contains 'now' and
        // would otherwise read as 'now'.
        if (lower == QLatin1String("current_date") || (lower.contains(QLatin1String("'now'")) && lower.contains(QLatin1String("start of day"))))
            return QStringLiteral("today");
        if (lower.contains(QLatin1String("now")) || lower.contains(QLatin1String("current_timestamp"))
            || lower.contains(QLatin1String("localtimestamp")))
            return QStringLiteral("now");
    }
    return d;
}

// A key column returns right after its kind, so its not-null flag and default never appear.
QString columnLine(const QString &table, const QString &column, const QString &kind, bool key, bool notNull,
                   const QString &def)
{
    QString line = QStringLiteral("column %1.%2 %3").arg(table.toLower(), column.toLower(), kind);
    if (key)
        return line + QStringLiteral(" key");
    if (notNull)
        line += QStringLiteral(" not null");
    if (!def.isEmpty())
        line += QStringLiteral(" default ") + def;
    return line;
}

// The always-false filter returns no rows but still fills the record with the column names.
QStringList viewColumns(Database &db, const QString &view)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from %1 where 1 = 0").arg(view));
    QStringList cols;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        cols << rec.fieldName(i).toLower();
    return cols;
}

QStringList describeSqlite(Database &db)
{
    QStringList out;
    QStringList tables, views;
    QSqlQuery m = Sql::exec(db, QStringLiteral("select name, type from sqlite_master where type in ('table', 'view') "
                                                "and name not like 'sqlite_%' order by name"));
    // Splits names into tables and views by the type column; SQLite's internal sqlite_ objects are
    // excluded by the query.
    while (m.next())
        (m.value(1).toString() == QLatin1String("table") ? tables : views) << m.value(0).toString();
    for (const QString &t : tables) {
        QSqlQuery c = Sql::exec(db, QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)"), {t});
        while (c.next()) {
            const QString kind = kindOf(c.value(1).toString());
            // Every column with a positive pk position is marked key, so each part of a composite
            // key is too.
            out << columnLine(t, c.value(0).toString(), kind, c.value(4).toInt() > 0, c.value(2).toInt() != 0,
                              normalDefault(c.value(3).toString(), kind));
        }
        QSqlQuery ix = Sql::exec(db, QStringLiteral("select name, \"unique\", origin from pragma_index_list(?)"), {t});
        while (ix.next()) {
            // Indexes SQLite creates for the primary key are skipped, leaving only declared ones.
            if (ix.value(2).toString() == QLatin1String("pk"))
                continue;
            const QString name = ix.value(0).toString();
            QStringList cols;
            // key = 1 keeps only the index's own columns, and SQLite reports cid -2 for an
            // expression.
            QSqlQuery k = Sql::exec(db, QStringLiteral("select cid, name from pragma_index_xinfo(?) where key = 1 order by seqno"), {name});
            while (k.next())
                cols << (k.value(0).toInt() == -2 ? QStringLiteral("<expr>") : k.value(1).toString().toLower());
            out << QStringLiteral("index %1 on %2 (%3)%4")
                       .arg(name.toLower(), t.toLower(), cols.join(QStringLiteral(", ")),
                            ix.value(1).toInt() ? QStringLiteral(" unique") : QString());
        }
    }
    for (const QString &v : views)
        out << QStringLiteral("view %1 (%2)").arg(v.toLower(), viewColumns(db, v).join(QStringLiteral(", ")));
    return out;
}

QStringList describePostgres(Database &db)
{
    QStringList out;
    QSqlQuery c = Sql::exec(db, QStringLiteral(
        "select c.table_name, c.column_name, c.data_type, c.is_nullable, c.column_default, c.is_identity "
        "from information_schema.columns c join information_schema.tables t "
        "on t.table_schema = c.table_schema and t.table_name = c.table_name "
        "where c.table_schema = 'public' and t.table_type = 'BASE TABLE' order by c.table_name, c.ordinal_position"));
    while (c.next()) {
        const QString kind = kindOf(c.value(2).toString());
        // Here the key is an identity column rather than the primary key, and a column reads not
        // null when is_nullable is 'NO'.
        out << columnLine(c.value(0).toString(), c.value(1).toString(), kind, c.value(5).toString() == QLatin1String("YES"),
                          c.value(3).toString() == QLatin1String("NO"), normalDefault(c.value(4).toString(), kind));
    }
    // Each index's key numbers are unnested with their position so the columns join in order; a
    // zero key number has no attribute, so the left join leaves a null that becomes '<expr>'.
    // Primary-key indexes are excluded.
    QSqlQuery ix = Sql::exec(db, QStringLiteral(
        "select ic.relname, tc.relname, ix.indisunique, "
        "string_agg(coalesce(a.attname::text, '<expr>'), ', ' order by k.n) "
        "from pg_index ix join pg_class ic on ic.oid = ix.indexrelid join pg_class tc on tc.oid = ix.indrelid "
        "join pg_namespace ns on ns.oid = tc.relnamespace "
        "cross join lateral unnest(ix.indkey::int2[]) with ordinality as k(attnum, n) "
        "left join pg_attribute a on a.attrelid = ix.indrelid and a.attnum = k.attnum and k.attnum > 0 "
        "where ns.nspname = 'public' and not ix.indisprimary "
        "group by ic.relname, tc.relname, ix.indisunique"));
    while (ix.next())
        out << QStringLiteral("index %1 on %2 (%3)%4")
                   .arg(ix.value(0).toString().toLower(), ix.value(1).toString().toLower(), ix.value(3).toString(),
                        ix.value(2).toBool() ? QStringLiteral(" unique") : QString());
    QStringList views;
    QSqlQuery v = Sql::exec(db, QStringLiteral("select table_name from information_schema.views where table_schema = 'public'"));
    while (v.next())
        views << v.value(0).toString();
    for (const QString &name : views)
        out << QStringLiteral("view %1 (%2)").arg(name.toLower(), viewColumns(db, name).join(QStringLiteral(", ")));
    return out;
}

} // namespace

QStringList describeSchema(Database &db)
{
    // Sorting makes the result independent of the order in which each engine's catalog returns
    // rows.
    QStringList out = db.dialect().engine() == Dialect::Engine::Sqlite ? describeSqlite(db) : describePostgres(db);
    out.sort();
    return out;
}

// Each line is looked up in the other list with contains, so the result is empty when both hold
// the same lines, and a line repeated in one list is not counted.
QString schemaDifference(const QStringList &a, const QString &aName, const QStringList &b, const QString &bName)
{
    QStringList lines;
    for (const QString &l : a)
        if (!b.contains(l))
            lines << QStringLiteral("only in %1: %2").arg(aName, l);
    for (const QString &l : b)
        if (!a.contains(l))
            lines << QStringLiteral("only in %1: %2").arg(bName, l);
    return lines.join(QLatin1Char('\n'));
}
