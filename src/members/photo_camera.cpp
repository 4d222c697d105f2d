/*
 * Wraps the Qt Multimedia camera for the photo panel. start() builds a capture session on the
 * first video input, with its preview placed in a PhotoFrame, and capture() asks for one image.
 * The captured image is converted to BMP bytes and the session is stopped. The bytes then go out
 * through captured, or failed is emitted when the conversion gives nothing. Without
 * MEMBERCARD_HAVE_MULTIMEDIA, every start and capture fails with a message.
 */
#include "members/photo_camera.h"

#include "members/member_photo.h"
#include "members/photo_frame.h"

#ifdef MEMBERCARD_HAVE_MULTIMEDIA
#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoWidget>
#endif

namespace {
QString noCamera()
{
    return QStringLiteral("未找到摄像头，无法拍照。");
}
} // namespace

PhotoCamera::PhotoCamera(QObject *parent) : QObject(parent) {}

PhotoCamera::~PhotoCamera()
{
    stop();
}

bool PhotoCamera::available()
{
#ifdef MEMBERCARD_HAVE_MULTIMEDIA
    return !QMediaDevices::videoInputs().isEmpty();
#else
    return false;
#endif
}

bool PhotoCamera::start(PhotoFrame *frame, QString *error)
{
#ifdef MEMBERCARD_HAVE_MULTIMEDIA
    // Any earlier session is stopped first, so pressing 拍照 again starts afresh.
    stop();
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty() || !frame) {
        if (error)
            *error = noCamera();
        return false;
    }
    frame_ = frame;
    session_ = new QMediaCaptureSession(this);
    camera_ = new QCamera(inputs.first(), this);
    imageCapture_ = new QImageCapture(this);
    session_->setCamera(camera_);
    session_->setImageCapture(imageCapture_);
    auto *preview = new QVideoWidget;
    preview->setObjectName(QStringLiteral("cameraPreview"));
    session_->setVideoOutput(preview);
    frame->setPreview(preview);
    connect(imageCapture_, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
        const QByteArray bmp = MemberPhoto::toBmp(image);
        // stop() runs inside imageCaptured, which is why it releases the objects with deleteLater.
        // They are deleted once control returns to the event loop, not while the signal is still
        // being delivered.
        stop();
        if (bmp.isEmpty())
            emit failed(QStringLiteral("摄像头没有给出图像，照片未改变。"));
        else
            emit captured(bmp);
    });
    // A capture error keeps the camera running, so 保存 can be tried again; a camera error stops it.
    connect(imageCapture_, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) {
                emit failed(QStringLiteral("拍照失败：%1").arg(text));
            });
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        stop();
        emit failed(QStringLiteral("摄像头出错：%1").arg(text));
    });
    camera_->start();
    // running_ is set without waiting for the camera to become active; capture() checks readiness
    // separately.
    running_ = true;
    return true;
#else
    Q_UNUSED(frame);
    if (error)
        *error = noCamera();
    return false;
#endif
}

bool PhotoCamera::capture(QString *error)
{
#ifdef MEMBERCARD_HAVE_MULTIMEDIA
    if (!running_ || !imageCapture_) {
        if (error)
            *error = QStringLiteral("请先点击“拍照”打开摄像头。");
        return false;
    }
    if (!imageCapture_->isReadyForCapture()) {
        if (error)
            *error = QStringLiteral("摄像头尚未就绪，请稍后再保存。");
        return false;
    }
    imageCapture_->capture();
    return true;
#else
    if (error)
        *error = QStringLiteral("请先点击“拍照”打开摄像头。");
    return false;
#endif
}

void PhotoCamera::stop()
{
#ifdef MEMBERCARD_HAVE_MULTIMEDIA
    if (camera_)
        camera_->stop();
    if (frame_)
        frame_->setPreview(nullptr);
    if (imageCapture_)
        imageCapture_->deleteLater();
    if (camera_)
        camera_->deleteLater();
    if (session_)
        session_->deleteLater();
    imageCapture_ = nullptr;
    camera_ = nullptr;
    session_ = nullptr;
#endif
    running_ = false;
}
