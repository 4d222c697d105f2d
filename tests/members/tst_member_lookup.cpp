/*
 * Tests MemberLookup against a fresh database per engine, and MemberPanel as a widget with no
 * database. Lookups are seeded through MemberFixture::addMember and then queried by each
 * criterion, by name prefix, by card, and by card with password. The photo bytes are read only
 * when Photo::With is passed, and the roundTrips counter checks how many statements a lookup
 * costs. One test reads the engine's own catalogs to prove each compared column leads an index.
 * The panel tests fill the panel with a MemberInfo, check its label, editor and text per Field,
 * then clear it or edit it and read back editedMember.
 */
#include "members/member_lookup.h"
#include "members/member_panel.h"
#include "members/photo_frame.h"

#include "member_fixture.h"
#include "test_db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using By = MemberLookup::By;
using Field = MemberPanel::Field;

class Tst_MemberLookup : public QObject {
    Q_OBJECT

private slots:
    // Each test runs once per engine row; the panel tests skip every row but sqlite.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void findsByEachCriterion_data();
    void findsByEachCriterion();
    void namePrefixAndPhoto();
    void lookupColumnsAreIndexed();
    void panelShowsAndClears();
    void panelEditing();
};

void Tst_MemberLookup::findsByEachCriterion_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("card"); // card number of the member found; empty: nobody

    // Card matches are exact after trimming. " 1002 " finds 1002, 100 finds nothing, and 10% finds
    // only the member whose card is literally 10%.
    QTest::newRow("card") << int(By::CardNumber) << "1002" << "1002";
    QTest::newRow("card with blanks") << int(By::CardNumber) << " 1002 " << "1002";
    QTest::newRow("card prefix is no match") << int(By::CardNumber) << "100" << "";
    QTest::newRow("wildcard is a literal") << int(By::CardNumber) << "10%" << "10%";
    // 1001 and 1003 share this name; 1001 has the lower id. This is the only row where the
    // namesake flag must come back true.
    QTest::newRow("name, namesakes: lowest id") << int(By::Name) << "张三" << "1001";
    QTest::newRow("id number") << int(By::IdNumber) << "110105199001010022" << "1002";
    QTest::newRow("mobile") << int(By::Mobile) << "13900000003" << "1003";
    QTest::newRow("quote in value") << int(By::Name) << "O'Brien" << "1004";
    // A blank value finds nobody and, as the round-trip count below shows, does not reach the
    // database.
    QTest::newRow("empty finds nobody") << int(By::IdNumber) << "" << "";
    QTest::newRow("unknown") << int(By::Name) << "王五" << "";
}

void Tst_MemberLookup::findsByEachCriterion()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(int, by);
    QFETCH(QString, value);
    QFETCH(QString, card);
    auto db = TestDb::fresh(engine);
    using namespace MemberFixture;
    // A 4×3 BMP given only to 1001, so the photo check expects these bytes only when 1001 is
    // found.
    const QByteArray bmp = picture(4, 3, "BMP");
    addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("110105199001010011"), QStringLiteral("金卡"),
              QString(), QStringLiteral("正常"), bmp);
    addMember(*db, QStringLiteral("1002"), QStringLiteral("李四"), QStringLiteral("110105199001010022"));
    addMember(*db, QStringLiteral("1003"), QStringLiteral("张三"), QString(), QStringLiteral("银卡"),
              QStringLiteral("13900000003"));
    addMember(*db, QStringLiteral("1004"), QStringLiteral("O'Brien"), QString());
    addMember(*db, QStringLiteral("10%"), QStringLiteral("赵六"), QString());

    const MemberLookup lookup(*db);
    const auto found = lookup.first(By(by), value);
    QCOMPARE(found ? found->cardNumber : QString(), card);
    // others starts true, so the call must write false itself whenever no namesake exists.
    bool others = true;
    const auto withPhoto = lookup.first(By(by), value, MemberLookup::Photo::With, &others);
    QCOMPARE(withPhoto ? withPhoto->cardNumber : QString(), card);
    QCOMPARE(others, QTest::currentDataTag() == QLatin1String("name, namesakes: lowest id"));
    // A lookup with Photo::With marks photoLoaded even for members stored without a photo.
    QVERIFY(!withPhoto || withPhoto->photoLoaded);
    // The photo is the first member's, namesakes or not.
    if (withPhoto)
        QCOMPARE(withPhoto->photo, card == QLatin1String("1001") ? bmp : QByteArray());
    // Member, namesake check and photo come with one statement (once it is prepared).
    const qint64 before = db->roundTrips();
    // Earlier calls have already prepared this statement, so this call costs exactly one round
    // trip, or none for a blank value.
    lookup.first(By(by), value, MemberLookup::Photo::With, &others);
    QCOMPARE(db->roundTrips() - before, value.trimmed().isEmpty() ? 0 : 1);
    if (found) {
        QVERIFY(found->id > 0);
        // The plain lookup does not read the photo and leaves photoLoaded false.
        QVERIFY(!found->photoLoaded);
        // Balance 100.5, voucher 20, birthday 20 May 1990, registration on 31 January 2026 and
        // status are the same for every member found, whichever fixture arguments were passed.
        QCOMPARE(found->balance.toString(), QStringLiteral("100.5"));
        QCOMPARE(found->voucher.toString(), QStringLiteral("20"));
        QCOMPARE(found->birthday, QDate(1990, 5, 20));
        QCOMPARE(found->registered.date(), QDate(2026, 1, 31));
        QCOMPARE(found->status, QStringLiteral("正常"));
        // byKey finds the same member again by its id.
        QCOMPARE(lookup.byKey(found->id)->cardNumber, card);
    }
}

