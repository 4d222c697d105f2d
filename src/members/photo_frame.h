#pragma once

#include <QByteArray>
#include <QFrame>

class QLabel;
class QStackedLayout;

// The frame that shows a member's photo, stretched to its size. While the
// camera runs, its live preview takes the frame's place (setPreview).
class PhotoFrame : public QFrame {
    Q_OBJECT
public:
    explicit PhotoFrame(QWidget *parent = nullptr);

    // Shows the picture held in `bytes` (BMP, or any format Qt reads); empty
    // bytes or bytes that hold no picture leave the frame blank.
    void setPhoto(const QByteArray &bytes);
    void clear();
    const QByteArray &photo() const { return photo_; }
    bool hasPicture() const;

    // Puts a live preview widget over the frame (the frame owns it), or
    // removes it again with nullptr.
    void setPreview(QWidget *preview);
    QWidget *preview() const { return preview_; }

private:
    QStackedLayout *stack_ = nullptr;
    QLabel *picture_ = nullptr;
    QWidget *preview_ = nullptr;
    QByteArray photo_;
};
