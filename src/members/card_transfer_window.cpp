/*
 * Builds the transfer window on a CardOperationWindow that shows personal data and charges the
 * transfer fee. The toolbar gets "转让" and "关闭". A PhotoCamera and three buttons under the photo
 * handle the new holder's picture: "拍照" starts a preview in the panel's photo frame. "保存" asks the
 * camera to capture, and its captured signal delivers the bytes to storePhoto. "导入" reads a file
 * and takes the same route. storePhoto writes to the database before it updates the panel.
 * transfer sends the edited holder, if any, with the fee.
 */
#include "members/card_transfer_window.h"

#include "db/db_error.h"
#include "members/card_window_parts.h"
#include "members/member_photo.h"
#include "members/photo_camera.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>

namespace {

CardOperationWindow::Setup setup()
{
    CardOperationWindow::Setup s;
    s.className = QStringLiteral("TF_memzr");
    s.title = QStringLiteral("会员卡转让");
    s.panel.mode = MemberPanel::Mode::Personal;
    s.feeKind = CardOperations::FeeKind::Transfer;
    return s;
}

} // namespace

CardTransferWindow::CardTransferWindow(AppContext &ctx, QWidget *parent)
    : CardOperationWindow(ctx, setup(), parent)
{
    using namespace CardWindowParts;
    connect(addItem(bar(), QStringLiteral("TB_zr"), QStringLiteral("转让"), QStyle::SP_DialogApplyButton),
            &QAction::triggered, this, &CardTransferWindow::transfer);
    addCloseItem(bar(), this);

    // The camera is a child of the window, so Qt deletes it with the window.
    camera_ = new PhotoCamera(this);
    connect(camera_, &PhotoCamera::captured, this, &CardTransferWindow::storePhoto);
    // Camera failures are reported through the window's usual error box.
    connect(camera_, &PhotoCamera::failed, this, [this](const QString &message) { showError(message); });

    // The button strip is created without a parent and is handed to the panel by addBelowPhoto.
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [buttons, row](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, buttons);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    connect(button("btn_pz", QStringLiteral("拍照")), &QPushButton::clicked, this, &CardTransferWindow::takePhoto);
    connect(button("btn_bc", QStringLiteral("保存")), &QPushButton::clicked, this, &CardTransferWindow::savePhoto);
    connect(button("btn_dr", QStringLiteral("导入")), &QPushButton::clicked, this, &CardTransferWindow::importPhoto);
    panel()->addBelowPhoto(buttons);
}

void CardTransferWindow::transfer()
{
    if (!requireMember())
        return;
    try {
        std::optional<MemberInfo> holder;
        // A new holder is passed only when the panel was edited; otherwise holder stays empty.
        if (panel()->isEdited())
            holder = panel()->editedMember();
        operations().transfer(panel()->memberId(), holder, fees()->fee());
        reloadMember();
        // The fee boxes are reset only after the transfer and the reload both succeeded, so a
        // failed transfer keeps the entered fee.
        fees()->reset();
        showInfo(QStringLiteral("转让成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void CardTransferWindow::takePhoto()
{
    if (!requireMember())
        return;
    QString error;
    // start reports failure through error instead of throwing.
    if (!camera_->start(panel()->photoFrame(), &error))
        showError(error);
}

void CardTransferWindow::savePhoto()
{
    if (!requireMember())
        return;
    QString error;
    // A successful capture returns no picture here; the bytes arrive through the captured signal.
    if (!camera_->capture(&error))
        showError(error);
}

void CardTransferWindow::importPhoto()
{
    if (!requireMember())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入照片"), QString(),
                                                      MemberPhoto::fileFilter());
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        importPhotoFile(path);
}

void CardTransferWindow::importPhotoFile(const QString &path)
{
    // This check is repeated because this public method can be called directly with a path,
    // without the dialog.
    if (!requireMember())
        return;
    QString error;
    const auto bmp = MemberPhoto::fromFile(path, &error);
    // fromFile returns nothing when the file is no picture, and fills error with the reason.
    if (!bmp) {
        showError(error);
        return;
    }
    storePhoto(*bmp);
}

void CardTransferWindow::storePhoto(const QByteArray &bmp)
{
    // With no member this returns silently, with no message, because it also runs from the
    // camera's signal.
    if (!panel()->hasMember())
        return;
    try {
        // The photo is stored before it is shown, so a failed store leaves the panel's old photo
        // in place.
        operations().storePhoto(panel()->memberId(), bmp);
        panel()->setPhoto(bmp);
    } catch (const DbError &e) {
        showError(e.message());
    }
}
