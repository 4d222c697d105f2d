/*
 * Builds the member strip at the top of a counter window and fills it from the database. Enter in
 * the password box reaches lookUp through the event filter. Both lookUp and refresh pass their
 * result to display, which rewrites every box and the photo and then emits memberChanged. The card
 * and password that last found a member are kept so that refresh can use them.
 */
#include "sales/member_lookup_panel.h"

#include "app/messages.h"
#include "db/db_error.h"
#include "devices/card_reader.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Pairs the object name given to a figure's box with the caption shown beside it.
struct FigureText {
    const char *column;
    QString caption;
};

// Any Figure value not among the four explicit cases, Count included, falls out of the switch to
// the remaining-count pair.
FigureText figureText(MemberLookupPanel::Figure f)
{
    switch (f) {
    case MemberLookupPanel::Figure::UsableConsumption:
        return {"m_yxxfe", QStringLiteral("有效消费额：")};
    case MemberLookupPanel::Figure::TotalConsumption:
        return {"m_ljxfe", QStringLiteral("累计消费额：")};
    case MemberLookupPanel::Figure::UsablePoints:
        return {"m_yxjf", QStringLiteral("可用积分：")};
    case MemberLookupPanel::Figure::TotalPoints:
        return {"m_ljjf", QStringLiteral("累计积分：")};
    case MemberLookupPanel::Figure::Count:
        break;
    }
    return {"m_count", QStringLiteral("剩余消费次数：")};
}

// The four money figures use their own toString; only the count is tested for null first, and a
// null count shows as an empty box.
QString figureValue(MemberLookupPanel::Figure f, const SalesMember &m)
{
    switch (f) {
    case MemberLookupPanel::Figure::UsableConsumption:
        return m.usableConsumption.toString();
    case MemberLookupPanel::Figure::TotalConsumption:
        return m.totalConsumption.toString();
    case MemberLookupPanel::Figure::UsablePoints:
        return m.usablePoints.toString();
    case MemberLookupPanel::Figure::TotalPoints:
        return m.totalPoints.toString();
    case MemberLookupPanel::Figure::Count:
        break;
    }
    return m.count.isNull() ? QString() : m.count.toString();
}

// Display boxes take no focus, so Tab moves only between the card and password boxes.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

MemberLookupPanel::MemberLookupPanel(Database &db, const QList<Figure> &figures, QWidget *parent)
    : QWidget(parent), db_(db), figures_(figures)
{
    const auto secret = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(12);
        return e;
    };
    card_ = secret("edt_id");
    password_ = secret("edt_pwd");
    password_->installEventFilter(this);

    auto *cardRow = new QHBoxLayout;
    // Each label is the buddy of its box, and both boxes get stretch 1, so they share the row
    // width equally.
    const auto labelled = [this, cardRow](const QString &caption, QLineEdit *box) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(box);
        cardRow->addWidget(label);
        cardRow->addWidget(box, 1);
    };
    labelled(QStringLiteral("刷卡："), card_);
    cardRow->addSpacing(12);
    labelled(QStringLiteral("密码："), password_);

    name_ = readOnlyBox(this, QStringLiteral("m_name"));
    className_ = readOnlyBox(this, QStringLiteral("m_class"));
    auto *form = new QFormLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(name_, 2);
    nameRow->addWidget(className_, 1);
    auto *nameLabel = new QLabel(QStringLiteral("会员："), this);
    form->addRow(nameLabel, nameRow);
    // Boxes are appended in the same order as figures_, and display relies on index i naming the
    // same figure in both lists.
    for (Figure f : figures_) {
        const FigureText t = figureText(f);
        QLineEdit *box = readOnlyBox(this, QString::fromLatin1(t.column));
        figureBoxes_ << box;
        form->addRow(new QLabel(t.caption, this), box);
    }

    photo_ = new QLabel(this);
    photo_->setObjectName(QStringLiteral("m_image"));
    photo_->setFixedSize(96, 120);
    photo_->setFrameShape(QFrame::StyledPanel);
    photo_->setAlignment(Qt::AlignCenter);

    auto *display = new QHBoxLayout;
    display->addLayout(form, 1);
    display->addWidget(photo_, 0, Qt::AlignTop);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(cardRow);
    top->addLayout(display);
    setTabOrder(card_, password_);
}

bool MemberLookupPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == password_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter run the lookup, and the event is consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookUp();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MemberLookupPanel::lookUp()
{
    std::optional<SalesMember> found;
    try {
        // On a database error found stays empty, so the display below is cleared after the
        // message.
        found = SalesMember::find(db_, card_->text(), password_->text());
    } catch (const DbError &e) {
        Messages::error(window(), e.message());
    }
    // Card and password are remembered only when they found someone, so refresh re-reads with the
    // values that worked rather than whatever is typed now.
    foundCard_ = found ? card_->text() : QString();
    foundPassword_ = found ? password_->text() : QString();
    display(found);
}

void MemberLookupPanel::refresh()
{
    // With nobody on display there is nothing to re-read, and memberChanged is not emitted.
    if (!member_)
        return;
    std::optional<SalesMember> found;
    try {
        found = SalesMember::find(db_, foundCard_, foundPassword_);
    } catch (const DbError &e) {
        Messages::error(window(), e.message());
    }
    display(found);
}

void MemberLookupPanel::readCard(CardReader *reader)
{
    card_->setFocus();
    // With no reader only the focus moves; a reader that types into the focused widget fills the
    // box through that focus.
    if (reader && !reader->typesIntoFocus())
        card_->setText(reader->readCardText());
}

void MemberLookupPanel::display(const std::optional<SalesMember> &member)
{
    // member_ is set before any box changes, so a slot on memberChanged reads the new member
    // through member().
    member_ = member;
    name_->setText(member ? member->name : QString());
    className_->setText(member ? member->className : QString());
    for (int i = 0; i < figures_.size(); ++i)
        figureBoxes_[i]->setText(member ? figureValue(figures_[i], *member) : QString());
    QPixmap picture;
    // The photo is cleared when there is no member, no image bytes, or bytes that do not decode as
    // a picture.
    if (member && !member->image.isEmpty() && picture.loadFromData(member->image))
        photo_->setPixmap(picture.scaled(photo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        photo_->clear();
    emit memberChanged();
}
