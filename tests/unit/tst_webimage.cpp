/*
 * Builds web images from real files in temporary folders and checks the result byte by byte. An
 * image starts with a 4-byte address of the first directory entry, followed by each file's name, a
 * zero byte and its data, then padding and the 16-byte entries at the very end. The entries lie in
 * reverse order and are chained by address, and addresses count from WebImageBase. Most successful
 * builds go through checkImage, which recomputes this layout from the expected names and data;
 * other tests cover failures, links, the size limit, progress calls and the file listing helpers.
 */
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"

#include "webimage/WebImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// rel may name subfolders that do not exist yet, such as "img/sub/x.js"; the tests rely on
// WriteTestFile to create them.
void writeFile(const QString &root, const QString &rel, const QByteArray &data)
{
    WriteTestFile(root + QLatin1Char('/') + rel, data);
}

// Makes a pattern in which neighbouring bytes differ by 7 modulo 256. As 7 is odd, it repeats only
// after 256 bytes, so data stored a few bytes off does not compare equal. Different seeds keep the
// files of one test apart.
QByteArray filled(qsizetype n, char seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

quint32 le32(const QByteArray &image, qsizetype at)
{
    // The quint8 step matters where char is signed: a byte such as 0xFF would otherwise widen to
    // 0xFFFFFFFF and overwrite the higher bytes. Bytes 78 50 01 00 give 0x00015078.
    return quint32(quint8(image[at])) | quint32(quint8(image[at + 1])) << 8
         | quint32(quint8(image[at + 2])) << 16 | quint32(quint8(image[at + 3])) << 24;
}

ImageDirEntry entryOf(const QByteArray &image, int i)
{
    // Entry 0 is the last 16 bytes of the image, entry 1 the 16 before it, and so on. An index
    // outside the image gives an entry of all ones, so the comparison fails instead of the test
    // reading out of bounds.
    const auto e = readStruct(image, image.size() - 16 * (i + 1));
    return e.value_or(ImageDirEntry{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
}

// Checks everything the device relies on: header, chain, names, data, padding.
void checkImage(const WebImageResult &r, const QStringList &names, const QList<QByteArray> &data)
{
    // A failed check returns from this function only; the calling test is marked as failed but
    // runs on after the call.
    QVERIFY(r.ok());
    const QByteArray &img = r.webImage;
    const int n = names.size();
    QCOMPARE(r.webImageSize, img.size());
    QVERIFY(img.size() <= WebImageMaxSize);
    QCOMPARE(img.size() % 4, 0);
    QCOMPARE(r.files.size(), n);

    // Two positions move together: offset runs forward through names and data from just after the
    // first word, while next follows the chain of entries backward from the end of the image.
    qsizetype offset = 4;
    quint32 next = le32(img, 0);
    QCOMPARE(next, WebImageBase + quint32(img.size()) - 16);
    for (int i = 0; i < n; ++i) {
        const qsizetype at = img.size() - 16 * (i + 1);
        // The address reached through the chain must be the place where entry i is expected, so
        // both the links and the reverse order are checked.
        QCOMPARE(next, WebImageBase + quint32(at));
        const ImageDirEntry e = entryOf(img, i);
        QCOMPARE(r.files[i].entry, e);
        QCOMPARE(r.files[i].writeFileName, names[i]);
        QCOMPARE(e.fileAddr, WebImageBase + quint32(offset));
        // The stored name is Latin-1 with a closing zero byte, which also counts in the offset of
        // the data.
        const QByteArray stored = names[i].toLatin1() + '\0';
        QCOMPARE(img.mid(offset, stored.size()), stored);
        offset += stored.size();
        QCOMPARE(e.dataAddr, WebImageBase + quint32(offset));
        QCOMPARE(e.dataSize, quint32(data[i].size()));
        QCOMPARE(img.mid(offset, data[i].size()), data[i]);
        offset += data[i].size();
        next = e.lastAddr;
    }
    // The last file's entry ends the chain with address 0.
    QCOMPARE(next, 0u);
    const qsizetype dirStart = img.size() - 16 * n;
    // There is at least one padding byte: data ending on a multiple of 4 gets four zeros, not
    // none. The directory therefore starts on a multiple of 4 and is never directly against the
    // data.
    QVERIFY(dirStart - offset >= 1 && dirStart - offset <= 4);
    QCOMPARE(img.mid(offset, dirStart - offset), QByteArray(dirStart - offset, '\0'));
}

} // namespace

// Each test or row makes its own QTemporaryDir, removed when the function ends, so no files pass
// from one to the next.
class TestWebImage : public QObject
{
    Q_OBJECT

private slots:
    void singleFile();
    void twoFiles();
    void padding_data();
    void padding();
    void sizeLimit_data();
    void sizeLimit();
    void subfolders();
    void emptyFiles();
    void latin1Name();
    void failures_data();
    void failures();
    void linkToFolderNotFollowed();
    void linkToFileRead();
    void fileChangesAfterWalk_data();
    void fileChangesAfterWalk();
    void progress();
    void structBytesAndBounds();
    void makeFileList_data();
    void makeFileList();
    void makeFileListPath();
    void folderSize();
};

void TestWebImage::singleFile()
{
    QTemporaryDir dir;
    const QByteArray data = filled(100, 'a');
    writeFile(dir.path(), "index.html", data);

    const WebImageResult r = makeWebImage(dir.path());
    QVERIFY(r.ok());
    const QByteArray &img = r.webImage;
    // The name takes 11 + 1 bytes after the first word, so data runs from 16 to 116. Padding
    // brings that to 120, and one entry makes 136.
    QCOMPARE(img.size(), 136);
    // 86016 + 120 = 0x15078, little-endian.
    QCOMPARE(img.left(4), QByteArray::fromHex("78500100"));
    QCOMPARE(img.mid(4, 12), QByteArray("/index.html", 12));
    QCOMPARE(img.mid(16, 100), data);
    QCOMPARE(img.mid(116, 4), QByteArray(4, '\0'));
    // The entry's four fields in order: no next entry, the name at 0x15004, the data at 0x15010,
    // and 0x64 = 100 bytes of data.
    QCOMPARE(img.mid(120, 16), QByteArray::fromHex("00000000" "04500100" "10500100" "64000000"));
    QCOMPARE(entryOf(img, 0), (ImageDirEntry{0, WebImageBase + 4, WebImageBase + 16, 100}));
    checkImage(r, {"/index.html"}, {data});
}

void TestWebImage::twoFiles()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "a", "AAA");
    writeFile(dir.path(), "b", "BBBBB");

    const WebImageResult r = makeWebImage(dir.path());
    QVERIFY(r.ok());
    // Names and data fill 4 to 18: "/a" at 4, its data at 7, "/b" at 10, its data at 13. Padding
    // ends at 20, where the entry of "/b" lies, with that of "/a" at 36; 20 + 32 = 52.
    QCOMPARE(r.webImage.size(), 52);
    QCOMPARE(le32(r.webImage, 0), WebImageBase + 36);
    QCOMPARE(entryOf(r.webImage, 0), (ImageDirEntry{WebImageBase + 20, WebImageBase + 4, WebImageBase + 7, 3}));
    QCOMPARE(entryOf(r.webImage, 1), (ImageDirEntry{0, WebImageBase + 10, WebImageBase + 13, 5}));
    checkImage(r, {"/a", "/b"}, {"AAA", "BBBBB"});
}

