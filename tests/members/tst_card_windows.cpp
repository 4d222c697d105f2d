/*
 * Drives the six card windows through simulated keys, clicks and action triggers on a TestApp for
 * each engine, and checks what reaches the database and what message boxes say. The helpers find
 * widgets by object name: typeInto replaces a line edit's text with key events, pressEnter and
 * trigger start lookups and commands, toolbarCaptions flattens a toolbar into a list for
 * comparison, and feeText reads one fee box. MessageBoxCatcher collects message texts in order, so
 * each step checks the last one or only the new ones. photoFiles tests MemberPhoto::fromFile
 * alone, with no window or database.
 */
#include "members/card_loss_window.h"
#include "members/card_password_window.h"
#include "members/card_reissue_window.h"
#include "members/card_transfer_window.h"
#include "members/condition_choice.h"
#include "members/member_lookup.h"
#include "members/member_photo.h"
#include "members/member_upgrade_window.h"
#include "members/membership_withdrawal_window.h"
#include "members/photo_camera.h"
#include "members/photo_frame.h"

#include "app/window_registry.h"
#include "member_fixture.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace MemberFixture;
using Field = MemberPanel::Field;

namespace {

// Selects all and then sends key events, so the text is replaced as a user would replace it and
// handlers that react to typing run, such as the discount updates checked below; an empty text
// becomes Delete over the selection.
void typeInto(QWidget *w, const QString &name, const QString &text)
{
    auto *edit = w->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

// Return in a box starts the window's lookup, which the lookup steps below rely on.
void pressEnter(QWidget *w, const QString &name)
{
    auto *edit = w->findChild<QLineEdit *>(name);
    QVERIFY2(edit, qPrintable(name));
    QTest::keyClick(edit, Qt::Key_Return);
}

// The action is triggered directly, whether or not its toolbar button is visible.
void trigger(QWidget *w, const QString &name)
{
    auto *a = w->findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

// Each toolbar entry becomes the label's text, "[objectName]" for a line edit, "[list]" for a
// combo box, or else the action's text, giving lists such as 条件：, [list], =, [edt_tj], 查询.
QStringList toolbarCaptions(QWidget *w)
{
    QStringList out;
    for (QAction *a : w->findChild<QToolBar *>()->actions()) {
        if (auto *l = qobject_cast<QLabel *>(w->findChild<QToolBar *>()->widgetForAction(a)))
            out << l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w->findChild<QToolBar *>()->widgetForAction(a)))
            out << QLatin1Char('[') + e->objectName() + QLatin1Char(']');
        else if (auto *c = qobject_cast<QComboBox *>(w->findChild<QToolBar *>()->widgetForAction(a)))
            out << QStringLiteral("[list]");
        else
            out << a->text();
    }
    return out;
}

// As the checks below show, edt_ys holds the amount due, edt_ss the amount received and edt_yh the
// discount.
QString feeText(QWidget *w, const char *box)
{
    return w->findChild<QLineEdit *>(QLatin1String(box))->text();
}

} // namespace

class Tst_CardWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void catalogueOpensEveryCardWindow();
    void lossWindow();
    void passwordWindow();
    void withdrawalWindow();
    void transferWindow();
    void reissueWindow();
    void upgradeWindow();
    void photoFiles();
};

void Tst_CardWindows::catalogueOpensEveryCardWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    WindowRegistry registry(*app.ctx);
    registry.addAllWindows();
    // Registry class name and expected title of each card window.
    const QList<std::pair<const char *, const char *>> windows{
        {"TF_memzt", "会员卡挂失"}, {"TF_memmg", "会员卡密码更改"}, {"TF_memth", "会员退会"},
        {"TF_memzr", "会员卡转让"}, {"TF_membb", "会员卡补办"},     {"TF_memsj", "会员升级"}};
    for (const auto &[cls, title] : windows) {
        ChildWindow *w = registry.open(QLatin1String(cls));
        QVERIFY2(w, cls);
        QCOMPARE(w->objectName(), QLatin1String(cls));
        QCOMPARE(w->windowTitle(), QString::fromUtf8(title));
        // While a card window is open the main window is disabled; closing the card window enables
        // it again.
        QVERIFY(!app.mainWindow.isEnabled());
        w->close();
        QVERIFY(app.mainWindow.isEnabled());
    }
}