void Tst_MemberLookup::namePrefixAndPhoto()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    using namespace MemberFixture;
    const QByteArray bmp = picture(4, 3, "BMP");
    addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QString(), QStringLiteral("金卡"), QString(),
              QStringLiteral("正常"), bmp);
    addMember(*db, QStringLiteral("1002"), QStringLiteral("张三丰"), QString());
    addMember(*db, QStringLiteral("1003"), QStringLiteral("李张"), QString());
    addMember(*db, QStringLiteral("1004"), QStringLiteral("张"), QString());
    addMember(*db, QStringLiteral("1005"), QStringLiteral("弡"), QString()); // the code point after 张

    const MemberLookup lookup(*db);
    QStringList names;
    // 李张 holds 张 but not at the start, and 弡 is the next code point, so both are left out. The
    // order is by name, not by id (张 is 1004).
    for (const MemberInfo &m : lookup.byNamePrefix(QStringLiteral("张")))
        names << m.name;
    QCOMPARE(names, (QStringList{QStringLiteral("张"), QStringLiteral("张三"), QStringLiteral("张三丰")}));
    // The second argument caps the count: 2 of the 3 matches.
    QCOMPARE(lookup.byNamePrefix(QStringLiteral("张"), 2).size(), 2);
    // An empty prefix returns nothing rather than every member.
    QVERIFY(lookup.byNamePrefix(QString()).isEmpty());

    // The photo is read only when asked for.
    QVERIFY(lookup.byCard(QStringLiteral("1001"))->photo.isEmpty());
    const auto withPhoto = lookup.byCard(QStringLiteral("1001"), MemberLookup::Photo::With);
    QVERIFY(withPhoto->photoLoaded);
    QCOMPARE(withPhoto->photo, bmp);
    // photo(id) reads the same bytes on its own, given only the id.
    QCOMPARE(lookup.photo(withPhoto->id), bmp);

    // Card and password together.
    QVERIFY(lookup.byCardAndPassword(QStringLiteral("1002"), QStringLiteral("1234")));
    // The password must match exactly: an extra character or a trailing blank fails, unlike the
    // card number, which is trimmed.
    QVERIFY(!lookup.byCardAndPassword(QStringLiteral("1002"), QStringLiteral("12345")));
    QVERIFY(!lookup.byCardAndPassword(QStringLiteral("1002"), QStringLiteral("1234 ")));
}