void TestWebImage::padding_data()
{
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<int>("padding");
    // One file "/a": E = 4 + 3 + T.
    QTest::newRow("E=7") << 0 << 1;
    QTest::newRow("E=8 multiple of 4") << 1 << 4;
    QTest::newRow("E=9") << 2 << 3;
    QTest::newRow("E=10") << 3 << 2;
    QTest::newRow("E=12 multiple of 4") << 5 << 4;
}

void TestWebImage::padding()
{
    QFETCH(int, dataSize);
    QFETCH(int, padding);
    QTemporaryDir dir;
    // Data of 0xFF bytes stands out from the zeros, so padding that starts too early or too late
    // is seen.
    const QByteArray data(dataSize, '\xFF');
    writeFile(dir.path(), "a", data);

    const WebImageResult r = makeWebImage(dir.path());
    checkImage(r, {"/a"}, {data});
    // The first word takes 4 bytes and "/a" with its zero byte 3. The image is this end plus the
    // padding plus one 16-byte entry.
    const int E = 4 + 3 + dataSize;
    QCOMPARE(r.webImage.size(), E + padding + 16);
    QCOMPARE(r.webImage.mid(E, padding), QByteArray(padding, '\0'));
}

void TestWebImage::sizeLimit_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<qint64>("imageSize");
    // S is the length of the names with their zero bytes, T the total data size, E the end of the
    // data and D the start of the directory, the next multiple of 4 above E.
    QTest::addColumn<bool>("accepted");
    // One file "/a": image = D + 16, so T = 133096 gives E = 133103, D = 133104.
    QTest::newRow("exactly the limit") << QList<int>{133096} << qint64(133120) << true;
    // One more byte makes E a multiple of 4: the next size is 133124.
    QTest::newRow("one byte more") << QList<int>{133097} << qint64(133124) << false;
    // Three files "/a" "/b" "/c": S = 9, E = 13 + T, image = D + 48.
    QTest::newRow("three files at the limit") << QList<int>{40000, 50000, 43058} << qint64(133120) << true;
    // The extra byte moves E from 133071 to 133072, a multiple of 4, so a full four bytes of
    // padding follow and the image grows by 4.
    QTest::newRow("three files over") << QList<int>{40000, 50000, 43059} << qint64(133124) << false;
    QTest::newRow("far over") << QList<int>{200000} << qint64(200024) << false;
}

