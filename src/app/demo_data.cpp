/*
 * Writes a fixed sample business into an empty database in one transaction. fill first counts the
 * rows of m_memclass, m_promsg and m_memmsg and throws if there are any. It then inserts member
 * classes, item classes, items with one member price per class, points rules, an m_ml row,
 * per-class rows in three band tables, gift classes and gifts, free items, the company, a
 * department, staff, salesmen and four members. The small structs are rows of literal text, read
 * with fromUtf8 or parsed as Money. commit is the last step, so an exception from any insert
 * leaves the transaction uncommitted.
 */
#include "app/demo_data.h"

#include "catalogue/pinyin_initials.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/points_rules.h"

#include <QDate>
#include <QDateTime>

#include <iterator>

namespace {

// Money::parse returns an optional that is dereferenced unchecked, so every literal passed here
// must parse as an amount.
QVariant money(const char *text)
{
    return Money::parse(QString::fromLatin1(text))->toSql();
}

// Holds one m_memclass row. The fee strings are amount literals for money(), and pricePercent is
// used only to derive the item member prices.
struct MemberClass {
    const char *id;
    const char *name;
    int validityMonths;
    const char *voucher;
    int uses;
    const char *fee, *issueFee, *transferFee, *upgradeFee, *reissueFee, *withdrawFee;
    int pricePercent; // member price as a share of the list price
};

struct Item {
    const char *itemClass;
    const char *code;
    const char *name;
    const char *gg;
    const char *model;
    const char *price;
    bool voucher;
};

struct Person {
    int code;
    const char *name;
    const char *phone;
    const char *mobile;
    const char *address;
};

// classIndex picks the entry in classes and, taken modulo 2, the salesman. points and spent each
// fill two columns.
struct Member {
    const char *card;
    const char *name;
    const char *sex;
    int classIndex;
    const char *balance;
    const char *voucher;
    const char *points;
    const char *spent;
    QDate birthday;
};

} // namespace

