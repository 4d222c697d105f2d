#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QImage;

// Member photos are stored in m_memmsg.m_image as the bytes of a BMP file.
// A picture file (BMP, PNG or JPEG) or a camera frame becomes such bytes here,
// scaled down to at most kMaxSide pixels on its long side.
namespace MemberPhoto {

constexpr int kMaxSide = 640;

// BMP bytes of the image, scaled down (keeping its proportions) when its long
// side exceeds kMaxSide; empty for a null image.
QByteArray toBmp(const QImage &image);

// Reads a picture file. A file that cannot be read or holds no BMP, PNG or
// JPEG picture gives nothing and a message for the operator in `error`.
std::optional<QByteArray> fromFile(const QString &path, QString *error);

// Filter for the file dialog of "导入".
QString fileFilter();

} // namespace MemberPhoto
