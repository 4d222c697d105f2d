/*
 * Checks the schema a new database gets on each engine: its tables and views, column defaults, the
 * initial operator's rights, unique card numbers, and the columns and joins of the views. It also
 * checks exact money arithmetic, loading the schema file with the engine's own client, that
 * lookups are served by indexes, and that a version 1 database upgrades to the same description as
 * a new one. init gives every test function and data row a new database, so no test sees another's
 * rows. The helpers build expected lists and run external tools, and run reports a failure as the
 * text <failed>.
 */
#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "schema_description.h"
#include "test_db.h"

#include <QProcess>
#include <QSqlDriver>
#include <QSqlField>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Builds the 54 rights column names: letters A to E with 8, 18, 7, 7 and 14 numbered columns, so
// A1..A8, B1..B18, C1..C7, D1..D7 and E1..E14.
QStringList rightsColumns()
{
    QStringList out;
    const QList<QPair<char, int>> groups{{'A', 8}, {'B', 18}, {'C', 7}, {'D', 7}, {'E', 14}};
    for (const auto &[letter, count] : groups)
        for (int i = 1; i <= count; ++i)
            out << QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(i);
    return out;
}

// Lower-cases and sorts a copy, so names compare without regard to the order or the letter case an
// engine reports them in.
QStringList sorted(QStringList list)
{
    for (QString &s : list)
        s = s.toLower();
    list.sort();
    return list;
}

// Column names in record order, so a view's column order is checked as well as its set.
QStringList fieldNames(const QSqlRecord &rec)
{
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

// Runs a command line tool; returns its standard output, fails the test on a
// non-zero exit.
QString run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
            const QString &stdinFile = QString())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    p.start(program, args);
    // Waits up to 10 s for the start and 60 s for the end. A tool that does not run is only
    // logged, and its exit code and error text then decide.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        qWarning() << program << "did not run";
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // Anything on standard error counts as failure, even with exit code 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty())
        qWarning().noquote() << program << args.join(QLatin1Char(' ')) << "failed:" << err;
    // On success the trimmed output, otherwise the marker <failed>, so a QCOMPARE against the
    // expected text fails visibly.
    return p.exitCode() == 0 && err.isEmpty() ? QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed()
                                              : QStringLiteral("<failed>");
}

} // namespace

class Tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanupTestCase();

    void tablesAndViews();
    void columnDefaults_data();
    void columnDefaults();
    void operatorRights_data();
    void operatorRights();
    void cardNumbersUnique();
    void viewColumns_data();
    void viewColumns();
    void memberClassCode_data();
    void memberClassCode();
    void memberPrices();
    void ledgerViewsKeepEveryRow_data();
    void ledgerViewsKeepEveryRow();
    void dailyClosingView();
    void moneyExact_data();
    void moneyExact();
    void loadsWithEngineCli();
    void lookupsUseIndexes_data();
    void lookupsUseIndexes();
    void upgradesFromVersion1();

private:
    std::unique_ptr<Database> db_;
};

void Tst_Schema::initTestCase_data()
{
    TestDb::addEngineRows();
}

void Tst_Schema::init()
{
    QFETCH_GLOBAL(QString, engine);
    db_.reset();
    db_ = TestDb::fresh(engine);
}

void Tst_Schema::cleanupTestCase()
{
    db_.reset();
}

void Tst_Schema::tablesAndViews()
{
    const QStringList tables{
        "m_sys", "m_memclass", "m_memmsg",
        "m_proclass", "m_promsg", "m_promsg_detail", "m_promf", "m_prolpclass", "m_prolp",
        "m_ml", "m_memzk", "m_xjdjdh", "m_jfdjdh", "m_xfedjdh", "m_comp", "m_depart", "m_cust", "m_sail",
        "m_memproxf_zcb", "m_memxfexf_zcb", "m_memjfxf_zcb", "m_memzsxf_zcb",
        "m_memproxf", "m_memxfexf", "m_memjfxf", "m_memzsxf",
        "m_memxfjzb", "m_memsxf", "m_memck", "m_memqk", "m_djcz",
        "m_schema_version"};
    // 32 tables counting m_schema_version, the same figure as the 32|8 expected in
    // loadsWithEngineCli.
    QCOMPARE(tables.size(), 32);
    const QStringList views{"V_memmsg", "memckzk", "V_promsgjiage", "memqk", "memxfqm", "zzjfxf", "zzxfexf", "v_qtrj"};

    QStringList actualTables = db_->sql().tables(QSql::Tables);
    // sqlite_sequence is SQLite's own table of autoincrement counters, not part of the schema.
    actualTables.removeAll(QStringLiteral("sqlite_sequence"));
    QCOMPARE(sorted(actualTables), sorted(tables));
    QCOMPARE(sorted(db_->sql().tables(QSql::Views)), sorted(views));

    QCOMPARE(Schema::version(*db_), Schema::kVersion);
    // The version table holds exactly one row, not one per upgrade step.
    QCOMPARE(Sql::scalar(*db_, "select count(*) from m_schema_version").toInt(), 1);
    // Pins the current version at 2, the version upgradesFromVersion1 expects after the upgrade.
    QCOMPARE(Schema::kVersion, 2);
}

