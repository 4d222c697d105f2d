#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class PhotoFrame;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;

// The camera behind "拍照" and the photo "保存": the first camera of the
// machine shows a live preview in the photo frame; capture() takes the frame
// and hands it over as BMP bytes (captured), then stops the preview. Without a
// camera (or without Qt Multimedia in the build) start() refuses with a message.
class PhotoCamera : public QObject {
    Q_OBJECT
public:
    explicit PhotoCamera(QObject *parent = nullptr);
    ~PhotoCamera() override;

    // True when the machine has a camera this build can use.
    static bool available();

    // Starts the live preview over `frame`; false and a message when there is no camera.
    bool start(PhotoFrame *frame, QString *error);
    bool isRunning() const { return running_; }
    // Takes the current picture; `captured` or `failed` follows. False and a
    // message when no preview runs.
    bool capture(QString *error);
    // Stops the preview; the frame shows its photo again.
    void stop();

signals:
    void captured(const QByteArray &bmp);
    void failed(const QString &message);

private:
    bool running_ = false;
    QPointer<PhotoFrame> frame_;
#ifdef MEMBERCARD_HAVE_MULTIMEDIA
    QCamera *camera_ = nullptr;
    QImageCapture *imageCapture_ = nullptr;
    QMediaCaptureSession *session_ = nullptr;
#endif
};