void Tst_CardWindows::lossWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    Database &db = *app.db;
    // Member 1001 has a 5x5 photo; 1002 shares the name, 1003 does not.
    const qint64 first = addMember(db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"),
                                   QStringLiteral("金卡"), QString(), QStringLiteral("正常"), picture(5, 5, "BMP"));
    const qint64 namesake = addMember(db, QStringLiteral("1002"), QStringLiteral("张三"), QStringLiteral("A2"));
    const qint64 other = addMember(db, QStringLiteral("1003"), QStringLiteral("李四"), QStringLiteral("A3"));

    auto *w = new CardLossWindow(*app.ctx);
    w->show();
    QCOMPARE(toolbarCaptions(w), (QStringList{QStringLiteral("条件："), QStringLiteral("[list]"), QStringLiteral("="),
                                              QStringLiteral("[edt_tj]"), QStringLiteral("查询"), QStringLiteral("挂失"),
                                              QStringLiteral("关闭")}));
    MessageBoxCatcher catcher;
    auto *panel = w->findChild<MemberPanel *>();
    auto *condition = w->findChild<ConditionChoice *>();

    // Runs only when no condition was kept from an earlier window; only then is the index -1 and
    // the query asks for a condition.
    if (!ConditionChoice::kept(QStringLiteral("TF_memzt"))) {
        // "查询" before any condition was chosen asks for one.
        QCOMPARE(condition->currentIndex(), -1);
        typeInto(w, QStringLiteral("edt_tj"), QStringLiteral("张三"));
        trigger(w, QStringLiteral("TB_query"));
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY(catcher.texts.last().contains(QStringLiteral("查询条件")));
        QVERIFY(!panel->hasMember());
    }
    // "挂失" with nobody shown: a message, nothing marked.
    trigger(w, QStringLiteral("TB_gs"));
    QVERIFY(catcher.texts.last().contains(QStringLiteral("请先查询")));

    condition->setCurrentIndex(1); // 姓名
    typeInto(w, QStringLiteral("edt_tj"), QStringLiteral("张三"));
    // Two members share the name; the panel shows the first one added.
    pressEnter(w, QStringLiteral("edt_tj"));
    QCOMPARE(panel->memberId(), first);
    QCOMPARE(panel->text(Field::Balance), QStringLiteral("100.5"));
    QVERIFY(panel->photoFrame()->hasPicture());

    // The value box changed after the query does not decide whom "挂失" marks.
    typeInto(w, QStringLiteral("edt_tj"), QStringLiteral("李四"));
    const int before = catcher.texts.size();
    trigger(w, QStringLiteral("TB_gs"));
    // Exactly one new message, the success text.
    QCOMPARE(catcher.texts.mid(before), QStringList{QStringLiteral("挂失成功！")});
    QCOMPARE(row(db, first).value("m_zt").toString(), QStringLiteral("挂失"));
    QCOMPARE(row(db, namesake).value("m_zt").toString(), QStringLiteral("正常"));
    QCOMPARE(row(db, other).value("m_zt").toString(), QStringLiteral("正常"));
    // The panel is cleared after reporting, so another report needs a new query.
    QVERIFY(!panel->hasMember());
    QVERIFY(panel->text(Field::Name).isEmpty());

    // A lookup that finds nobody empties the panel silently.
    condition->setCurrentIndex(0);
    typeInto(w, QStringLiteral("edt_tj"), QStringLiteral("9999"));
    const int quiet = catcher.texts.size();
    trigger(w, QStringLiteral("TB_query"));
    QCOMPARE(catcher.texts.size(), quiet);
    QVERIFY(!panel->hasMember());
    w->close();

    // The condition chosen is kept for the next window of the class.
    auto *again = new CardLossWindow(*app.ctx);
    // The last choice made, card number at index 0, is what the next window starts with.
    QCOMPARE(again->findChild<ConditionChoice *>()->chosen(), std::optional(MemberLookup::By::CardNumber));
    QCOMPARE(again->findChild<ConditionChoice *>()->currentText(), QStringLiteral("卡号"));
    delete again;
}