void Tst_Schema::columnDefaults_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("kind"); // money, text, bool or date
    QTest::addColumn<QString>("expected");

    // Six balance columns, each a money row expecting 0, named after the column.
    for (const char *balance : {"m_ckye", "m_djye", "m_ljjf", "m_yxjf", "m_ljxfe", "m_yxxfe"})
        QTest::addRow("member %s", balance) << "m_memmsg" << "m_id" << balance << "money" << "0";
    QTest::newRow("member status") << "m_memmsg" << "m_id" << "m_zt" << "text" << "正常";
    QTest::newRow("operator password") << "m_sys" << "m_num" << "m_pwd" << "text" << "8888";
    // The fee day defaults to the current date, so its expected value is computed when the rows
    // are built.
    QTest::newRow("fee day") << "m_memsxf" << "m_id" << "m_xfrq" << "date" << QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("open line is a bill") << "m_memproxf_zcb" << "m_memid" << "m_djlx" << "text" << "消费";
    QTest::newRow("line voucher flag") << "m_memproxf_zcb" << "m_memid" << "m_ordjxf" << "bool" << "false";
    QTest::newRow("item voucher flag") << "m_promsg" << "m_code" << "m_ordjxf" << "bool" << "false";
}

void Tst_Schema::columnDefaults()
{
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(QString, column);
    QFETCH(QString, kind);
    QFETCH(QString, expected);

    // Only the key K1 is inserted, so every other column takes its default.
    Sql::exec(*db_, QStringLiteral("insert into %1(%2) values (?)").arg(table, keyColumn), {QStringLiteral("K1")});
    const QVariant v = Sql::scalar(*db_, QStringLiteral("select %1 from %2 where %3 = ?").arg(column, table, keyColumn),
                                   {QStringLiteral("K1")});
    // A null means no default was applied; this is checked before the comparison for the kind.
    QVERIFY2(!v.isNull(), qPrintable(column + " is null"));
    // Money is compared through Money::fromVariant, so the engine's own number form does not
    // matter.
    if (kind == QLatin1String("money"))
        QCOMPARE(Money::fromVariant(v), *Money::parse(expected));
    else if (kind == QLatin1String("bool"))
        QCOMPARE(v.toBool(), expected == QLatin1String("true"));
    else if (kind == QLatin1String("date"))
        QCOMPARE(v.toDate(), QDate::fromString(expected, Qt::ISODate));
    else
        QCOMPARE(v.toString(), expected);
}

void Tst_Schema::operatorRights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("insertFirst");
    QTest::addColumn<bool>("granted");

    QTest::newRow("initial operator has every right") << "admin" << false << true;
    QTest::newRow("new operator has none") << "新操作员" << true << false;
}

void Tst_Schema::operatorRights()
{
    QFETCH(QString, name);
    QFETCH(bool, insertFirst);
    QFETCH(bool, granted);

    // The new operator row gives only number 0002 and a name, so its password and rights come from
    // the column defaults. Otherwise the test checks that the schema made exactly one operator.
    if (insertFirst)
        Sql::exec(*db_, "insert into m_sys(m_num, m_name) values (?, ?)", {QStringLiteral("0002"), name});
    else
        QCOMPARE(Sql::scalar(*db_, "select count(*) from m_sys").toInt(), 1);

    // Both operators are found by name with the password 8888, the column default.
    QSqlQuery q = Sql::exec(*db_, "select * from m_sys where m_name = ? and m_pwd = ?", {name, QStringLiteral("8888")});
    QVERIFY(q.next());
    if (!insertFirst)
        QCOMPARE(Sql::field(q, "m_num").toString(), QStringLiteral("0001"));
    const QStringList rights = rightsColumns();
    QCOMPARE(rights.size(), 54);
    for (const QString &right : rights) {
        const QVariant v = Sql::field(q, right);
        QVERIFY2(v.isValid() && !v.isNull(), qPrintable(right + " missing or null"));
        // Every right is true for admin and false for the operator inserted here.
        QVERIFY2(v.toBool() == granted, qPrintable(right));
    }
}

void Tst_Schema::cardNumbersUnique()
{
    const QString insert = QStringLiteral("insert into m_memmsg(m_id, m_name) values (?, ?)");
    Sql::exec(*db_, insert, {QStringLiteral("10001"), QStringLiteral("张三")});
    // A second card 10001 throws DbError and leaves the first row as it was.
    QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(*db_, insert, {QStringLiteral("10001"), QStringLiteral("李四")}));
    Sql::exec(*db_, insert, {QStringLiteral("10002"), QStringLiteral("李四")});
    QCOMPARE(Sql::scalar(*db_, "select count(*) from m_memmsg").toInt(), 2);
    QCOMPARE(Sql::scalar(*db_, "select m_name from m_memmsg where m_id = ?", {QStringLiteral("10001")}).toString(),
             QStringLiteral("张三"));
}

