/*
 * Tests the expiring-members and birthday list windows, and the paging MemberListModel behind
 * them, once per engine. Members are created with MemberFixture::addMember, and their expiry or
 * birthday column is then set with direct SQL. The tests check which cards each window lists for a
 * given date or condition, that the model loads rows a page at a time, the message shown when no
 * condition is chosen, that the chosen condition carries over to the next window, and that an
 * export holds every row. The export is read back through the external unzip tool.
 */
#include "members/birthday_list_window.h"
#include "members/expiring_members_window.h"
#include "members/member_list_model.h"
#include "member_fixture.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace MemberFixture;

namespace {

// Sets one member's expiry, matched by card number in m_id.
void setExpiry(Database &db, const QString &card, const QDateTime &expires)
{
    TestDb::exec(db, QStringLiteral("update m_memmsg set m_dqrq = ? where m_id = ?"), {expires, card});
}

void setBirthday(Database &db, const QString &card, const QDate &birthday)
{
    TestDb::exec(db, QStringLiteral("update m_memmsg set m_birthday = ? where m_id = ?"), {birthday, card});
}

// Reads column 0 of only the rows the model has loaded so far, so with paging this can be fewer
// than all matching rows.
QStringList cards(const MemberListModel *m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 0)).toString();
    return out;
}

// Collects the captions of the toolbar named "toolbar", leaving out actions with no text, such as
// separators.
QStringList bar(QWidget *w)
{
    QStringList out;
    for (QAction *a : w->findChild<QToolBar *>(QStringLiteral("toolbar"))->actions())
        if (!a->text().isEmpty())
            out << a->text();
    return out;
}

// Writes one archive entry to stdout with unzip -p. It returns an empty array on a 60-second
// timeout or a non-zero exit, which callers treat as a failed read.
QByteArray unzipEntry(const QString &zip, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

} // namespace

class Tst_MemberListWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void expiringListByDate();
    void listsPageLazily();
    void birthdayListConditions();
    void exportWritesTitlesAndEveryRow();
};

void Tst_MemberListWindows::expiringListByDate()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addMember(*app.db, QStringLiteral("1001"), QStringLiteral("过期"), QStringLiteral("1"));
    addMember(*app.db, QStringLiteral("1002"), QStringLiteral("三月"), QStringLiteral("2"));
    addMember(*app.db, QStringLiteral("1003"), QStringLiteral("无期"), QStringLiteral("3"));
    // 1001 expired three days ago and 1002 expires far ahead. 1003 has no expiry and must never be
    // listed.
    setExpiry(*app.db, QStringLiteral("1001"), QDateTime(QDate::currentDate().addDays(-3), QTime(9, 0)));
    setExpiry(*app.db, QStringLiteral("1002"), QDateTime(QDate(2027, 3, 10), QTime(15, 0)));

    auto *w = new ExpiringMembersWindow(*app.ctx);
    // Showing the window runs the query for today's date with no further call.
    w->show(); // the list for today at once
    QCOMPARE(w->objectName(), QStringLiteral("TF_memdq"));
    QCOMPARE(w->windowTitle(), QStringLiteral("到期会员"));
    QCOMPARE(bar(w), (QStringList{"查询", "打印", "关闭"}));
    QCOMPARE(w->dateEdit()->date(), QDate::currentDate());
    QCOMPARE(cards(w->model()), QStringList{QStringLiteral("1001")});
    QStringList titles;
    for (int c = 0; c < w->model()->columnCount(); ++c)
        titles << w->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"卡号", "姓名", "性别", "生日", "类别", "学历", "身份证", "单位", "邮编", "地址",
                                  "职业", "电话", "手机"}));

    // Expiring at 15:00 on 10 March: listed from the day after.
    struct Case {
        QDate date;
        QStringList expected;
    };
    // 1002 expires at 15:00 on 10 March. The query for the 10th leaves it out, and the query for
    // the 11th includes it after 1001.
    for (const Case &c : {Case{QDate(2027, 3, 10), {QStringLiteral("1001")}},
                          Case{QDate(2027, 3, 11), {QStringLiteral("1001"), QStringLiteral("1002")}}}) {
        w->dateEdit()->setDate(c.date);
        w->query();
        QCOMPARE(cards(w->model()), c.expected);
    }
    w->close();
}

