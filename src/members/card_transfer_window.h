#pragma once

#include "members/card_operation_window.h"

class PhotoCamera;
class QPushButton;

// "会员卡转让" (TF_memzr): the card found keeps its number, class, balances and
// password; the new holder's data typed into the panel replace the old
// holder's, and the class's transfer fee is charged. The photo commands take
// or import the new holder's photo and store it at once.
class CardTransferWindow : public CardOperationWindow {
    Q_OBJECT
public:
    explicit CardTransferWindow(AppContext &ctx, QWidget *parent = nullptr);

    void transfer();    // "转让"
    void takePhoto();   // "拍照": live preview in the photo frame
    void savePhoto();   // "保存": takes the frame and stores it
    void importPhoto(); // "导入": asks for a file
    // Stores the picture in `path` as the member's photo; a clear message when it is no picture.
    void importPhotoFile(const QString &path);

private:
    void storePhoto(const QByteArray &bmp);

    PhotoCamera *camera_ = nullptr;
};
