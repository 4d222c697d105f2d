/*
 * Turns a picture file or an in-memory image into the BMP bytes stored as a member photo. Both
 * paths end in toBmp, which shrinks large images and normalises the pixel format before encoding.
 * fromFile reports each failure to the operator through the optional error string instead of
 * throwing.
 */
#include "members/member_photo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace MemberPhoto {

QByteArray toBmp(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage out = image;
    // Only images larger than the limit are scaled. For example, 1280×960 becomes 640×480; smaller
    // images keep their size.
    if (qMax(out.width(), out.height()) > kMaxSide)
        out = out.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (out.hasAlphaChannel() || out.format() != QImage::Format_RGB32)
        out = out.convertToFormat(QImage::Format_RGB32); // a plain 32-bit bitmap, no alpha
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "BMP"))
        return {};
    return bytes;
}

std::optional<QByteArray> fromFile(const QString &path, QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
        return fail(QStringLiteral("无法读取文件“%1”。").arg(name));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The format is taken from the file's content, not its extension, so a PNG named .bmp is still
    // accepted and a renamed text file is refused.
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "png" && format != "jpeg" && format != "jpg")
        return fail(QStringLiteral("“%1”不是图片文件（BMP、PNG 或 JPEG），照片未改变。").arg(name));
    const QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("“%1”不是图片文件（BMP、PNG 或 JPEG），照片未改变。").arg(name));
    const QByteArray bmp = toBmp(image);
    if (bmp.isEmpty())
        return fail(QStringLiteral("“%1”无法转换为位图，照片未改变。").arg(name));
    return bmp;
}

QString fileFilter()
{
    return QStringLiteral("图片 (*.bmp *.png *.jpg *.jpeg);;Bitmaps (*.bmp)");
}

} // namespace MemberPhoto
