/*
 * Reads the ORVA section of an ini text into a Config. fromFile loads the bytes and decodes them
 * as UTF-8, or as GBK when UTF-8 fails and a GBK decoder exists, then hands the text to fromText.
 * fromText collects the section's keys through readSection and copies the known ones over the
 * defaults. locate returns the first existing candidate file, by default the one beside the
 * executable and then the machine-wide one.
 */
#include "app/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace {

// Skips blank lines and lines starting with ';' or '#'. Each bracketed line decides whether the
// lines after it belong to the wanted section, so a repeated [ORVA] header adds to the same table.
// Keys are lowercased so that lookups ignore case. A line with no '=', or one starting with '=',
// is dropped.
QHash<QString, QString> readSection(const QString &text, const QString &section)
{
    QHash<QString, QString> values;
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!values.contains(key)) // the first occurrence of a key counts
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace

Config Config::fromText(const QString &text)
{
    Config c;
    const auto v = readSection(text, QStringLiteral("ORVA"));
    // Looks keys up lowercased to match readSection. An absent key leaves the field at its
    // default, while a line such as "Driver=" sets it to the empty text.
    auto take = [&v](const char *key, QString &target) {
        const QString k = QString::fromLatin1(key).toLower();
        if (v.contains(k))
            target = v.value(k);
    };
    take("ServerName", c.serverName);
    take("LogPass", c.logPass);
    take("LogId", c.logId);
    take("Database", c.database);
    take("backpath", c.backpath);
    take("Driver", c.driver);
    take("CardReader", c.cardReader);
    return c;
}

Config Config::fromFile(const QString &path)
{
    if (path.isEmpty())
        return Config{};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Config{};
    const QByteArray bytes = f.readAll();
    // The file may be UTF-8 (with or without BOM) or, written on older desks, GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // hasError is checked once, after the whole array is decoded. When the platform offers no GBK
    // codec, the UTF-8 result is kept.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        if (gbk.isValid())
            text = gbk.decode(bytes);
    }
    return fromText(text);
}

QString Config::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orva.ini"));
}

QString Config::systemPath()
{
    return QStringLiteral("/etc/membercard/orva.ini");
}

QString Config::locate(const QStringList &candidates)
{
    // Candidates are tried in order, so the first one listed wins. isFile is true only for a file,
    // so a directory with that name is passed over.
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString Config::locate()
{
    return locate({defaultPath(), systemPath()});
}
