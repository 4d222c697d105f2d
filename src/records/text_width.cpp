/*
 * Keeps text widgets within a width counted in GBK bytes, where a Chinese character counts two.
 * Line edits get a GbkWidthValidator, which refuses any over-wide input and shows the limit as a
 * tooltip. Plain text edits take no validator, so they are cut back after each change. Each
 * limited widget records its width in a dynamic property that limitOf reads back, and an editable
 * combo box is limited through its line edit.
 */
#include "records/text_width.h"

#include "db/gbk.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

namespace {
// limit writes this property and limitOf reads it.
const char *kWidthProperty = "membercardGbkWidth";
} // namespace

GbkWidthValidator::GbkWidthValidator(int bytes, QObject *parent) : QValidator(parent), bytes_(bytes) {}

QValidator::State GbkWidthValidator::validate(QString &input, int &pos) const
{
    // Over-wide input is Invalid rather than Intermediate, so the keystroke that made it too wide
    // is refused outright.
    if (Gbk::width(input) <= bytes_)
        return Acceptable;
    // The tooltip appears only when the validator belongs to a line edit, as limit arranges.
    if (auto *edit = qobject_cast<QLineEdit *>(parent()))
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), TextWidth::tooLongMessage(bytes_), edit);
    Q_UNUSED(pos)
    return Invalid;
}

void GbkWidthValidator::fixup(QString &input) const
{
    // fixup cuts the text to the width in bytes.
    input = Gbk::cut(input, bytes_);
}

namespace TextWidth {

QString tooLongMessage(int bytes)
{
    return QStringLiteral("最多%1个字符（一个汉字占两个字符）").arg(bytes);
}

void limit(QLineEdit *edit, int bytes)
{
    // A null widget or a width of zero or less leaves the widget without a limit.
    if (!edit || bytes <= 0)
        return;
    edit->setProperty(kWidthProperty, bytes);
    // Text that is already too wide is cut first, so the edit starts within its width.
    if (Gbk::width(edit->text()) > bytes)
        edit->setText(Gbk::cut(edit->text(), bytes));
    edit->setValidator(new GbkWidthValidator(bytes, edit));
}

void limit(QPlainTextEdit *edit, int bytes)
{
    if (!edit || bytes <= 0)
        return;
    edit->setProperty(kWidthProperty, bytes);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, bytes] {
        const QString text = edit->toPlainText();
        if (Gbk::width(text) <= bytes)
            return;
        const QString cut = Gbk::cut(text, bytes);
        // The cursor is clamped to the cut text: 12 characters cut to 10, with the cursor at 12,
        // puts the cursor at 10.
        const int pos = qMin(int(cut.size()), edit->textCursor().position());
        // setPlainText raises textChanged again, but the cut text fits, so that second call
        // returns at once.
        edit->setPlainText(cut);
        QTextCursor c = edit->textCursor();
        c.setPosition(pos);
        edit->setTextCursor(c);
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tooLongMessage(bytes), edit);
    });
}

void limitWidget(QWidget *widget, int bytes)
{
    if (auto *le = qobject_cast<QLineEdit *>(widget))
        limit(le, bytes);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(widget))
        limit(pe, bytes);
    else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->isEditable())
        limit(combo->lineEdit(), bytes);
}

int limitOf(const QWidget *widget)
{
    // An editable combo keeps the property on its line edit; 0 means no limit was recorded.
    if (auto *combo = qobject_cast<const QComboBox *>(widget); combo && combo->lineEdit())
        widget = combo->lineEdit();
    return widget ? widget->property(kWidthProperty).toInt() : 0;
}

} // namespace TextWidth