void TestWebImage::sizeLimit()
{
    QFETCH(QList<int>, sizes);
    QFETCH(qint64, imageSize);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QStringList names;
    QList<QByteArray> data;
    for (int i = 0; i < sizes.size(); ++i) {
        // Names run "/a", "/b", "/c", already in the order of the walk, so the lists can go to
        // checkImage unsorted.
        names << QStringLiteral("/") + QChar('a' + i);
        data << filled(sizes[i], char('0' + i));
        writeFile(dir.path(), names.last().mid(1), data.last());
    }

    const WebImageResult r = makeWebImage(dir.path());
    // The size is reported for a refused image too, so a user can be told how far over it is; only
    // the bytes are withheld.
    QCOMPARE(r.webImageSize, imageSize);
    if (accepted) {
        checkImage(r, names, data);
    } else {
        QCOMPARE(r.status, WebImageStatus::OverSize);
        QVERIFY(r.webImage.isEmpty());
    }
}

void TestWebImage::subfolders()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "index.html", "<html>");
    writeFile(dir.path(), "img/logo.gif", "GIF89a");
    writeFile(dir.path(), "img/sub/x.js", "js");
    writeFile(dir.path(), "z.txt", "zz");
    writeFile(dir.path(), ".hidden/h", "h");

    // Byte order of names within each folder, a folder's files in its place.
    const WebImageResult r = makeWebImage(dir.path() + "/");
    // "img" sorts before "index.html" because 'm' comes before 'n', so the whole img folder is
    // listed first. Hidden folders are included.
    checkImage(r, {"/.hidden/h", "/img/logo.gif", "/img/sub/x.js", "/index.html", "/z.txt"},
               {"h", "GIF89a", "js", "<html>", "zz"});
    // The folder was passed with a trailing slash, which must not be doubled in the real path.
    QCOMPARE(r.files[2].realFileName, dir.path() + "/img/sub/x.js");
}

void TestWebImage::emptyFiles()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "a", "");
    writeFile(dir.path(), "b", "123");
    writeFile(dir.path(), "c", "");

    const WebImageResult r = makeWebImage(dir.path());
    checkImage(r, {"/a", "/b", "/c"}, {"", "123", ""});
    QCOMPARE(r.files[0].entry.dataSize, 0u);
    // With no data between them, the first file's data address is also where the next file's name
    // begins.
    QCOMPARE(r.files[0].entry.dataAddr, r.files[1].entry.fileAddr);
    // E = 4 + 9 + 3 = 16: the last empty file's data address is where the padding starts.
    QCOMPARE(r.files[2].entry.dataAddr, WebImageBase + 16);
    QCOMPARE(r.webImage.size(), 20 + 48);
}

