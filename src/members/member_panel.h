#pragma once

#include "members/member_info.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QVBoxLayout;
class PhotoFrame;

// The labelled member fields that the card-operation, deposit and withdrawal
// windows show for the member their lookup found, with the photo beside them.
// It holds the member shown (showMember) or nobody (clear); in the editable
// modes it also tells whether the operator typed into it and what he typed
// (editedMember). It reads and writes nothing itself.
class MemberPanel : public QWidget {
    Q_OBJECT
public:
    enum class Field {
        Name, Class, IdNumber, Sex, Education, Employer, Address, PostCode, Occupation, Phone, Mobile, Email,
        Birthday, Salesman, Remark,                  // the personal fields
        Registered, Validity, Balance, Voucher,      // the card data some windows add
        CardNumber, Expires, Status, Points, Spend, Count // further fields a window may ask for
    };
    enum class Mode {
        ReadOnly,      // every field read-only
        Personal,      // every field but the class accepts typing; sex is a pick list "男", "女"
        ClassChoice,   // only the class accepts a choice (an editable drop-down); sex shown as a pick list
    };
    struct Options {
        Mode mode = Mode::ReadOnly;
        bool cardData = false;              // add 注册日期, 有效期, 余额, 代金 after the personal fields
        bool photo = true;                  // the photo frame on the right
        QList<Field> fields;                // the fields in order; empty: personalFields() (+ card data)
        QMap<Field, QString> captions;      // captions other than the standard ones
        QMap<Field, QString> objectNames;   // object names other than the column names
        int columns = 2;                    // label/field pairs per row
    };

    explicit MemberPanel(const Options &options, QWidget *parent = nullptr);

    static QList<Field> personalFields();
    static QList<Field> cardDataFields();
    // Standard caption ("姓名：") and column (m_name) of a field.
    static QString caption(Field field);
    static QString column(Field field);

    // Shows a member; its photo too when the lookup read it.
    void showMember(const MemberInfo &member);
    // Empties every field and the photo: nobody is shown.
    void clear();

    bool hasMember() const { return member_.isValid(); }
    // The member as shown (as the lookup read him); invalid when nobody is shown.
    const MemberInfo &member() const { return member_; }
    qint64 memberId() const { return member_.id; }

    // True once the operator typed into a field since the member was shown.
    bool isEdited() const { return edited_; }
    // The member shown with what the operator typed into the editable fields.
    // A birthday left empty is a null date.
    MemberInfo editedMember() const;

    // The text a field shows.
    QString text(Field field) const;
    // The editor of a field (QLineEdit, QComboBox or QDateEdit), or nullptr.
    QWidget *editor(Field field) const;
    QLabel *label(Field field) const;

    // The class drop-down in the ClassChoice mode, else nullptr.
    QComboBox *classChoice() const { return classChoice_; }
    void setClassNames(const QStringList &names);

    PhotoFrame *photoFrame() const { return photo_; }
    // Shows other photo bytes for the member shown (after a photo was taken or loaded).
    void setPhoto(const QByteArray &bmp);
    // Places a widget (e.g. the photo buttons) under the photo frame.
    void addBelowPhoto(QWidget *widget);

signals:
    // The operator typed into a field (the first change after showMember sets isEdited()).
    void edited();
    // The operator chose or typed a class in the ClassChoice mode.
    void classTextChanged(const QString &text);

private:
    void createEditors();
    void fill(const MemberInfo &m);
    void markEdited();
    QString fieldValue(const MemberInfo &m, Field field) const;

    Options options_;
    QList<Field> fields_;
    QMap<Field, QWidget *> editors_;
    QMap<Field, QLabel *> labels_;
    QComboBox *classChoice_ = nullptr;
    PhotoFrame *photo_ = nullptr;
    QVBoxLayout *photoColumn_ = nullptr;
    MemberInfo member_;
    bool edited_ = false;
    bool filling_ = false;
};