// With a million members a lookup must not read the table: every column a
// lookup compares leads an index.
void Tst_MemberLookup::lookupColumnsAreIndexed()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    QStringList leading;
    if (engine == QLatin1String("sqlite")) {
        QSqlQuery list = Sql::exec(*db, QStringLiteral("select name from pragma_index_list('m_memmsg')"));
        while (list.next()) {
            QSqlQuery info = Sql::exec(*db, QStringLiteral("select name from pragma_index_info(?) where seqno = 0"),
                                       {list.value(0)});
            if (info.next())
                leading << info.value(0).toString();
        }
    } else {
        // Other engines use the PostgreSQL catalogs: indkey[0] is the first column number of each
        // index on the table, resolved to a name through pg_attribute.
        QSqlQuery q = Sql::exec(*db, QStringLiteral("select a.attname from pg_index i "
                                                    "join pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0] "
                                                    "where i.indrelid = 'm_memmsg'::regclass"));
        while (q.next())
            leading << q.value(0).toString();
    }
    // The column that MemberLookup::column reports for each criterion must lead some index; the
    // failure message names that column.
    for (By by : {By::CardNumber, By::Name, By::IdNumber, By::Mobile})
        QVERIFY2(leading.contains(MemberLookup::column(by)), qPrintable(MemberLookup::column(by)));
}

void Tst_MemberLookup::panelShowsAndClears()
{
    QFETCH_GLOBAL(QString, engine);
    // The panel needs no database, so it runs only on the sqlite row.
    if (engine != QLatin1String("sqlite"))
        QSKIP("the panel reads no database");
    MemberPanel::Options options;
    options.cardData = true;
    MemberPanel panel(options);

    // Fifteen personal fields and the four card fields, each label the buddy of its field.
    QStringList labels;
    for (Field f : MemberPanel::personalFields() + MemberPanel::cardDataFields()) {
        QVERIFY(panel.label(f));
        QCOMPARE(panel.label(f)->buddy(), panel.editor(f));
        // Each entry pairs a caption with its editor's objectName as label=objectName, so the
        // check below ties each caption to a column name.
        labels << panel.label(f)->text() + QLatin1Char('=') + panel.editor(f)->objectName();
        // With only cardData set, every one of these editors is a read-only line edit.
        QVERIFY(qobject_cast<QLineEdit *>(panel.editor(f))->isReadOnly());
    }
    QCOMPARE(labels.size(), 19);
    // Ten of the nineteen pairs are checked by exact text; the colons are full-width or ASCII
    // exactly as listed.
    for (const char *pair : {"姓名：=m_name", "级别：=m_class", "身份证：=m_sfz", "固定电话：=m_phone", "Email:=m_email",
                             "出生日期：=m_birthday", "注册日期：=m_zcrq", "有效期:=m_yxq", "余额：=m_ckye", "代金：=m_djye"})
        QVERIFY2(labels.contains(QString::fromUtf8(pair)), pair);

    MemberInfo m;
    m.id = 7;
    m.name = QStringLiteral("张三");
    m.memberClass = QStringLiteral("金卡");
    m.birthday = QDate(1990, 5, 20);
    m.registered = QDateTime(QDate(2026, 1, 31), QTime(10, 30));
    m.validityMonths = 12;
    // Voucher is left unset here and is expected to show 0.
    m.balance = *Money::parse(QStringLiteral("100.5"));
    m.photoLoaded = true;
    m.photo = MemberFixture::picture(8, 8, "BMP");
    panel.showMember(m);
    QVERIFY(panel.hasMember());
    QCOMPARE(panel.memberId(), 7);
    QCOMPARE(panel.text(Field::Name), QStringLiteral("张三"));
    // Dates show as yyyy-MM-dd, and the registration time of day is dropped.
    QCOMPARE(panel.text(Field::Birthday), QStringLiteral("1990-05-20"));
    QCOMPARE(panel.text(Field::Registered), QStringLiteral("2026-01-31"));
    // Validity shows the month count as a plain number.
    QCOMPARE(panel.text(Field::Validity), QStringLiteral("12"));
    QCOMPARE(panel.text(Field::Balance), QStringLiteral("100.5"));
    QCOMPARE(panel.text(Field::Voucher), QStringLiteral("0"));
    QVERIFY(panel.photoFrame()->hasPicture());

    // clear empties every field and drops both the member id and the picture.
    panel.clear();
    QVERIFY(!panel.hasMember());
    for (Field f : MemberPanel::personalFields() + MemberPanel::cardDataFields())
        QVERIFY2(panel.text(f).isEmpty(), qPrintable(MemberPanel::caption(f)));
    QVERIFY(!panel.photoFrame()->hasPicture());

    // Bytes that hold no picture leave the frame blank.
    panel.setPhoto("not a picture");
    QVERIFY(!panel.photoFrame()->hasPicture());
}