void Tst_Schema::viewColumns_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("V_memmsg") << "V_memmsg"
                              << QStringList{"m_id", "m_pwd", "m_zt", "m_name", "m_class", "m_image", "m_count",
                                             "m_yxxfe", "m_ljxfe", "m_yxjf", "m_ljjf", "m_classid"};
    QTest::newRow("memckzk") << "memckzk"
                             << QStringList{"m_id", "m_pwd", "m_name", "m_sfz", "m_bz", "m_yxq", "m_class",
                                            "m_ckye", "m_djye", "classid"};
    QTest::newRow("V_promsgjiage") << "V_promsgjiage"
                                   << QStringList{"简拼", "会员级别", "项目编码", "项目名称", "规格", "型号",
                                                  "单价", "原价", "是否代金"};
    QTest::newRow("memqk") << "memqk"
                           << QStringList{"id", "m_memid", "m_ysk", "m_xfjehj", "m_djye", "m_yxdjjs", "m_djjs",
                                          "m_ksye", "m_xjjs", "m_kjs", "m_zlje", "m_yhje", "m_czy", "m_jsrq",
                                          "m_djh", "m_name"};
    QTest::newRow("memxfqm") << "memxfqm"
                             << QStringList{"m_memid", "m_name", "m_proid", "m_proname", "m_gg", "m_xh", "m_count",
                                            "m_dj", "m_je", "m_yj", "m_czy", "m_xfrq"};
    QTest::newRow("zzjfxf") << "zzjfxf"
                            << QStringList{"m_memid", "m_name", "m_proid", "m_proname", "m_dw", "m_xh", "m_count",
                                           "m_jf", "m_hjjf", "m_bz", "m_xfrq", "m_czy"};
    QTest::newRow("zzxfexf") << "zzxfexf"
                             << QStringList{"m_memid", "m_name", "m_proid", "m_proname", "m_dw", "m_xh", "m_count",
                                            "m_xfe", "m_hjxfe", "m_bz", "m_xfrq", "m_czy"};
    QTest::newRow("v_qtrj") << "v_qtrj"
                            << QStringList{"m_jsrq", "姓名", "应收金额", "实收金额", "卡结算", "代金结算",
                                           "找零金额", "优惠金额"};
}

void Tst_Schema::viewColumns()
{
    QFETCH(QString, view);
    QFETCH(QStringList, columns);

    // where 1 = 0 returns no rows but still gives the view's column names.
    QSqlQuery q = Sql::exec(*db_, QStringLiteral("select * from %1 where 1 = 0").arg(view));
    QCOMPARE(fieldNames(q.record()), columns);
}

void Tst_Schema::memberClassCode_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("codeColumn");

    QTest::newRow("exchange lookup") << "V_memmsg" << "m_classid";
    QTest::newRow("deposit lookup") << "memckzk" << "classid";
}

void Tst_Schema::memberClassCode()
{
    QFETCH(QString, view);
    QFETCH(QString, codeColumn);

    const QString cls = QStringLiteral("insert into m_memclass(m_id, m_name) values (?, ?)");
    Sql::exec(*db_, cls, {QStringLiteral("01"), QStringLiteral("金卡")});
    Sql::exec(*db_, cls, {QStringLiteral("03"), QStringLiteral("银卡")});
    // 银卡 now has the codes 03 and 02. Member B's expected code is 02, the lower one, though 03 was
    // inserted first.
    Sql::exec(*db_, cls, {QStringLiteral("02"), QStringLiteral("银卡")}); // same name twice
    const QString mem = QStringLiteral("insert into m_memmsg(m_id, m_pwd, m_class) values (?, ?, ?)");
    Sql::exec(*db_, mem, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("金卡")});
    Sql::exec(*db_, mem, {QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("银卡")});
    // C names a class with no m_memclass row, so its code is null while the member is still
    // listed.
    Sql::exec(*db_, mem, {QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("已改名的类别")});

    // The views match members to m_memclass by class name and expose the class's code.
    QSqlQuery q = Sql::exec(*db_, QStringLiteral("select m_id, %1 from %2 order by m_id").arg(codeColumn, view));
    QStringList rows;
    while (q.next()) {
        const QVariant code = Sql::field(q, codeColumn);
        rows << Sql::field(q, "m_id").toString() + QLatin1Char('=')
                    + (code.isNull() ? QStringLiteral("null") : code.toString());
    }
    QCOMPARE(rows, (QStringList{"A=01", "B=02", "C=null"}));
}

