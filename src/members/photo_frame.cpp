/*
 * Shows a member's photo in a fixed 150×180 frame through a stacked layout whose first page is a
 * label holding the photo. setPreview adds a second page for a live preview and switches between
 * the two pages. setPhoto keeps the raw bytes apart from the pixmap it shows.
 */
#include "members/photo_frame.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>

PhotoFrame::PhotoFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("m_image"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(150, 180);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(2, 2, 2, 2);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("photo"));
    picture_->setScaledContents(true);
    picture_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(picture_);
}

void PhotoFrame::setPhoto(const QByteArray &bytes)
{
    photo_ = bytes;
    QPixmap pixmap;
    if (!bytes.isEmpty())
        pixmap.loadFromData(bytes);
    picture_->setPixmap(pixmap);
}

void PhotoFrame::clear()
{
    setPhoto({});
}

bool PhotoFrame::hasPicture() const
{
    // Tests the shown pixmap, not photo_: bytes Qt cannot read are still kept by setPhoto, but
    // this stays false.
    return !picture_->pixmap().isNull();
}

void PhotoFrame::setPreview(QWidget *preview)
{
    if (preview_) {
        stack_->removeWidget(preview_);
        preview_->deleteLater();
        preview_ = nullptr;
    }
    if (preview) {
        preview->setParent(this);
        preview_ = preview;
        stack_->addWidget(preview);
        stack_->setCurrentWidget(preview);
    } else {
        stack_->setCurrentWidget(picture_);
    }
}