void Tst_CardWindows::passwordWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    const qint64 id = addMember(*app.db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    auto *w = new CardPasswordWindow(*app.ctx);
    w->show();
    QCOMPARE(w->findChild<QGroupBox *>()->title(), QStringLiteral("密码更改："));
    // The old password and confirmation boxes hide their text.
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("m_pwd"))->echoMode(), QLineEdit::Password);
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("new1"))->echoMode(), QLineEdit::Password);
    MessageBoxCatcher catcher;
    typeInto(w, QStringLiteral("m_id"), QStringLiteral("1001"));
    typeInto(w, QStringLiteral("m_pwd"), QStringLiteral("9999"));
    typeInto(w, QStringLiteral("new"), QStringLiteral("5678"));
    typeInto(w, QStringLiteral("new1"), QStringLiteral("5678"));
    // BitBtn1 applies the change.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QVERIFY(catcher.texts.isEmpty()); // a wrong password says nothing
    QCOMPARE(row(*app.db, id).value("m_pwd").toString(), QStringLiteral("1234"));

    typeInto(w, QStringLiteral("m_pwd"), QStringLiteral("1234"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("修改成功！")});
    QCOMPARE(row(*app.db, id).value("m_pwd").toString(), QStringLiteral("5678"));
    QVERIFY(w->isVisible()); // the window stays open
    // BitBtn2 closes the window, which enables the main window again.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    QVERIFY(app.mainWindow.isEnabled());
}

void Tst_CardWindows::withdrawalWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    Database &db = *app.db;
    addClass(db, QStringLiteral("金卡"));
    const qint64 id = addMember(db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    auto *w = new MembershipWithdrawalWindow(*app.ctx);
    w->show();
    QCOMPARE(toolbarCaptions(w),
             (QStringList{QStringLiteral("刷卡："), QStringLiteral("[code]"), QStringLiteral("退会"), QStringLiteral("关闭")}));
    QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("feeGroup"))->title(), QStringLiteral("资格转让处理："));
    // Before any lookup the due box shows 0.
    QCOMPARE(feeText(w, "edt_ys"), QStringLiteral("0"));
    MessageBoxCatcher catcher;

    // "退会" with nobody found: a message, nothing written.
    const QString before = snapshot(db);
    typeInto(w, QStringLiteral("code"), QStringLiteral("1001"));
    // The card is typed but not looked up (no Enter), so the withdrawal is refused with a request
    // to swipe a card.
    trigger(w, QStringLiteral("TB_th"));
    QVERIFY(catcher.texts.last().contains(QStringLiteral("请先刷卡")));
    QCOMPARE(snapshot(db), before);

    // Return runs the lookup; due and received then both take the class's withdrawal fee.
    pressEnter(w, QStringLiteral("code"));
    QCOMPARE(w->panel()->memberId(), id);
    QCOMPARE(feeText(w, "edt_ys"), QStringLiteral("15"));
    QCOMPARE(feeText(w, "edt_ss"), QStringLiteral("15"));
    QCOMPARE(feeText(w, "edt_yh"), QStringLiteral("0"));
    typeInto(w, QStringLiteral("edt_ss"), QStringLiteral("10"));
    // discount = due - received: 15 - 10 = 5.
    QCOMPARE(feeText(w, "edt_yh"), QStringLiteral("5"));
    typeInto(w, QStringLiteral("edt_ss"), QString()); // an empty amount keeps the discount
    QCOMPARE(feeText(w, "edt_yh"), QStringLiteral("5"));
    // ... and cannot be charged.
    trigger(w, QStringLiteral("TB_th"));
    QVERIFY(catcher.texts.last().contains(QStringLiteral("实收手续费")));
    QCOMPARE(snapshot(db), before);

    // Typing in the panel is never written; the card typed over after the lookup is not charged.
    typeInto(w, QStringLiteral("m_name"), QStringLiteral("王五"));
    typeInto(w, QStringLiteral("edt_ss"), QStringLiteral("10"));
    // The card box changed after the lookup; the withdrawal still goes to the member found.
    typeInto(w, QStringLiteral("code"), QStringLiteral("7777"));
    catcher.texts.clear();
    trigger(w, QStringLiteral("TB_th"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("退会成功！")});
    QCOMPARE(row(db, id).value("m_zt").toString(), QStringLiteral("停用"));
    QCOMPARE(row(db, id).value("m_name").toString(), QStringLiteral("张三"));
    QCOMPARE(feeRows(db).size(), 1);
    // The fee row records admin, the app context's operator, not kOperator.
    QVERIFY(feeRows(db).first().startsWith(QStringLiteral("1001|15|10|5||退会手续费|admin|")));
    w->close();
}