void DemoData::fill(Database &db)
{
    // tx is opened before the emptiness check, so the count and every insert run in the same
    // transaction.
    Transaction tx(db);
    const qlonglong existing = Sql::scalar(db, QStringLiteral(
        "select (select count(*) from m_memclass) + (select count(*) from m_promsg) + (select count(*) from m_memmsg)")).toLongLong();
    if (existing > 0)
        throw DbError(QStringLiteral("数据库中已有会员类别、项目或会员，演示数据只能写入空数据库。"));

    const MemberClass classes[] = {
        {"01", "普通卡", 12, "0", 100, "50", "10", "20", "0", "15", "10", 95},
        {"02", "银卡", 24, "50", 200, "200", "10", "30", "100", "15", "20", 90},
        {"03", "金卡", 36, "100", 500, "500", "0", "50", "200", "0", "30", 80},
    };
    // Binds id, name, validityMonths, voucher, a fixed 12, uses and then the six fees, in that
    // column order.
    for (const MemberClass &c : classes)
        Sql::exec(db,
                  QStringLiteral("insert into m_memclass (m_id, m_name, m_yxq, m_dj, m_djyxq, m_count, m_hfbz, m_bksxf, "
                                 "m_zgzrsxf, m_sjsxf, m_bbsxf, m_thsxf) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(c.id), QString::fromUtf8(c.name), c.validityMonths, money(c.voucher), 12, c.uses,
                   money(c.fee), money(c.issueFee), money(c.transferFee), money(c.upgradeFee), money(c.reissueFee),
                   money(c.withdrawFee)});

    const char *itemClasses[][2] = {{"1", "洗车"}, {"2", "美容"}, {"3", "保养"}};
    for (const auto &ic : itemClasses) {
        const QString name = QString::fromUtf8(ic[1]);
        // getJP supplies the m_jp value here, and likewise for the items, gifts, free items and
        // people below.
        Sql::exec(db, QStringLiteral("insert into m_proclass (m_id, m_name, m_jp) values (?, ?, ?)"),
                  {QString::fromUtf8(ic[0]), name, getJP(name)});
    }

    // Each item names its class by the class name text, not by the id given in itemClasses.
    const Item items[] = {
        {"洗车", "1001", "普通洗车", "次", "小型车", "25", true},
        {"洗车", "1002", "精致洗车", "次", "小型车", "40", true},
        {"洗车", "1003", "越野车洗车", "次", "大型车", "35", true},
        {"洗车", "1004", "发动机清洗", "次", "通用", "80", false},
        {"美容", "2001", "打蜡", "次", "通用", "120", true},
        {"美容", "2002", "封釉", "次", "通用", "380", false},
        {"美容", "2003", "内饰清洗", "次", "通用", "150", true},
        {"美容", "2004", "镀膜", "次", "通用", "680", false},
        {"保养", "3001", "更换机油", "次", "4升", "260", false},
        {"保养", "3002", "更换机滤", "个", "通用", "45.5", true},
        {"保养", "3003", "四轮定位", "次", "通用", "100", true},
        {"保养", "3004", "空调清洗", "次", "通用", "128", true},
    };
    for (const Item &it : items) {
        const QString name = QString::fromUtf8(it.name);
        const Money price = *Money::parse(QString::fromLatin1(it.price));
        Sql::exec(db,
                  QStringLiteral("insert into m_promsg (m_class, m_code, m_name, m_dw, m_xh, m_dj, m_jp, m_ordjxf) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(it.itemClass), QString::fromUtf8(it.code), name, QString::fromUtf8(it.gg),
                   QString::fromUtf8(it.model), price.toSql(), getJP(name), it.voucher});
        for (const MemberClass &c : classes) {
            // Member price: the class's share of the list price, to the fen.
            const qint64 fen = (price.units() * c.pricePercent / 100 + 50) / 100;
            // Example, with the 100 units per fen that fromUnits(fen * 100) implies: 45.5 is
            // 455000 units. At 95 percent, 455000*95/100 = 432250; adding 50 gives 432300, and
            // dividing by 100 gives 4323 fen, stored as 43.23. The +50 rounds half a fen up.
            // Member prices are keyed by class name, not by id.
            Sql::exec(db, QStringLiteral("insert into m_promsg_detail (m_code, m_memclass, m_money) values (?, ?, ?)"),
                      {QString::fromUtf8(it.code), QString::fromUtf8(c.name), Money::fromUnits(fen * 100).toSql()});
        }
    }

    // Imports the default points rules once per class id. The update that follows touches every
    // m_memzk row whose m_proid is 3001, whatever its class.
    for (const MemberClass &c : classes)
        PointsRules::importDefaults(db, QString::fromUtf8(c.id));
    // Oil changes earn points by quantity: 10 points each.
    Sql::exec(db, QStringLiteral("update m_memzk set m_zkfs = ?, m_fz = ? where m_proid = ?"),
              {PointsRules::byQuantity(), 10, QStringLiteral("3001")});

    Sql::exec(db, QStringLiteral("insert into m_ml (m_qs, m_zz, m_jq) values (?, ?, ?)"),
              {money("100"), money("1000"), money("5")});

    // Each class gets one row in each of the three band tables, all with the same amounts; only
    // the class id differs.
    for (const MemberClass &c : classes) {
        const QString id = QString::fromUtf8(c.id);
        Sql::exec(db, QStringLiteral("insert into m_xjdjdh (m_memclass, m_xjqsje, m_xjzzje, m_dj, m_yxq) values (?, ?, ?, ?, ?)"),
                  {id, money("500"), money("100000"), money("0.1"), 12});
        Sql::exec(db, QStringLiteral("insert into m_jfdjdh (m_memclassid, m_qsjfd, m_zzjfd, m_jf, m_yxq) values (?, ?, ?, ?, ?)"),
                  {id, money("100"), money("100000"), money("10"), 6});
        Sql::exec(db, QStringLiteral("insert into m_xfedjdh (m_memclassid, m_qsxfe, m_zzxfe, m_je, m_yxq) values (?, ?, ?, ?, ?)"),
                  {id, money("1000"), money("1000000"), money("20"), 6});
    }

    const char *giftClasses[][2] = {{"01", "日用品"}, {"02", "汽车用品"}};
    for (const auto &gc : giftClasses)
        Sql::exec(db, QStringLiteral("insert into m_prolpclass (m_code, m_name) values (?, ?)"),
                  {QString::fromUtf8(gc[0]), QString::fromUtf8(gc[1])});
    // Gifts link to their class by name. spent and points both go through money(), so they are
    // stored as amounts.
    struct Gift { const char *id, *name, *cls, *unit, *model, *spent, *points; };
    const Gift gifts[] = {
        {"L01", "雨伞", "日用品", "把", "折叠", "300", "200"},
        {"L02", "保温杯", "日用品", "个", "500毫升", "500", "350"},
        {"L03", "车载香水", "汽车用品", "瓶", "通用", "200", "150"},
        {"L04", "脚垫", "汽车用品", "套", "通用", "800", "600"},
    };
    for (const Gift &g : gifts) {
        const QString name = QString::fromUtf8(g.name);
        Sql::exec(db,
                  QStringLiteral("insert into m_prolp (m_id, m_name, m_class, m_dw, m_xh, m_jp, m_sxxfe, m_sxjf) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(g.id), name, QString::fromUtf8(g.cls), QString::fromUtf8(g.unit),
                   QString::fromUtf8(g.model), getJP(name), money(g.spent), money(g.points)});
    }

    struct Free { const char *code, *name; int count; const char *unit, *gg; };
    // Both free items reuse codes and names of items inserted above.
    const Free freeItems[] = {{"1001", "普通洗车", 1, "次", "小型车"}, {"3004", "空调清洗", 1, "次", "通用"}};
    for (const Free &f : freeItems) {
        const QString name = QString::fromUtf8(f.name);
        Sql::exec(db, QStringLiteral("insert into m_promf (m_procode, m_name, m_count, m_dw, m_gg, m_jp) values (?, ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(f.code), name, f.count, QString::fromUtf8(f.unit), QString::fromUtf8(f.gg), getJP(name)});
    }

    Sql::exec(db, QStringLiteral("insert into m_comp (m_comp, m_addr, m_phone, m_per) values (?, ?, ?, ?)"),
              {QStringLiteral("示范汽车美容中心"), QStringLiteral("和平路18号"), QStringLiteral("010-88886666"),
               QStringLiteral("王经理")});
    Sql::exec(db, QStringLiteral("insert into m_depart (m_bm, m_depart, m_phone, m_addr) values (?, ?, ?, ?)"),
              {QStringLiteral("01"), QStringLiteral("前台"), QStringLiteral("010-88886601"), QStringLiteral("一楼大厅")});

    const Person staff[] = {{1, "张三", "010-66661111", "13800000001", "和平路1号"},
                            {2, "李四", "010-66662222", "13800000002", "建设街5号"}};
    const Person salesmen[] = {{1, "王五", "010-66663333", "13900000001", "人民路8号"},
                               {2, "赵六", "010-66664444", "13900000002", "文化路12号"}};
    // table is concatenated into the statement while every value is bound. count comes from
    // std::size at each call, so it always matches its array.
    auto addPeople = [&db](const QString &table, const Person *people, int count) {
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(people[i].name);
            Sql::exec(db,
                      QStringLiteral("insert into ") + table
                          + QStringLiteral(" (m_id, m_name, m_phone, m_mobile, m_addr, m_jp) values (?, ?, ?, ?, ?, ?)"),
                      {people[i].code, name, QString::fromUtf8(people[i].phone), QString::fromUtf8(people[i].mobile),
                       QString::fromUtf8(people[i].address), getJP(name)});
        }
    };
    addPeople(QStringLiteral("m_cust"), staff, int(std::size(staff)));
    addPeople(QStringLiteral("m_sail"), salesmen, int(std::size(salesmen)));

    const QDate today = QDate::currentDate();
    // The second birthday uses the current month with the day capped at 28. This gives a birthday
    // in the current month on any run without forming an invalid date such as 30 February.
    const Member members[] = {
        {"10000001", "陈明", "男", 0, "200", "0", "120", "350", QDate(1985, 3, 12)},
        {"10000002", "刘芳", "女", 1, "850.5", "50", "640", "1280", QDate(1990, today.month(), qMin(today.day(), 28))},
        {"10000003", "孙强", "男", 2, "3000", "100", "2150", "5600", QDate(1978, 11, 2)},
        {"10000004", "周丽", "女", 1, "0", "0", "0", "0", QDate(1995, 6, 30)},
    };
    for (const Member &m : members) {
        const MemberClass &c = classes[m.classIndex];
        // Every member is registered at midnight two months ago, and expiry adds the class's
        // validityMonths. For example, a 普通卡 member with 12 months expires ten months from today.
        // The salesman is salesmen[classIndex % 2], so classes 0 and 2 share the first salesman.
        const QDateTime registered(today.addMonths(-2), QTime());
        Sql::exec(db,
                  QStringLiteral("insert into m_memmsg (m_id, m_pwd, m_name, m_sex, m_class, m_ywy, m_birthday, m_zcrq, "
                                 "m_yxq, m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count, m_zt) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::fromLatin1(m.card), QStringLiteral("1234"), QString::fromUtf8(m.name), QString::fromUtf8(m.sex),
                   QString::fromUtf8(c.name), QString::fromUtf8(salesmen[m.classIndex % 2].name), m.birthday, registered,
                   c.validityMonths, registered.addMonths(c.validityMonths), money(m.balance), money(m.voucher),
                   money(m.points), money(m.points), money(m.spent), money(m.spent), c.uses, QStringLiteral("正常")});
    }
    // Reached only after every insert has succeeded.
    tx.commit();
}
