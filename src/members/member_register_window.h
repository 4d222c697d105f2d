#pragma once

#include "members/member_register.h"
#include "records/record_window.h"

#include <QByteArray>

class PhotoCamera;
class PhotoFrame;
class QAction;
class QComboBox;
class QLineEdit;

// "会员信息": the member register. A record window over m_memmsg (a large
// table: a page of rows at a time, moves by keyset, a find box that goes to a
// member through the indexes). The class chosen fills the fee boxes and the
// validity and count of the row; "保存" stamps the registration dates and
// stores the row with its two fee rows in one transaction. Every store is
// checked first (card number, password confirmation, fee boxes) and the fee
// totals are shown. The photo comes from the camera or a picture file.
class MemberRegisterWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit MemberRegisterWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *members() const { return members_; }

    // Toolbar and photo commands, as their buttons run them.
    void readCard();
    void save();
    void remove();
    // Goes to the first member whose card number, name or mobile (the chosen
    // criterion) equals the find box; false when nobody has it.
    bool find();
    void takePhoto();
    void savePhoto();
    // Loads a picture file into the photo and stores the row.
    void importPhotoFile(const QString &path);

private:
    void createLayout();
    QWidget *createFindBar();
    QWidget *createPhotoPanel();
    QWidget *createFeePanel();
    void fillPickLists() override;
    void showPhoto();
    // Stores the row with the photo `bmp` (the photo "保存" and "导入").
    void storePhoto(const QByteArray &bmp);
    RegistrationFeeTexts feeTexts() const;
    void showTotals(const RegistrationFees &fees);
    QString validate(const RecordCursor &cursor);
    void writeFees();

    RecordCursor *members_;
    PhotoFrame *photo_ = nullptr;
    PhotoCamera *camera_ = nullptr;
    QLineEdit *card_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLineEdit *confirmation_ = nullptr;
    QComboBox *classBox_ = nullptr;
    QComboBox *salesmanBox_ = nullptr;
    QComboBox *findBy_ = nullptr;
    QLineEdit *findText_ = nullptr;
    QLineEdit *cardFeeDue_ = nullptr;       // db_yssxf
    QLineEdit *membershipFeeDue_ = nullptr; // db_yjhf
    QLineEdit *totalDue_ = nullptr;         // db_ysje
    QLineEdit *cardFeeReceived_ = nullptr;  // db_sssxf
    QLineEdit *membershipFeeReceived_ = nullptr; // db_sshf
    QLineEdit *discount_ = nullptr;         // db_yhje
    ClassTerms terms_;
    RegistrationFees fees_;
    bool registering_ = false;  // "保存" is storing: the fee rows follow the row
    bool passwordTyped_ = false; // the password of the current row was typed into
};
