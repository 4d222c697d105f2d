// The database layer is the lowest one: nothing in src/db may know the
// program's shell, its feature folders or its sample data.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class Tst_Layering : public QObject
{
    Q_OBJECT

private slots:
    void databaseLayerIncludesOnlyItself();
};

void Tst_Layering::databaseLayerIncludesOnlyItself()
{
    // MEMBERCARD_SOURCE_DIR is a string literal, joined with "/src" by the compiler.
    const QString root = QStringLiteral(MEMBERCARD_SOURCE_DIR "/src");
    QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Every folder of src except db itself becomes a forbidden include prefix. The check for app
    // makes sure the listing really found the source tree.
    folders.removeAll(QStringLiteral("db"));
    QVERIFY(folders.contains(QStringLiteral("app")));
    // Matches lines such as #include "app/x.h" or #include <app/x.h>, with optional spaces around
    // #. MultilineOption lets ^ match at the start of any line of a file.
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<](%1)/").arg(folders.join(QLatin1Char('|'))),
                                     QRegularExpression::MultilineOption);
    QStringList offending;
    int files = 0;
    QDirIterator it(root + QStringLiteral("/db"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = include.globalMatch(text);
        while (m.hasNext())
            offending << QFileInfo(f.fileName()).fileName() + QStringLiteral(": ") + m.next().captured(0).trimmed();
    }
    // More than ten files read shows the iterator walked the db folder, so an empty result does
    // not come from a wrong path.
    QVERIFY(files > 10);
    QVERIFY2(offending.isEmpty(), qPrintable(offending.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(Tst_Layering)
#include "tst_layering.moc"