void Tst_Schema::memberPrices()
{
    const QString cls = QStringLiteral("insert into m_memclass(m_id, m_name) values (?, ?)");
    Sql::exec(*db_, cls, {QStringLiteral("01"), QStringLiteral("金卡")});
    Sql::exec(*db_, cls, {QStringLiteral("02"), QStringLiteral("银卡")});
    Sql::exec(*db_, "insert into m_promsg(m_class, m_code, m_name, m_dw, m_xh, m_dj, m_jp, m_ordjxf) values (?, ?, ?, ?, ?, ?, ?, ?)",
              {QStringLiteral("洗浴"), QStringLiteral("P1"), QStringLiteral("洗脚"), QStringLiteral("次"),
               QStringLiteral("大"), Money::parse("30")->toSql(), QStringLiteral("XJ"), true});
    Sql::exec(*db_, "insert into m_promsg(m_code, m_name, m_jp) values (?, ?, ?)",
              {QStringLiteral("P2"), QStringLiteral("修脚"), QStringLiteral("XJ")});
    const QString price = QStringLiteral("insert into m_promsg_detail(m_code, m_memclass, m_money) values (?, ?, ?)");
    Sql::exec(*db_, price, {QStringLiteral("P1"), QStringLiteral("金卡"), Money::parse("25.5")->toSql()});
    Sql::exec(*db_, price, {QStringLiteral("P1"), QStringLiteral("银卡"), Money::parse("28")->toSql()});
    Sql::exec(*db_, price, {QStringLiteral("P1"), QStringLiteral("旧类别"), Money::parse("1")->toSql()}); // no such class
    Sql::exec(*db_, price, {QStringLiteral("P9"), QStringLiteral("金卡"), Money::parse("2")->toSql()});   // no such item

    // Only the two P1 prices whose class and item both exist reach the view.
    QCOMPARE(Sql::scalar(*db_, "select count(*) from V_promsgjiage").toInt(), 2);

    // P2 has no member price: only P1 is offered to the class.
    QSqlQuery q = Sql::exec(*db_, "select * from V_promsgjiage where \"简拼\" = ? and \"会员级别\" = ?",
                            {QStringLiteral("XJ"), QStringLiteral("01")});
    QVERIFY(q.next());
    QCOMPARE(Sql::field(q, "简拼").toString(), QStringLiteral("XJ"));
    QCOMPARE(Sql::field(q, "会员级别").toString(), QStringLiteral("01"));
    QCOMPARE(Sql::field(q, "项目编码").toString(), QStringLiteral("P1"));
    QCOMPARE(Sql::field(q, "项目名称").toString(), QStringLiteral("洗脚"));
    QCOMPARE(Sql::field(q, "规格").toString(), QStringLiteral("次"));
    QCOMPARE(Sql::field(q, "型号").toString(), QStringLiteral("大"));
    // 单价 is the member price 25.5 and 原价 the item's own price 30.
    QCOMPARE(Money::fromVariant(Sql::field(q, "单价")), *Money::parse("25.5"));
    QCOMPARE(Money::fromVariant(Sql::field(q, "原价")), *Money::parse("30"));
    QCOMPARE(Sql::field(q, "是否代金").toBool(), true);
    QVERIFY(!q.next());
}

void Tst_Schema::ledgerViewsKeepEveryRow_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("ledger");

    QTest::newRow("memqk") << "memqk" << "m_memxfjzb";
    QTest::newRow("memxfqm") << "memxfqm" << "m_memproxf";
    QTest::newRow("zzjfxf") << "zzjfxf" << "m_memjfxf";
    QTest::newRow("zzxfexf") << "zzxfexf" << "m_memxfexf";
}

void Tst_Schema::ledgerViewsKeepEveryRow()
{
    QFETCH(QString, view);
    QFETCH(QString, ledger);

    Sql::exec(*db_, "insert into m_memmsg(m_id, m_name) values (?, ?)", {QStringLiteral("A001"), QStringLiteral("张三")});
    const QString line = QStringLiteral("insert into %1(m_memid, m_czy) values (?, ?)").arg(ledger);
    Sql::exec(*db_, line, {QStringLiteral("A001"), QStringLiteral("admin")});
    Sql::exec(*db_, line, {QStringLiteral("GONE"), QStringLiteral("admin")}); // card without a member row

    // Ordered by card, A001 before GONE.
    QSqlQuery q = Sql::exec(*db_, QStringLiteral("select * from %1 order by m_memid").arg(view));
    QStringList rows;
    while (q.next()) {
        const QVariant name = Sql::field(q, "m_name");
        rows << Sql::field(q, "m_memid").toString() + QLatin1Char('=')
                    + (name.isNull() ? QStringLiteral("null") : name.toString());
    }
    // The card without a member keeps its ledger line with a null name, so the views drop no
    // ledger line.
    QCOMPARE(rows, (QStringList{"A001=张三", "GONE=null"}));
}