void Tst_MemberLookup::panelEditing()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the panel reads no database");
    MemberInfo m;
    m.id = 3;
    m.name = QStringLiteral("张三");
    m.sex = QStringLiteral("男");
    m.memberClass = QStringLiteral("金卡");

    {
        MemberPanel::Options options;
        // In Personal mode personal fields can be typed in, while class stays read-only and sex is
        // a combo box.
        options.mode = MemberPanel::Mode::Personal;
        MemberPanel panel(options);
        QSignalSpy edited(&panel, &MemberPanel::edited);
        // Showing a member is not an edit: isEdited stays false and edited is not emitted.
        panel.showMember(m);
        QVERIFY(!panel.isEdited());
        QCOMPARE(edited.count(), 0);
        // The class is read-only; the others accept typing; sex is a pick list.
        QVERIFY(qobject_cast<QLineEdit *>(panel.editor(Field::Class))->isReadOnly());
        auto *name = qobject_cast<QLineEdit *>(panel.editor(Field::Name));
        QVERIFY(!name->isReadOnly());
        // Selecting all first makes the typed text replace the name instead of being added to it.
        name->selectAll();
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("李四"), Qt::NoModifier);
        auto *sex = qobject_cast<QComboBox *>(panel.editor(Field::Sex));
        QCOMPARE(sex->currentText(), QStringLiteral("男"));
        // setCurrentIndex does not emit QComboBox::activated, which Qt sends only for a user's
        // choice, so the test emits it itself; index 1 is 女.
        sex->setCurrentIndex(1);
        emit sex->activated(1);
        qobject_cast<QDateEdit *>(panel.editor(Field::Birthday))->setDate(QDate(1991, 2, 3));
        QVERIFY(panel.isEdited());
        // More than one edited signal may come from these changes, so only at least one is
        // required.
        QVERIFY(edited.count() >= 1);
        // editedMember keeps the id and the unedited class, and carries the three edits.
        const MemberInfo e = panel.editedMember();
        QCOMPARE(e.id, 3);
        QCOMPARE(e.name, QStringLiteral("李四"));
        QCOMPARE(e.sex, QStringLiteral("女"));
        QCOMPARE(e.birthday, QDate(1991, 2, 3));
        QCOMPARE(e.memberClass, QStringLiteral("金卡"));
        QCOMPARE(panel.member().name, QStringLiteral("张三")); // the member as read stays
        // A new lookup drops the edits.
        panel.showMember(m);
        QVERIFY(!panel.isEdited());
        QCOMPARE(panel.text(Field::Name), QStringLiteral("张三"));
        // The member shown has no birthday, so after the reset editedMember has none either.
        QVERIFY(!panel.editedMember().birthday.isValid());
    }
    {
        MemberPanel::Options options;
        // ClassChoice mode offers the class as a pick list of the names set below and makes the
        // other fields read-only.
        options.mode = MemberPanel::Mode::ClassChoice;
        MemberPanel panel(options);
        panel.setClassNames({QStringLiteral("金卡"), QStringLiteral("银卡")});
        QSignalSpy classChanged(&panel, &MemberPanel::classTextChanged);
        // Showing the member selects its class without emitting classTextChanged.
        panel.showMember(m);
        QCOMPARE(classChanged.count(), 0);
        QCOMPARE(panel.classChoice()->objectName(), QStringLiteral("edt_memclass"));
        QCOMPARE(panel.text(Field::Class), QStringLiteral("金卡"));
        QVERIFY(qobject_cast<QLineEdit *>(panel.editor(Field::Name))->isReadOnly());
        // Choosing index 1 emits classTextChanged once with 银卡, and editedMember takes that class.
        panel.classChoice()->setCurrentIndex(1);
        QCOMPARE(classChanged.count(), 1);
        QCOMPARE(classChanged.at(0).at(0).toString(), QStringLiteral("银卡"));
        QCOMPARE(panel.editedMember().memberClass, QStringLiteral("银卡"));
    }
}

QTEST_MAIN(Tst_MemberLookup)
#include "tst_member_lookup.moc"
