/*
 * Binds widgets to fields by lower-case name and moves values both ways. show and showField push
 * values into the widgets through write. watch connects each widget's user-change signal to the
 * edited callback, whose receiver reads the widget back with read. The showing_ counter, raised by
 * a Showing guard around every programmatic write, keeps those writes from being reported as
 * typing.
 */
#include "records/field_binding.h"

#include "records/text_width.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace {
// Scope guard that raises the counter for its lifetime; a count rather than a flag lets shows nest
// and restores the previous level on every exit path.
struct Showing {
    explicit Showing(int &n) : n_(n) { ++n_; }
    ~Showing() { --n_; }
    int &n_;
};
} // namespace

FieldBinding::FieldBinding(QObject *parent) : QObject(parent) {}

void FieldBinding::add(QWidget *widget, const QString &field, int gbkWidth)
{
    widgets_.insert(field.toLower(), widget);
    if (gbkWidth > 0) {
        // The tighter limit wins: a widget already limited to 10 bytes, bound to a column of 20
        // GBK bytes, stays at 10.
        const int own = TextWidth::limitOf(widget);
        TextWidth::limitWidget(widget, own > 0 ? qMin(own, gbkWidth) : gbkWidth);
    }
    watch(widget, field);
}

QVariant FieldBinding::read(QWidget *w)
{
    if (auto *cb = qobject_cast<QCheckBox *>(w))
        return cb->isChecked();
    if (auto *le = qobject_cast<QLineEdit *>(w))
        return le->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(w))
        return te->toPlainText();
    // QDateEdit is tested before QDateTimeEdit because it derives from it; the editor's minimum
    // date stands for an empty value.
    if (auto *de = qobject_cast<QDateEdit *>(w))
        return de->date() == de->minimumDate() ? QVariant() : QVariant(de->date());
    if (auto *dte = qobject_cast<QDateTimeEdit *>(w))
        return dte->dateTime() == dte->minimumDateTime() ? QVariant() : QVariant(dte->dateTime());
    const QByteArray prop = w->metaObject()->userProperty().name();
    return w->property(prop.constData());
}

void FieldBinding::write(QWidget *w, const QVariant &v)
{
    // Null shows as empty text; a non-editable combo with no item matching the text gets index -1
    // and shows nothing.
    const QString text = v.isNull() ? QString() : v.toString();
    if (auto *cb = qobject_cast<QCheckBox *>(w)) {
        cb->setChecked(!v.isNull() && v.toBool());
    } else if (auto *le = qobject_cast<QLineEdit *>(w)) {
        // Setting the text only when it differs leaves the cursor position and selection alone in
        // the widget being typed into.
        if (le->text() != text)
            le->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
        if (pe->toPlainText() != text)
            pe->setPlainText(text);
    } else if (auto *te = qobject_cast<QTextEdit *>(w)) {
        if (te->toPlainText() != text)
            te->setPlainText(text);
    } else if (auto *de = qobject_cast<QDateTimeEdit *>(w)) {
        // A null or unreadable value sets the minimum date-time, which read turns back into null,
        // so an empty date survives a write and read.
        if (v.isNull() || (!v.toDateTime().isValid() && !v.toDate().isValid()))
            de->setDateTime(de->minimumDateTime());
        else
            de->setDateTime(v.toDateTime().isValid() ? v.toDateTime() : QDateTime(v.toDate(), QTime()));
    } else if (auto *sb = qobject_cast<QSpinBox *>(w)) {
        sb->setValue(v.toInt());
    } else {
        const QByteArray prop = w->metaObject()->userProperty().name();
        w->setProperty(prop.constData(), v);
    }
}

void FieldBinding::show(const std::function<QVariant(const QString &)> &valueOf)
{
    Showing s(showing_);
    for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it)
        if (QWidget *w = it.value())
            write(w, valueOf ? valueOf(it.key()) : QVariant());
}

void FieldBinding::showField(const QString &field, const QVariant &value)
{
    Showing s(showing_);
    if (QWidget *w = widgetOf(field))
        write(w, value);
}

void FieldBinding::watch(QWidget *widget, const QString &field)
{
    QPointer<QWidget> guard(widget);
    // The QPointer makes a widget destroyed while still connected be ignored; typed also returns
    // during a show and when no edited handler is set.
    auto typed = [this, field, guard](const QString &text) {
        if (showing_ > 0 || !guard || !edited)
            return;
        edited(field, guard, text);
    };
    if (auto *le = qobject_cast<QLineEdit *>(widget)) {
        connect(le, &QLineEdit::textEdited, this, typed);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable() && combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, typed);
        // activated fires only on the user's choice and not on setCurrentIndex, so a non-editable
        // combo reports only real selections.
        connect(combo, &QComboBox::activated, this, [combo, typed](int) { typed(combo->currentText()); });
    } else if (auto *cb = qobject_cast<QCheckBox *>(widget)) {
        // Check boxes and date edits pass no text; the receiver reads the widget's value itself.
        connect(cb, &QCheckBox::clicked, this, [typed](bool) { typed(QString()); });
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(widget)) {
        // textChanged fires on programmatic changes as well; the showing_ test in typed filters
        // out the ones made by write.
        connect(pe, &QPlainTextEdit::textChanged, this, [pe, typed] { typed(pe->toPlainText()); });
    } else if (auto *te = qobject_cast<QTextEdit *>(widget)) {
        connect(te, &QTextEdit::textChanged, this, [te, typed] { typed(te->toPlainText()); });
    } else if (auto *de = qobject_cast<QDateTimeEdit *>(widget)) {
        connect(de, &QDateTimeEdit::dateTimeChanged, this, [typed](const QDateTime &) { typed(QString()); });
    } else if (auto *sb = qobject_cast<QSpinBox *>(widget)) {
        connect(sb, &QSpinBox::valueChanged, this, [typed](int v) { typed(QString::number(v)); });
    }
}