void Tst_CardWindows::transferWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    Database &db = *app.db;
    addClass(db, QStringLiteral("金卡"));
    const qint64 id = addMember(db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    auto *w = new CardTransferWindow(*app.ctx);
    w->show();
    MessageBoxCatcher catcher;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("new.png"));
    {
        QFile f(png);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 20x10 blue PNG, imported later.
        f.write(picture(20, 10, "PNG", Qt::blue));
    }

    // The photo commands need a member shown.
    for (const char *button : {"btn_pz", "btn_bc"}) {
        QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        QVERIFY(catcher.texts.last().contains(QStringLiteral("请先刷卡")));
    }
    // Importing a file also needs a member shown, and stores nothing without one.
    w->importPhotoFile(png);
    QVERIFY(catcher.texts.last().contains(QStringLiteral("请先刷卡")));
    QVERIFY(MemberLookup(db).photo(id).isEmpty());

    typeInto(w, QStringLiteral("code"), QStringLiteral("1001"));
    pressEnter(w, QStringLiteral("code"));
    QCOMPARE(feeText(w, "edt_ys"), QStringLiteral("30"));
    // A transfer lets the holder's fields be edited but not the class.
    QVERIFY(!qobject_cast<QLineEdit *>(w->panel()->editor(Field::Name))->isReadOnly());
    QVERIFY(qobject_cast<QLineEdit *>(w->panel()->editor(Field::Class))->isReadOnly());

    // A file that is no picture: a clear message, the photo stays.
    const QString text = dir.filePath(QStringLiteral("notes.bmp"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some words");
    }
    w->importPhotoFile(text);
    QVERIFY(catcher.texts.last().contains(QStringLiteral("不是图片文件")));
    QVERIFY(MemberLookup(db).photo(id).isEmpty());
    // A PNG is stored as BMP bytes at once.
    w->importPhotoFile(png);
    const QByteArray stored = MemberLookup(db).photo(id);
    // A BMP file starts with the bytes BM.
    QVERIFY(stored.startsWith("BM"));
    QVERIFY(w->panel()->photoFrame()->hasPicture());

    // "拍照" without a camera says so.
    if (!PhotoCamera::available()) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btn_pz")), Qt::LeftButton);
        QVERIFY(catcher.texts.last().contains(QStringLiteral("摄像头")));
    }

    typeInto(w, QStringLiteral("m_name"), QStringLiteral("王五"));
    typeInto(w, QStringLiteral("m_mobile"), QStringLiteral("13911112222"));
    typeInto(w, QStringLiteral("edt_ss"), QStringLiteral("25"));
    QCOMPARE(feeText(w, "edt_yh"), QStringLiteral("5"));
    catcher.texts.clear();
    trigger(w, QStringLiteral("TB_zr"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("转让成功！")});
    const QVariantMap m = row(db, id);
    QCOMPARE(m.value("m_name").toString(), QStringLiteral("王五"));
    QCOMPARE(m.value("m_mobile").toString(), QStringLiteral("13911112222"));
    // Card number, password, balance and photo stay; only the holder's fields changed.
    QCOMPARE(m.value("m_id").toString(), QStringLiteral("1001"));
    QCOMPARE(m.value("m_pwd").toString(), QStringLiteral("1234"));
    QCOMPARE(m.value("m_ckye").toDouble(), 100.5);
    QCOMPARE(MemberLookup(db).photo(id), stored);
    QCOMPARE(feeRows(db).size(), 1);
    QVERIFY(feeRows(db).first().startsWith(QStringLiteral("1001|30|25|5||资格转让手续费|admin|")));
    // After the transfer the panel no longer counts as edited.
    QVERIFY(!w->panel()->isEdited());
    w->close();
}