void Tst_Schema::dailyClosingView()
{
    Sql::exec(*db_, "insert into m_memmsg(m_id, m_name) values (?, ?)", {QStringLiteral("A001"), QStringLiteral("张三")});
    const QString bill = QStringLiteral(
        "insert into m_memxfjzb(m_memid, m_ysk, m_xjjs, m_kjs, m_djjs, m_zlje, m_yhje, m_jsrq) values (?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate day(2024, 5, 1);
    auto m = [](const char *text) { return Money::parse(QString::fromLatin1(text))->toSql(); };
    // Cash 100.1 less change 0.4 gives 实收金额 99.7, and the discount 0.3 is reported apart.
    Sql::exec(*db_, bill, {QStringLiteral("A001"), m("99.7"), m("100.1"), m("0"), m("0"), m("0.4"), m("0.3"), day});
    // A null change reads as 0 in the view, and the card missing from m_memmsg gives a null 姓名.
    Sql::exec(*db_, bill, {QStringLiteral("GONE"), m("50"), m("50"), m("0"), m("0"), QVariant(), m("0"), day});
    // Null cash gives 实收金额 0, not null, while the card and voucher parts 12 and 8 are reported as
    // stored.
    Sql::exec(*db_, bill, {QStringLiteral("A001"), m("20"), QVariant(), m("12"), m("8"), QVariant(), m("0"), day});
    // A bill of the following day, left out by the date filter.
    Sql::exec(*db_, bill, {QStringLiteral("A001"), m("7"), m("7"), m("0"), m("0"), m("0"), m("0"), day.addDays(1)});

    // Ordered by 应收金额 descending: 99.7, 50, 20.
    QSqlQuery q = Sql::exec(*db_, "select * from v_qtrj where m_jsrq = ? order by \"应收金额\" desc", {day});
    QStringList rows;
    while (q.next()) {
        const QVariant name = Sql::field(q, "姓名");
        rows << QStringList{name.isNull() ? QStringLiteral("null") : name.toString(),
                            Money::fromVariant(Sql::field(q, "应收金额")).toString(),
                            Money::fromVariant(Sql::field(q, "实收金额")).toString(),
                            Money::fromVariant(Sql::field(q, "卡结算")).toString(),
                            Money::fromVariant(Sql::field(q, "代金结算")).toString(),
                            Money::fromVariant(Sql::field(q, "找零金额")).toString(),
                            Money::fromVariant(Sql::field(q, "优惠金额")).toString()}
                    .join(QLatin1Char('|'));
        QVERIFY(!Sql::field(q, "实收金额").isNull());
    }
    QCOMPARE(rows, (QStringList{"张三|99.7|99.7|0|0|0.4|0.3", "null|50|50|0|0|0|0", "张三|20|0|12|8|0|0"}));

    // The cash kept is computed exactly, not with a floating-point tail
    // (100.1 - 0.4 in binary floating point is 99.69999999999999).
    QCOMPARE(Sql::scalar(*db_, "select count(*) from v_qtrj where \"实收金额\" = ?", {Money::parse("99.7")->toDouble()}).toInt(), 1);
}

void Tst_Schema::moneyExact_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.1 + 0.2") << "0" << QStringList{"0.1", "0.2"} << 1 << "0.3";
    // A thousand subtractions of 0.01 from 10 must end at exactly 0.
    QTest::newRow("10 less 1,000 times 0.01") << "10" << QStringList{"-0.01"} << 1000 << "0";
}

void Tst_Schema::moneyExact()
{
    QFETCH(QString, start);
    QFETCH(QStringList, amounts);
    QFETCH(int, repeat);
    QFETCH(QString, expected);

    const QString card = QStringLiteral("M1");
    Sql::exec(*db_, "insert into m_memmsg(m_id, m_ckye) values (?, ?)", {card, Money::parse(start)->toSql()});
    // Every addition is wrapped in the dialect's money rounding, so each stored step is rounded.
    const QString update = QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = ?")
                               .arg(db_->dialect().money(QStringLiteral("m_ckye + ?")));
    {
        Transaction tx(*db_);
        for (int r = 0; r < repeat; ++r)
            for (const QString &a : amounts)
                Sql::exec(*db_, update, {Money::parse(a)->toSql(), card});
        tx.commit();
    }
    const Money want = *Money::parse(expected);
    QCOMPARE(Money::fromVariant(Sql::scalar(*db_, "select m_ckye from m_memmsg where m_id = ?", {card})), want);
    // The stored value itself is exact: the database finds it by equality.
    QCOMPARE(Sql::scalar(*db_, "select count(*) from m_memmsg where m_id = ? and m_ckye = ?", {card, want.toSql()}).toInt(), 1);
}

