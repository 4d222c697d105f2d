#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Holds typed text to a width in GBK bytes (a Chinese character takes two),
// the width its column has. Every field and grid cell the record mechanism
// binds gets its column's width this way; plain dialogs use it directly.
namespace TextWidth {

// The text shown when typing beyond the width is refused or cut.
QString tooLongMessage(int bytes);

// A QLineEdit (or an editable combo box's line edit) refuses input that would
// make its text wider than `bytes`; a pasted text is cut to fit.
void limit(QLineEdit *edit, int bytes);
// A QPlainTextEdit cuts its text to `bytes` and says so.
void limit(QPlainTextEdit *edit, int bytes);
// Either of the above, or a combo box's line edit; other widgets are left alone.
void limitWidget(QWidget *widget, int bytes);
// The width set by limit(), 0 when none.
int limitOf(const QWidget *widget);

} // namespace TextWidth

// The validator behind TextWidth::limit(QLineEdit*).
class GbkWidthValidator : public QValidator {
    Q_OBJECT
public:
    GbkWidthValidator(int bytes, QObject *parent);
    int bytes() const { return bytes_; }
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    int bytes_;
};
