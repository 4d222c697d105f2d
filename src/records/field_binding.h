#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// The widgets bound to the fields of a cursor's current row: shows values in
// them and reports typing. Supported: QLineEdit, QComboBox, QCheckBox,
// QPlainTextEdit, QTextEdit, QDateEdit, QDateTimeEdit, QSpinBox. A text
// widget is held to its column's width in GBK bytes.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    explicit FieldBinding(QObject *parent = nullptr);

    void add(QWidget *widget, const QString &field, int gbkWidth);
    // Shows every bound field's value (valueOf == nullptr: clears them).
    void show(const std::function<QVariant(const QString &)> &valueOf);
    void showField(const QString &field, const QVariant &value);
    QWidget *widgetOf(const QString &field) const { return widgets_.value(field.toLower()); }
    bool isShowing() const { return showing_ > 0; }

    // A widget's value as the buffer takes it (a date at the editor's minimum is null).
    static QVariant read(QWidget *widget);
    static void write(QWidget *widget, const QVariant &value);

    // Typing into a bound widget: the field, the widget, the text typed.
    std::function<void(const QString &field, QWidget *widget, const QString &text)> edited;

private:
    void watch(QWidget *widget, const QString &field);
    QHash<QString, QPointer<QWidget>> widgets_; // by lower-case field name
    int showing_ = 0;
};