void Tst_Schema::loadsWithEngineCli()
{
    QFETCH_GLOBAL(QString, engine);
    // The schema file of the engine under test, read from the source tree.
    const QString file = QStringLiteral(MEMBERCARD_SOURCE_DIR "/sql/%1/schema.sql").arg(engine);
    QVERIFY(QFile::exists(file));
    // Counts of tables (with m_schema_version) and views the file creates.
    const QString expected = QStringLiteral("32|8");

    if (engine == QLatin1String("sqlite")) {
        const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (cli.isEmpty())
            QSKIP("sqlite3 is not installed");
        QTemporaryDir dir;
        const QString dbFile = dir.filePath(QStringLiteral("cli.db"));
        // The file goes to sqlite3 on standard input, and success means no output and no error
        // text.
        QCOMPARE(run(cli, {dbFile}, QProcessEnvironment::systemEnvironment(), file), QString());
        // Tables other than sqlite_sequence and views, counted in one query and joined with |.
        QCOMPARE(run(cli, {dbFile, "select (select count(*) from sqlite_master where type = 'table' and name <> 'sqlite_sequence')"
                                   " || '|' || (select count(*) from sqlite_master where type = 'view')"}),
                 expected);
        // The script's own operator row: name admin, password 8888.
        QCOMPARE(run(cli, {dbFile, "select m_name || '|' || m_pwd from m_sys"}), QStringLiteral("admin|8888"));
        return;
    }

    const QString cli = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (cli.isEmpty())
        QSKIP("psql is not installed");
    const ConnectionSettings c = TestDb::configFor(engine);
    const QStringList hostPort = c.serverName.split(QLatin1Char(':'));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), c.logPass);
    // Raises the message level, so notices such as those of drop if exists do not reach standard
    // error, which run would count as failure.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
    const QString cliDb = c.database + QStringLiteral("_cli");
    auto psql = [&](const QString &database, const QStringList &args) {
        // -X skips the user's psqlrc, and -tA prints bare unaligned rows that compare as plain
        // text. The port defaults to 5432 when serverName has none.
        return run(cli, QStringList{"-X", "-q", "-tA", "-v", "ON_ERROR_STOP=1", "-h", hostPort.value(0), "-p",
                                    hostPort.value(1, QStringLiteral("5432")), "-U", c.logId, "-d", database}
                            + args,
                   env);
    };
    QCOMPARE(psql("postgres", {"-c", "drop database if exists " + cliDb}), QString());
    // Created from template0 in UTF8, so the Chinese names load whatever the server's default
    // template holds.
    QCOMPARE(psql("postgres", {"-c", "create database " + cliDb + " encoding 'UTF8' template template0"}), QString());
    // All results are collected before any QCOMPARE, so the drop below always runs even when a
    // check fails.
    const QString loaded = psql(cliDb, {"-f", file});
    const QString counts = psql(cliDb, {"-c", "select (select count(*) from information_schema.tables where table_schema = 'public'"
                                              " and table_type = 'BASE TABLE') || '|' || (select count(*) from"
                                              " information_schema.views where table_schema = 'public')"});
    const QString admin = psql(cliDb, {"-c", "select m_name || '|' || m_pwd from m_sys"});
    psql("postgres", {"-c", "drop database if exists " + cliDb});
    QCOMPARE(loaded, QString());
    QCOMPARE(counts, expected);
    QCOMPARE(admin, QStringLiteral("admin|8888"));
}

void Tst_Schema::lookupsUseIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where"); // with ? for the values
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("index");

    // The expressions come from the dialect, as the lists will write them; the
    // columns are named without a table alias so that they match the indexes.
    const auto sqlite = Dialect::forDriver(QStringLiteral("SQLITE"));
    const QDate day(2026, 10, 13);
    const QString name = QStringLiteral("张");
    QTest::newRow("member name") << "m_memmsg" << "m_name = ?" << QVariantList{QStringLiteral("张三")} << "ix_m_memmsg_m_name";
    // The prefix and prefixUpperBound of it are bound as the range's two values.
    QTest::newRow("member name prefix") << "m_memmsg" << sqlite->prefixRange(QStringLiteral("m_name"))
                                        << QVariantList{name, prefixUpperBound(name)} << "ix_m_memmsg_m_name";
    QTest::newRow("card prefix") << "m_memmsg" << sqlite->prefixRange(QStringLiteral("m_id"))
                                 << QVariantList{QStringLiteral("1000"), prefixUpperBound(QStringLiteral("1000"))} << "ux_m_memmsg_m_id";
    QTest::newRow("mobile") << "m_memmsg" << "m_mobile = ?" << QVariantList{QStringLiteral("13800000000")} << "ix_m_memmsg_m_mobile";
    QTest::newRow("ID number") << "m_memmsg" << "m_sfz = ?" << QVariantList{QStringLiteral("110101")} << "ix_m_memmsg_m_sfz";
    QTest::newRow("expiry") << "m_memmsg" << sqlite->dayRange(QStringLiteral("m_dqrq")) << Dialect::dayRangeValues(day) << "ix_m_memmsg_m_dqrq";
    // {md} is replaced in the test function with monthDayOf of the engine under test. The other
    // rows use the SQLite dialect's text for both engines.
    QTest::newRow("birthday month and day") << "m_memmsg" << QStringLiteral("{md} between ? and ?") << QVariantList{1007, 1013}
                                            << "ix_m_memmsg_birthday_md";
    const QList<QPair<const char *, const char *>> ledgers{{"m_memproxf", "m_xfrq"}, {"m_memxfexf", "m_xfrq"}, {"m_memjfxf", "m_xfrq"},
                                                          {"m_memzsxf", "m_zsrq"}, {"m_memxfjzb", "m_jsrq"}, {"m_memsxf", "m_xfrq"},
                                                          {"m_memck", "m_ckrq"},   {"m_memqk", "m_qkrq"},    {"m_djcz", "m_zssj"}};
    // Each ledger gets two rows. A day range on its date column must use ix_<table>_<date>, for
    // example ix_m_memck_m_ckrq, and an operator lookup must use ix_<table>_m_czy_<date>.
    for (const auto &[table, date] : ledgers) {
        const QString t = QString::fromLatin1(table), d = QString::fromLatin1(date);
        QTest::addRow("%s by day", table) << t << sqlite->dayRange(d) << Dialect::dayRangeValues(day.addMonths(-1), day)
                                          << QStringLiteral("ix_%1_%2").arg(t, d);
        QTest::addRow("%s by operator", table) << t << QStringLiteral("m_czy = ?") << QVariantList{QStringLiteral("admin")}
                                               << QStringLiteral("ix_%1_m_czy_%2").arg(t, d);
    }
}