void TestWebImage::latin1Name()
{
    QTemporaryDir dir;
    writeFile(dir.path(), QStringLiteral("caf\u00e9.html"), "x");

    const WebImageResult r = makeWebImage(dir.path());
    checkImage(r, {QStringLiteral("/caf\u00e9.html")}, {"x"});
    QCOMPARE(r.webImage.mid(4, 11), QByteArray("/caf\xe9.html", 11)); // one byte per character
}

void TestWebImage::failures_data()
{
    // setup selects the files that failures() creates; named is the path the result must report.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<WebImageStatus>("status");
    QTest::addColumn<QString>("named"); // relative to the folder; "." is the folder itself

    QTest::newRow("empty folder") << "" << WebImageStatus::EmptyFolder << ".";
    QTest::newRow("only empty subfolders") << "dirs" << WebImageStatus::EmptyFolder << ".";
    QTest::newRow("missing folder") << "missing" << WebImageStatus::NoFolder << ".";
    QTest::newRow("name outside Latin-1") << "cjk" << WebImageStatus::BadName << QStringLiteral("sub/网页.html");
    QTest::newRow("dangling link") << "dangling" << WebImageStatus::Unreadable << "b.html";
    // A name the file system holds as bytes that are no text: leaving the
    // file out would give the device a site with a page missing.
    QTest::newRow("file name not UTF-8") << "notutf8" << WebImageStatus::BadName
                                         << QStringLiteral("sub/") + QFile::decodeName("M\xFCller.htm");
    QTest::newRow("folder name not UTF-8") << "dirnotutf8" << WebImageStatus::BadName
                                           << QFile::decodeName("d\xFF");
}

void TestWebImage::failures()
{
    QFETCH(QString, setup);
    QFETCH(WebImageStatus, status);
    QFETCH(QString, named);
    QTemporaryDir tmp;
    QString folder = tmp.path() + "/web";
    QVERIFY(QDir().mkpath(folder));
    if (setup == "dirs") {
        QVERIFY(QDir().mkpath(folder + "/x/y"));
    } else if (setup == "missing") {
        folder = tmp.path() + "/nothing";
    } else if (setup == "cjk") {
        writeFile(folder, "a.html", "a");
        writeFile(folder, QStringLiteral("sub/网页.html"), "b");
    } else if (setup == "notutf8" || setup == "dirnotutf8") {
        writeFile(folder, "a.html", "a");
        writeFile(folder, "z.html", "z");
        // Such names are made with POSIX calls on raw bytes, since a path held as text is encoded
        // again on its way to the file system. The expected names use QFile::decodeName to get the
        // text form of the same bytes.
        const QByteArray base = QFile::encodeName(folder);
        if (setup == "notutf8") {
            QVERIFY(QDir().mkpath(folder + "/sub"));
            const int fd = ::open((base + "/sub/M\xFCller.htm").constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "m", 1), ssize_t(1));
            ::close(fd);
        } else {
            QCOMPARE(::mkdir((base + "/d\xFF").constData(), 0755), 0);
            const int fd = ::open((base + "/d\xFF/x.html").constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
    } else if (setup == "dangling") {
        writeFile(folder, "a.html", "a");
        // The target is never created. The good files before and after the link show that one
        // unreadable file fails the whole build.
        QVERIFY(QFile::link(tmp.path() + "/gone.html", folder + "/b.html"));
        writeFile(folder, "c.html", "c");
    }

    const WebImageResult r = makeWebImage(folder);
    QCOMPARE(r.status, status);
    QVERIFY(!r.ok());
    QVERIFY(r.webImage.isEmpty());
    // These failures report size 0, while an image over the size limit reports the size it would
    // have had.
    QCOMPARE(r.webImageSize, 0);
    QVERIFY(r.files.isEmpty());
    const QString expected = named == "." ? folder : folder + "/" + named;
    QCOMPARE(r.fileName, expected);
    // Both variants of the message must name the path, or the user could not find the file at
    // fault.
    QVERIFY(webImageFailureText(r, false).contains(expected));
    QVERIFY(webImageFailureText(r, true).contains(expected));
}

void TestWebImage::linkToFolderNotFollowed()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "index.html", "i");
    writeFile(dir.path(), "sub/s.html", "s");
    // One link points at the root and one at its own parent folder; following either would make
    // the walk endless. They are skipped without an error.
    QVERIFY(QFile::link(dir.path(), dir.path() + "/loop"));
    QVERIFY(QFile::link(dir.path() + "/sub", dir.path() + "/sub/back"));

    const WebImageResult r = makeWebImage(dir.path());
    checkImage(r, {"/index.html", "/sub/s.html"}, {"i", "s"});
    QCOMPARE(::makeFileList(dir.path(), ".*").size(), 2);
    // The two files hold one byte each; the links add nothing to the sum.
    QCOMPARE(::folderSize(dir.path()), 2u);
}