void Tst_CardWindows::reissueWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    Database &db = *app.db;
    addClass(db, QStringLiteral("金卡"));
    // The member is lost and has a long ID number, a photo and address fields filled in below;
    // 2002 holds the number to be refused.
    const qint64 id = addMember(db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("110105199001010011"),
                                QStringLiteral("金卡"), QStringLiteral("13900000001"), QStringLiteral("挂失"),
                                picture(90, 120, "BMP", QColor(70, 130, 180)));
    addMember(db, QStringLiteral("2002"), QStringLiteral("李四"), QStringLiteral("B2"));
    TestDb::exec(db, QStringLiteral("update m_memmsg set m_dw = ?, m_dz = ?, m_email = ?, m_ywy = ? where id = ?"),
                 {QStringLiteral("东方公司"), QStringLiteral("北京市朝阳区建国路 1 号"), QStringLiteral("zs@example.com"),
                  QStringLiteral("小王"), id});
    auto *w = new CardReissueWindow(*app.ctx);
    w->show();
    QCOMPARE(toolbarCaptions(w),
             (QStringList{QStringLiteral("条件："), QStringLiteral("[list]"), QStringLiteral("="), QStringLiteral("[edt_tj]"),
                          QStringLiteral("查询"), QStringLiteral("卡号："), QStringLiteral("[edt_id]"),
                          QStringLiteral("补办"), QStringLiteral("关闭")}));
    // The new card number is typed hidden.
    QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("edt_id"))->echoMode(), QLineEdit::Password);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl_note"))->text(),
             QStringLiteral("注：补办初始密码为：") + CardOperations::initialPassword());
    QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("feeGroup"))->title(), QStringLiteral("补办信息："));
    // Due stays empty until a member is found.
    QVERIFY(feeText(w, "edt_ys").isEmpty());
    MessageBoxCatcher catcher;

    w->findChild<ConditionChoice *>()->setCurrentIndex(2); // 身份证
    typeInto(w, QStringLiteral("edt_tj"), QStringLiteral("110105199001010011"));
    trigger(w, QStringLiteral("TB_query"));
    QCOMPARE(w->panel()->memberId(), id);
    QCOMPARE(feeText(w, "edt_ys"), QStringLiteral("20"));
    QCOMPARE(feeText(w, "edt_ss"), QStringLiteral("20"));
    typeInto(w, QStringLiteral("edt_ss"), QStringLiteral("15"));
    QCOMPARE(feeText(w, "edt_yh"), QStringLiteral("5"));

    // Writes a screenshot of the filled window for each engine to the temp directory; nothing is
    // asserted on it.
    const QString dir = QDir::tempPath() + QStringLiteral("/membercard-shots");
    QDir().mkpath(dir);
    w->grab().save(dir + QStringLiteral("/reissue-%1.png").arg(engine));

    // A number another member holds: refused with a message, nothing written.
    const QString before = snapshot(db);
    typeInto(w, QStringLiteral("edt_id"), QStringLiteral("2002"));
    trigger(w, QStringLiteral("TB_bb"));
    QVERIFY(catcher.texts.last().contains(QStringLiteral("其他会员")));
    QCOMPARE(snapshot(db), before);

    typeInto(w, QStringLiteral("edt_id"), QStringLiteral("3003"));
    catcher.texts.clear();
    trigger(w, QStringLiteral("TB_bb"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("补办成功！")});
    // The new number logs in with the initial password, and the lost card is in use again.
    const auto found = MemberLookup(db).byCardAndPassword(QStringLiteral("3003"), CardOperations::initialPassword());
    QVERIFY(found);
    QCOMPARE(found->status, QStringLiteral("正常"));
    QVERIFY(feeRows(db).first().startsWith(QStringLiteral("1001|20|15|5||补办手续费|admin|")));
    w->close();
}