void Tst_Schema::lookupsUseIndexes()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QVariantList, values);
    QFETCH(QString, index);

    where.replace(QStringLiteral("{md}"), db_->dialect().monthDayOf(QStringLiteral("m_birthday")));
    // EXPLAIN takes no parameters on PostgreSQL: the test's constants are
    // written into the text in the driver's literal form.
    QString statement = QStringLiteral("select id from %1 where %2").arg(table, where);
    // Each value goes through the dialect's bindValue and the driver's formatValue, the same form
    // a bound value would take.
    for (const QVariant &raw : values) {
        const QVariant v = db_->dialect().bindValue(raw);
        QSqlField f(QString(), v.metaType());
        f.setValue(v);
        // indexOf finds the first remaining ?, so the values fill the placeholders from left to
        // right.
        statement.replace(statement.indexOf(QLatin1Char('?')), 1, db_->sql().driver()->formatValue(f));
    }
    QString plan;
    if (engine == QLatin1String("sqlite")) {
        // SQLite's plan rows carry their text in the detail column.
        QSqlQuery q = Sql::exec(*db_, QStringLiteral("explain query plan ") + statement);
        while (q.next())
            plan += Sql::field(q, QStringLiteral("detail")).toString() + QLatin1Char('\n');
    } else {
        // An empty table is read whole when that is cheaper; forbid it to see
        // whether an index can serve the lookup at all.
        Sql::exec(*db_, QStringLiteral("set enable_seqscan = off"));
        QSqlQuery q = Sql::exec(*db_, QStringLiteral("explain ") + statement);
        while (q.next())
            plan += q.value(0).toString() + QLatin1Char('\n');
        // Resets the setting, so later statements on this connection plan normally.
        Sql::exec(*db_, QStringLiteral("reset enable_seqscan"));
    }
    // The index name must be followed by a space or a line end, so an index whose name merely
    // begins with the expected one does not count.
    QVERIFY2(plan.contains(index + QLatin1Char(' ')) || plan.contains(index + QLatin1Char('\n')),
             qPrintable(statement + QStringLiteral("\n") + plan));
}