void TestWebImage::linkToFileRead()
{
    QTemporaryDir tmp;
    writeFile(tmp.path(), "outside.txt", "linked content");
    writeFile(tmp.path(), "web/a.html", "a");
    QVERIFY(QFile::link(tmp.path() + "/outside.txt", tmp.path() + "/web/l.html"));

    // Unlike a link to a folder, a link to a file is read, and it is stored under the link's own
    // name, even when the target lies outside the folder.
    const WebImageResult r = makeWebImage(tmp.path() + "/web");
    checkImage(r, {"/a.html", "/l.html"}, {"a", "linked content"});
}

void TestWebImage::fileChangesAfterWalk_data()
{
    QTest::addColumn<int>("newSize");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("grows") << 1000 << true;
    QTest::newRow("shrinks") << 2 << true;
    QTest::newRow("empties") << 0 << true;
    QTest::newRow("grows past the limit") << 140000 << false;
}

void TestWebImage::fileChangesAfterWalk()
{
    QFETCH(int, newSize);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    writeFile(dir.path(), "a.html", filled(100, 'a'));
    writeFile(dir.path(), "b.html", filled(50, 'b'));
    const QByteArray changed = filled(newSize, 'c');

    // The walk is over when the window is told the build begins; change
    // the file in that very moment.
    const WebImageResult r = makeWebImage(dir.path(), [&](WebImagePhase phase) {
        // The callback runs inside makeWebImage, so the new content is on disk before the build
        // reads it. Sizes and addresses must come from the bytes read then, not from the 100 bytes
        // seen in the walk.
        if (phase == WebImagePhase::Building)
            writeFile(dir.path(), "a.html", changed);
    });
    if (accepted) {
        checkImage(r, {"/a.html", "/b.html"}, {changed, filled(50, 'b')});
    } else {
        QCOMPARE(r.status, WebImageStatus::OverSize);
        QVERIFY(r.webImage.isEmpty());
        // 140000 bytes of data alone exceed the limit, so the size has to be checked after reading
        // as well.
        QVERIFY(r.webImageSize > WebImageMaxSize);
    }
}

void TestWebImage::progress()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "a", "1");
    writeFile(dir.path(), "s/b", "2");
    writeFile(dir.path(), "s/t/c", "3");

    QList<WebImagePhase> phases;
    const WebImageResult r = makeWebImage(dir.path(), [&](WebImagePhase phase) { phases << phase; });
    QVERIFY(r.ok());
    // Six entries: a, s, s/b, s/t, s/t/c, then the walk is done.
    QCOMPARE(phases.size(), 6);
    // There is one call for each file and subfolder, but none for the starting folder.
    QCOMPARE(phases.count(WebImagePhase::Walking), 5);
    QCOMPARE(phases.last(), WebImagePhase::Building);

    int walked = 0;
    // The listing makes the same five calls but returns only the three files.
    QCOMPARE(::makeFileList(dir.path(), ".*", [&] { ++walked; }).size(), 3);
    QCOMPARE(walked, 5);
}