void Tst_CardWindows::upgradeWindow()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    Database &db = *app.db;
    addClass(db, QStringLiteral("银卡"), 0);
    addClass(db, QStringLiteral("金卡"), 80);
    const qint64 id = addMember(db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"),
                                QStringLiteral("银卡"));
    auto *w = new MemberUpgradeWindow(*app.ctx);
    w->show();
    auto *cls = w->panel()->classChoice();
    QVERIFY(cls);
    // The class list holds the two classes added, 银卡 first.
    QCOMPARE(cls->count(), 2);
    QCOMPARE(cls->itemText(0), QStringLiteral("银卡"));
    // Name is read-only: an upgrade changes only the class.
    QVERIFY(qobject_cast<QLineEdit *>(w->panel()->editor(Field::Name))->isReadOnly());
    MessageBoxCatcher catcher;

    typeInto(w, QStringLiteral("code"), QStringLiteral("1001"));
    pressEnter(w, QStringLiteral("code"));
    QCOMPARE(w->panel()->text(Field::Class), QStringLiteral("银卡"));
    QCOMPARE(feeText(w, "edt_ys"), QStringLiteral("0"));
    cls->setCurrentIndex(1); // 金卡
    // Choosing 金卡 sets due and received to its upgrade fee of 80; received 60 then gives a
    // discount of 20.
    QCOMPARE(feeText(w, "edt_ys"), QStringLiteral("80"));
    QCOMPARE(feeText(w, "edt_ss"), QStringLiteral("80"));
    typeInto(w, QStringLiteral("edt_ss"), QStringLiteral("60"));
    QCOMPARE(feeText(w, "edt_yh"), QStringLiteral("20"));

    // A class name no class has empties the amounts, and is refused.
    cls->setEditText(QStringLiteral("铜卡"));
    // Typed class text that matches no class empties the due box.
    QVERIFY(feeText(w, "edt_ys").isEmpty());
    const QString before = snapshot(db);
    trigger(w, QStringLiteral("TB_sj"));
    QCOMPARE(snapshot(db), before);
    // Some refusal message appears, and nothing is written.
    QVERIFY(!catcher.texts.isEmpty());

    // Back to 金卡 resets received to 80, so 60 must be typed again.
    cls->setCurrentIndex(1);
    typeInto(w, QStringLiteral("edt_ss"), QStringLiteral("60"));
    catcher.texts.clear();
    trigger(w, QStringLiteral("TB_sj"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("升级成功！")});
    QCOMPARE(row(db, id).value("m_class").toString(), QStringLiteral("金卡"));
    QCOMPARE(feeRows(db).size(), 1);
    QVERIFY(feeRows(db).first().startsWith(QStringLiteral("1001|80|60|20||升级手续费|admin|")));
    w->close();
}

void Tst_CardWindows::photoFiles()
{
    QFETCH_GLOBAL(QString, engine);
    // Only the SQLite row runs; the other engine rows are skipped.
    if (engine != QLatin1String("sqlite"))
        QSKIP("photo files touch no database");
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    struct Case {
        const char *file;
        QByteArray bytes;
        // An invalid size marks a file that must be refused.
        QSize size; // of the stored picture; empty: refused
    };
    // The longer side is capped at 640 with the aspect kept: 1280x320 is halved to 640x160,
    // 300x960 is scaled by 2/3 to 200x640, and 640x640 and 30x40 stay as they are.
    const QList<Case> cases{
        {"small.bmp", picture(30, 40, "BMP"), QSize(30, 40)},
        {"wide.png", picture(1280, 320, "PNG"), QSize(640, 160)},
        {"tall.jpg", picture(300, 960, "JPG"), QSize(200, 640)},
        {"exactly.png", picture(640, 640, "PNG"), QSize(640, 640)},
        {"words.bmp", QByteArray("no picture here"), QSize()},
        {"empty.png", QByteArray(), QSize()},
    };
    for (const Case &c : cases) {
        QString error;
        const auto bmp = MemberPhoto::fromFile(write(QLatin1String(c.file), c.bytes), &error);
        QCOMPARE(bool(bmp), c.size.isValid());
        if (!bmp) {
            // A refusal's message names the file.
            QVERIFY2(error.contains(QLatin1String(c.file)), qPrintable(error));
            continue;
        }
        // Every accepted format is stored as BMP, which must load back at the expected size.
        QVERIFY(bmp->startsWith("BM"));
        QImage back;
        QVERIFY(back.loadFromData(*bmp, "BMP"));
        QCOMPARE(back.size(), c.size);
    }
    QString error;
    // A file that does not exist is refused with a cannot-read message.
    QVERIFY(!MemberPhoto::fromFile(dir.filePath(QStringLiteral("missing.bmp")), &error));
    QVERIFY(error.contains(QStringLiteral("无法读取")));
}

QTEST_MAIN(Tst_CardWindows)
#include "tst_card_windows.moc"