void Tst_Schema::upgradesFromVersion1()
{
    QFETCH_GLOBAL(QString, engine);
    const bool sqlite = engine == QLatin1String("sqlite");
    // The new schema's description, taken before anything is dropped, is what the upgrade must
    // reach.
    const QStringList fresh = describeSchema(*db_);

    // Put the database back to what version 1 created, with rows it wrote.
    QSqlDatabase raw = db_->sql();
    if (sqlite) {
        // order by type desc lists views before tables, so each view is dropped before the tables
        // it reads.
        QSqlQuery objects = Sql::exec(raw, QStringLiteral("select type, name from sqlite_master where type in ('view', 'table') "
                                                          "and name not like 'sqlite_%' order by type desc"));
        QStringList drops;
        while (objects.next())
            drops << QStringLiteral("drop %1 %2").arg(objects.value(0).toString(), objects.value(1).toString());
        // The select is finished before any drop, so no statement is still reading sqlite_master
        // while it changes.
        objects.finish();
        for (const QString &d : drops)
            Sql::exec(raw, d);
        // Clearing sqlite_sequence leaves no autoincrement counter from the new schema, so the
        // rows below are numbered from 1.
        Sql::exec(raw, QStringLiteral("delete from sqlite_sequence"));
    } else {
        // Dropping and recreating the public schema removes every table, view and sequence at
        // once.
        Sql::exec(raw, QStringLiteral("drop schema public cascade"));
        Sql::exec(raw, QStringLiteral("create schema public"));
    }
    QFile v1(QStringLiteral(MEMBERCARD_SOURCE_DIR "/tests/db/schema_v1/%1.sql").arg(engine));
    QVERIFY(v1.open(QIODevice::ReadOnly));
    // The version 1 script is turned into single statements by Schema::statements, and each is
    // executed.
    for (const QString &s : Schema::statements(QString::fromUtf8(v1.readAll())))
        Sql::exec(raw, s);
    // The version row makes Schema::version report 1, as checked before the reopen.
    Sql::exec(raw, QStringLiteral("insert into m_schema_version(version) values (1)"));
    // Dates as version 1 wrote them on SQLite: Qt's forms and the old default.
    const QStringList oldForms = sqlite ? QStringList{"2026-10-13T00:00:00.000", "2026-10-13", "2026-10-13 08:30:00"}
                                        : QStringList{"2026-10-13 00:00:00", "2026-10-13", "2026-10-13 08:30:00"};
    // Rows K0 to K2 go into both m_memck and m_memsxf, one per old date form, taking ids 1, 2 and
    // 3.
    for (int i = 0; i < oldForms.size(); ++i) {
        Sql::exec(raw, QStringLiteral("insert into m_memck(m_id, m_ckrq) values (?, ?)"), {QStringLiteral("K%1").arg(i), oldForms[i]});
        Sql::exec(raw, QStringLiteral("insert into m_memsxf(m_id, m_xfrq) values (?, ?)"), {QStringLiteral("K%1").arg(i), oldForms[i]});
    }
    Sql::exec(raw, QStringLiteral("insert into m_memmsg(m_id, m_birthday) values (?, ?)"), {QStringLiteral("K0"), QStringLiteral("1990-02-28")});
    // Deleting K2 leaves ids 1 and 2 in use while id 3 has already been handed out.
    Sql::exec(raw, QStringLiteral("delete from m_memsxf where m_id = ?"), {QStringLiteral("K2")}); // the highest id
    QCOMPARE(Schema::version(*db_), 1);

    db_->reopen(); // the program opening an old database upgrades it

    QCOMPARE(Schema::version(*db_), Schema::kVersion);
    const QStringList upgraded = describeSchema(*db_);
    // On a difference, schemaDifference's text is the failure message.
    QVERIFY2(upgraded == fresh, qPrintable(schemaDifference(upgraded, QStringLiteral("upgraded"), fresh, QStringLiteral("fresh"))));

    // Every old row is found by its day, and comes back in the one form.
    const QDate day(2026, 10, 13);
    QCOMPARE(Sql::scalar(*db_, QStringLiteral("select count(*) from m_memck where %1").arg(db_->dialect().dayRange(QStringLiteral("m_ckrq"))),
                         Dialect::dayRangeValues(day))
                 .toInt(),
             3);
    // Equality with the day matches only the two midnight rows. The 08:30 row stays apart, so
    // plain dates are stored as the start of the day.
    QCOMPARE(Sql::scalar(*db_, QStringLiteral("select count(*) from m_memck where m_ckrq = ?"), {day}).toInt(), 2);
    QCOMPARE(Sql::scalar(*db_, QStringLiteral("select m_birthday from m_memmsg where m_id = ?"), {QStringLiteral("K0")}).toDate(),
             QDate(1990, 2, 28));
    if (sqlite) {
        // On SQLite every m_memck date now reads as one text form with the time, midnight for
        // plain dates, listed in id order K0 to K2.
        QCOMPARE(Sql::scalar(*db_, QStringLiteral("select group_concat(m_ckrq, '|') from (select m_ckrq from m_memck order by id)")).toString(),
                 QStringLiteral("2026-10-13 00:00:00|2026-10-13 00:00:00|2026-10-13 08:30:00"));
        QCOMPARE(Sql::scalar(*db_, QStringLiteral("select m_birthday from m_memmsg")).toString(), QStringLiteral("1990-02-28 00:00:00"));
    }
    // The rebuilt fee ledger keeps its rows and does not hand out a used id again.
    QCOMPARE(Sql::scalar(*db_, QStringLiteral("select count(*) from m_memsxf")).toInt(), 2);
    const QVariant id = Sql::scalar(*db_, QStringLiteral("insert into m_memsxf(m_id) values (?) returning id"), {QStringLiteral("new")});
    // 4, not 3: the rebuilt m_memsxf does not hand out id 3 again, though its row was deleted.
    QCOMPARE(id.toInt(), 4);
    // A new row's m_xfrq default is the start of today, as Dialect::dayStart gives it.
    QCOMPARE(Sql::scalar(*db_, QStringLiteral("select m_xfrq from m_memsxf where id = ?"), {id}).toDateTime(),
             Dialect::dayStart(QDate::currentDate()));
}

QTEST_GUILESS_MAIN(Tst_Schema)
#include "tst_schema.moc"