void TestWebImage::structBytesAndBounds()
{
    QByteArray buf(20, '\0');
    // Offset 4 is the last that fits, since 4 + 16 = 20 is the buffer's size. The odd-looking
    // values give each byte its own place, which shows that fields are stored low byte first.
    QVERIFY(writeStruct(buf, 4, ImageDirEntry{0x01020304, 0x0A0B0C0D, 0xFFFFFFFE, 7}));
    QCOMPARE(buf.mid(4, 16), QByteArray::fromHex("04030201" "0D0C0B0A" "FEFFFFFF" "07000000"));
    QCOMPARE(readStruct(buf, 4), std::optional<ImageDirEntry>(ImageDirEntry{0x01020304, 0x0A0B0C0D, 0xFFFFFFFE, 7}));
    QVERIFY(!readStruct(buf, 5).has_value());
    QVERIFY(!readStruct(buf, -1).has_value());
    QVERIFY(!readStruct(QByteArrayView(), 0).has_value());
    const QByteArray before = buf;
    QVERIFY(!writeStruct(buf, 5, ImageDirEntry{1, 2, 3, 4}));
    QVERIFY(!writeStruct(buf, -1, ImageDirEntry{1, 2, 3, 4}));
    // A refused write must leave the buffer untouched, not half written.
    QCOMPARE(buf, before);
}

void TestWebImage::makeFileList_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QStringList>("expected");
    // Byte order puts '.' before capitals and capitals before small letters; files in "s" come at
    // that folder's place.
    const QStringList all = {".htaccess", "A.HTML", "b.html", "c.htm", "d", "e.tar.html", "f.",
                             "s/g.Html", "s/h.css"};
    QTest::newRow("all") << ".*" << all;
    QTest::newRow("html ignoring case") << ".html" << QStringList{"A.HTML", "b.html", "e.tar.html", "s/g.Html"};
    // The extension is compared whole, so ".HTM" takes "c.htm" but not the ".html" files.
    QTest::newRow("upper-case filter") << ".HTM" << QStringList{"c.htm"};
    QTest::newRow("dot file is its own extension") << ".htaccess" << QStringList{".htaccess"};
    QTest::newRow("trailing dot") << "." << QStringList{"f."};
    QTest::newRow("no extension") << "" << QStringList{"d"};
    // "e.tar.html" has the extension ".html", counted from its last dot, so nothing matches here.
    QTest::newRow("last dot only") << ".tar" << QStringList{};
}

void TestWebImage::makeFileList()
{
    QFETCH(QString, ext);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    for (const char *name : {"b.html", "A.HTML", "c.htm", "d", "e.tar.html", ".htaccess", "f.", "s/h.css", "s/g.Html"})
        writeFile(dir.path(), name, "x");

    // The rows hold relative names because the temporary folder exists only once the test runs.
    // The comparison covers order too, and the files are created out of order on purpose.
    QStringList want;
    for (const QString &e : expected)
        want << dir.path() + "/" + e;
    QCOMPARE(::makeFileList(dir.path(), ext), want);
}

void TestWebImage::makeFileListPath()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "a.html", "x");
    const QStringList want = {dir.path() + "/a.html"};
    QCOMPARE(::makeFileList(dir.path(), ".*"), want);
    QCOMPARE(::makeFileList(dir.path() + "/", ".*"), want);
    // Spaces, tabs and line ends around the path are cut off before use.
    QCOMPARE(::makeFileList(" \t" + dir.path() + " \n\r", ".*"), want);
    QVERIFY(::makeFileList(dir.path() + "/missing", ".*").isEmpty());
    QVERIFY(::makeFileList(dir.path() + "/a.html", ".*").isEmpty()); // a file, not a folder
    // A path of blanks is empty once trimmed; adding a slash to it would list the whole file
    // system.
    QVERIFY(::makeFileList("  ", ".*").isEmpty()); // never the root
    QCOMPARE(makeWebImage(" ").status, WebImageStatus::NoFolder);
}

void TestWebImage::folderSize()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "a", filled(1000, 'a'));
    writeFile(dir.path(), ".b", filled(24, 'b'));
    writeFile(dir.path(), "s/t/c", filled(70000, 'c'));
    QVERIFY(QDir().mkpath(dir.path() + "/empty"));
    // 1000 + 24 + 70000: hidden files and nested folders count, empty folders add nothing. 70000
    // is also more than 16 bits can hold.
    QCOMPARE(::folderSize(dir.path()), 71024u);
    QCOMPARE(::folderSize(dir.path() + "/s"), 70000u);
    QCOMPARE(::folderSize(dir.path() + "/missing"), 0u);
}

// A QCoreApplication is enough, as no test opens a window.
QTEST_GUILESS_MAIN(TestWebImage)
#include "tst_webimage.moc"