void Tst_MemberListWindows::listsPageLazily()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    // One extra member with card "0" brings the total matching rows to 451.
    TestDb::exec(*app.db, QStringLiteral("insert into m_memmsg (m_id, m_name, m_dqrq) values (?, ?, ?)"),
                 {QStringLiteral("0"), QStringLiteral("甲"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
    // 450 expired members, written in one statement per 50.
    for (int block = 0; block < 9; ++block) {
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 50; ++i) {
            rows << QStringLiteral("(?, ?, ?)");
            values << QString::number(10000 + block * 50 + i) << QStringLiteral("会员")
                   << QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        }
        TestDb::exec(*app.db, QStringLiteral("insert into m_memmsg (m_id, m_name, m_dqrq) values ")
                                  + rows.join(QStringLiteral(", ")), values);
    }
    // After setQuery the test expects 200 rows, and after two fetchMore calls 451. That fits pages
    // of 200: 200, then 400, then the last 51, after which canFetchMore is false.
    MemberListModel model(*app.db, nullptr, 200);
    model.setQuery(MemberLists::expiredBy(QDate(2021, 1, 1)));
    QCOMPARE(model.rowCount(), 200);
    QVERIFY(model.canFetchMore());
    model.fetchMore();
    model.fetchMore();
    QCOMPARE(model.rowCount(), 451);
    QVERIFY(!model.canFetchMore());
    const QStringList all = cards(&model);
    // Card "0" is expected first and the last generated card last: 10000 + 8 × 50 + 49 = 10449.
    QCOMPARE(all.first(), QStringLiteral("0"));
    QCOMPARE(all.last(), QStringLiteral("10449"));
    // 451 distinct cards among 451 rows means no page overlapped or skipped a row.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 451); // no row twice, none left out
}

void Tst_MemberListWindows::birthdayListConditions()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    struct Member {
        const char *card;
        QDate birthday;
    };
    // Queried on 20 May, the week is 14 to 20 May. 2001 (the 18th), 2002 (the 14th) and 2004 (the
    // 20th) fall inside it. 2003 (the 13th) and 2005 (the 21st) fall one day outside at either
    // end.
    const QList<Member> members = {{"2001", QDate(1996, 5, 18)}, {"2002", QDate(2026, 5, 14)},
                                   {"2003", QDate(1980, 5, 13)}, {"2004", QDate(2000, 5, 20)},
                                   {"2005", QDate(1990, 5, 21)}};
    for (const Member &m : members) {
        addMember(*app.db, QLatin1String(m.card), QStringLiteral("会员") + QLatin1String(m.card), QLatin1String(m.card));
        setBirthday(*app.db, QLatin1String(m.card), m.birthday);
    }

    auto *w = new BirthdayListWindow(*app.ctx);
    w->show();
    QCOMPARE(w->objectName(), QStringLiteral("TF_memsr"));
    QCOMPARE(w->windowTitle(), QStringLiteral("生日列表"));
    QCOMPARE(bar(w), (QStringList{"查询", "打印", "导出EXCEL", "关闭"}));
    QStringList entries;
    for (int i = 0; i < w->conditionBox()->count(); ++i)
        entries << w->conditionBox()->itemText(i);
    QCOMPARE(entries, (QStringList{"卡号", "姓名", "身份证", "最近一周"}));

    // Nothing chosen: asked for a condition, nothing listed.
    {
        // Index -1 leaves the combo box with no condition chosen.
        w->conditionBox()->setCurrentIndex(-1);
        MessageBoxCatcher catcher;
        w->query(QDate(2026, 5, 20));
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(w->model()->rowCount(), 0);
    }

    // The last week: birthdays from 14 to 20 May, whatever the year of birth.
    w->conditionBox()->setCurrentIndex(3);
    w->query(QDate(2026, 5, 20));
    QStringList found = cards(w->model());
    // Sorted because the test does not check the order of the week list.
    found.sort();
    QCOMPARE(found, (QStringList{"2001", "2002", "2004"}));

    // By card number, whatever the birthday.
    w->conditionBox()->setCurrentIndex(0);
    // edt_tj holds the value that the chosen condition, here the card number, is matched against.
    w->findChild<QLineEdit *>(QStringLiteral("edt_tj"))->setText(QStringLiteral("2005"));
    w->query(QDate(2026, 5, 20));
    QCOMPARE(cards(w->model()), QStringList{QStringLiteral("2005")});
    w->close();

    // The condition is kept for the next window of the kind.
    auto *again = new BirthdayListWindow(*app.ctx);
    // The new window, never shown, already selects index 0, the condition last used in the
    // previous window.
    QCOMPARE(again->conditionBox()->currentIndex(), 0);
    delete again;
}

void Tst_MemberListWindows::exportWritesTitlesAndEveryRow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    // 260 members, all born on 19 May, so every one falls in the week ending 20 May.
    for (int i = 0; i < 260; ++i) {
        const QString card = QString::number(30000 + i);
        addMember(*app.db, card, QStringLiteral("寿星%1").arg(i), card);
        setBirthday(*app.db, card, QDate(1990, 5, 19));
    }
    auto *w = new BirthdayListWindow(*app.ctx);
    w->show();
    w->conditionBox()->setCurrentIndex(3);
    w->query(QDate(2026, 5, 20));
    // The grid has loaded only its first page of 200 rows.
    QCOMPARE(w->model()->rowCount(), 200); // the grid holds a page; the export takes them all

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("birthdays"));
    // The path is passed without an extension, and the workbook is written with ".xlsx" appended.
    QVERIFY(w->exportTo(path));
    const QString file = path + QStringLiteral(".xlsx");
    QVERIFY(QFile::exists(file));
    const QString sheet = QString::fromUtf8(unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY2(!sheet.isEmpty(), "the workbook does not read back (is unzip installed?)");
    // 261 rows = one title row + 260 members, so the export took all rows beyond the grid's first
    // page.
    QCOMPARE(sheet.count(QStringLiteral("<row ")), 261);
    // Text may sit in the shared-string table or inline in the sheet, so both are searched
    // together.
    const QString strings = QString::fromUtf8(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"))) + sheet;
    for (const char *s : {"卡号", "姓名", "手机", "寿星0", "寿星259", "30259"})
        QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
    w->close();
}

QTEST_MAIN(Tst_MemberListWindows)
#include "tst_member_list_windows.moc"
