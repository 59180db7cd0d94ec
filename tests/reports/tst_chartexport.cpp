/*
 * Tests exporting a TChart as a bitmap, an enhanced metafile (EMF) and a Windows metafile (WMF)
 * through SaveChartPicture and ChartPictureBytes. Each test builds the same five-bar chart with
 * fill and checks what was written. The bitmap is compared with ToImage pixel for pixel. The EMF's
 * records are walked under the libUEMF checks, and both metafiles are drawn by outside readers
 * (wmf2gd, emf2svg-conv) and compared with the bitmap at the probes' points. main also serves as
 * the child process of writesRefusedByTheDisk: when ChildVariable is set it runs childMain instead
 * of the tests.
 */
#include "Namespace.h"
#include "ProgramWarnings.h"
#include "TestSupport.h"
#include "reports/Chart.h"
#include "reports/ChartExport.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

#include <uemf.h>
#include <uemf_safe.h>

#include <cstring>
#include <unistd.h>

namespace {

const QSize Size(466, 345);
const QColor Bars(40, 120, 220);
// Carries the test folder to the child process; main runs childMain instead of the tests whenever
// this variable is set and not empty.
constexpr const char* ChildVariable = "WENDREL_CHARTEXPORT_CHILD";

// Start and end colours are the same pale yellow, so the background is one flat colour that probes
// 5 and 6 can expect exactly. Marks are on, so value texts such as "52" appear in the exports.
void fill(TChart& chart, bool threeD) {
    chart.resize(Size);
    chart.GradientVisible = true;
    chart.GradientStartColor = QColor(255, 255, 200);
    chart.GradientEndColor = QColor(255, 255, 200);
    chart.View3D = threeD;
    chart.Series1.SeriesColor = Bars;
    chart.Series1.MarksVisible = true;
    chart.Title = QStringList{QStringLiteral("Online times for March"), QStringLiteral("Second")};
    chart.LeftAxisTitle = QStringLiteral("Time online (Minutes)");
    chart.BottomAxisTitle = QStringLiteral("Day");
    chart.Series1.Clear();
    const QList<double> values{60, 30, 45, 10, 52};
    for (int i = 0; i < values.size(); ++i)
        chart.Series1.Add(values[i], QString::number(i + 1));
}

// Points well inside areas of one colour: each bar's middle, and the plot's
// background between two bars.
QList<QPoint> probes(const TChart& chart) {
    const QRect area(QPoint(0, 0), Size);
    // Order matters: the tests index these points, with 0 to 4 the bars, 5 above bar 3 and 6 the
    // top-right corner.
    QList<QPoint> points;
    for (int i = 0; i < chart.Series1.Count(); ++i) {
        const QRectF bar = chart.BarRect(i, area);
        // A third of the height up from the bottom stays inside the bar's front face, clear of its
        // mark and, in 3-D, its top face.
        points << QPoint(qRound(bar.center().x()), qRound(bar.bottom() - bar.height() / 3));
    }
    const QRectF b3 = chart.BarRect(3, area);
    points << QPoint(qRound(b3.center().x()),
                     qRound(b3.top()) - 60); // above its mark, between grid lines
    points << QPoint(Size.width() - 8, 8);   // beside the title
    return points;
}

// Compares red, green and blue each within the tolerance and ignores alpha, since an outside
// reader may round or smooth colours by a few units.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QByteArray readAll(const QString& name) {
    QFile file(name);
    // A file that cannot be opened gives an empty array, so the callers' size and signature checks
    // fail instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts an SVG shows, in document order.
QStringList svgTexts(const QByteArray& svg) {
    QStringList texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return texts;
}

// types lists record types in file order, texts holds the strings decoded from EXTTEXTOUTW
// records, and problem stays empty only when the walk succeeded.
struct EmfRecords {
    QList<quint32> types;
    QStringList texts;
    QString problem;
};

// Walks the records as a reader must: each within the file, each passing
// the library's own checks, the last one EOF.
EmfRecords walkEmf(const QByteArray& bytes) {
    EmfRecords result;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Every record starts with an 8-byte type and size, so fewer than 8 remaining bytes cannot
        // hold even that.
        if (bytes.size() - at < 8) {
            result.problem = QStringLiteral("cut-off record at %1").arg(at);
            return result;
        }
        U_EMR emr;
        std::memcpy(&emr, bytes.constData() + at, sizeof emr);
        // A size must cover the 8-byte header, be a multiple of 4 and fit in what is left: at
        // offset 0 of a 100-byte file, 104 or 10 is rejected. at < size here, so the difference is
        // never negative.
        if (emr.nSize < 8 || emr.nSize % 4 || emr.nSize > quint64(bytes.size() - at)) {
            result.problem = QStringLiteral("bad size %1 at %2").arg(emr.nSize).arg(at);
            return result;
        }
        // The library's checks read the record in place: give it an aligned copy.
        QByteArray record = bytes.mid(at, emr.nSize);
        if (!U_emf_record_safe(record.data())) {
            result.problem = QStringLiteral("record type %1 at %2 fails the library's checks")
                                 .arg(emr.iType)
                                 .arg(at);
            return result;
        }
        result.types << emr.iType;
        if (emr.iType == U_EMR_EXTTEXTOUTW) {
            // offString counts from the record's start, so the characters are read from the
            // aligned copy; nChars is a count of UTF-16 units.
            const auto* text = reinterpret_cast<const U_EMREXTTEXTOUTW*>(record.constData());
            const auto* chars =
                reinterpret_cast<const char16_t*>(record.constData() + text->emrtext.offString);
            result.texts << QString::fromUtf16(chars, text->emrtext.nChars);
        }
        at += emr.nSize;
        // Stopping at EOF leaves any trailing bytes unread, so the check below can report them.
        if (emr.iType == U_EMR_EOF)
            break;
    }
    if (result.types.isEmpty() || result.types.last() != U_EMR_EOF)
        result.problem = QStringLiteral("no EOF record");
    else if (at != bytes.size())
        result.problem = QStringLiteral("bytes after EOF");
    return result;
}

// Inside a private mount namespace (see writesRefusedByTheDisk): a full
// tmpfs and a read-only one, each refusing the export in its own way.
int childMain(const QString& folder) {
    TChart chart;
    fill(chart, true);
    chart.resize(1200, 900); // a bitmap of about 3 MB, more than the full disk holds
    // Each of the two folders adds up to three failures, reported on stderr, which the parent
    // shows when the exit code is 1.
    int failures = 0;
    for (const QString& sub : {QStringLiteral("full"), QStringLiteral("readonly")}) {
        const QString name = folder + '/' + sub + QStringLiteral("/graph.bmp");
        QString error;
        if (SaveChartPicture(chart, name, ChartPictureFormat::Bitmap, &error)) {
            fprintf(stderr, "%s: saved\n", qPrintable(sub));
            ++failures;
        }
        if (error.isEmpty()) {
            fprintf(stderr, "%s: no reason given\n", qPrintable(sub));
            ++failures;
        }
        // Hidden is included so that a leftover temporary file whose name starts with a dot counts
        // as well.
        const QStringList left = QDir(folder + '/' + sub).entryList(QDir::Files | QDir::Hidden);
        if (!left.isEmpty()) {
            fprintf(stderr, "%s: left %s\n", qPrintable(sub), qPrintable(left.join(' ')));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

class TestChartExport : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    // Runs before each test, with cleanup after it, so each test writes into its own temporary
    // home and no file carries over.
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() { home.reset(); }

    // The bitmap is the chart's own picture, pixel for pixel, whatever the
    // name's extension.
    void bitmapIsTheChartsPicture() {
        TChart chart;
        fill(chart, true);
        // The .emf name with the Bitmap format checks that the format argument, not the extension,
        // decides the content, seen in the "BM" signature below.
        const QString name = home->file("Wendrel Report Graph.emf");
        QString error;
        QVERIFY2(SaveChartPicture(chart, name, ChartPictureFormat::Bitmap, &error),
                 qPrintable(error));
        const QByteArray bytes = readAll(name);
        QVERIFY(bytes.startsWith("BM"));
        const QImage image = QImage::fromData(bytes, "BMP");
        QCOMPARE(image.size(), Size);
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), chart.ToImage());
        const QList<QPoint> points = probes(chart);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(image.pixelColor(points[i]), Bars);
        QCOMPARE(image.pixelColor(points[5]), QColor(255, 255, 200));
        QCOMPARE(image.pixelColor(points[6]), QColor(255, 255, 200));
        // The saved file must not be readable by group or others: masking those bits leaves
        // nothing.
        QCOMPARE(QFile::permissions(name) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // The enhanced metafile: records that pass the library's checks, a
    // header whose bounds are the chart's, vector shapes and the texts, and
    // no bitmap at all.
    void enhancedMetafileRecords() {
        TChart chart;
        fill(chart, true);
        const QString name = home->file("graph.emf");
        QVERIFY(SaveChartPicture(chart, name, ChartPictureFormat::Emf));
        const QByteArray bytes = readAll(name);
        QVERIFY(bytes.size() > int(sizeof(U_EMRHEADER)));
        const EmfRecords records = walkEmf(bytes);
        QVERIFY2(records.problem.isEmpty(), qPrintable(records.problem));

        U_EMRHEADER header;
        std::memcpy(&header, bytes.constData(), sizeof header);
        QCOMPARE(header.emr.iType, quint32(U_EMR_HEADER));
        QCOMPARE(header.dSignature, quint32(U_ENHMETA_SIGNATURE));
        // nBytes must equal the file's length and nRecords the number of records the walk found,
        // EOF included.
        QCOMPARE(header.nBytes, quint32(bytes.size()));
        QCOMPARE(header.nRecords, quint32(records.types.size()));
        QCOMPARE(header.rclBounds.left, 0);
        QCOMPARE(header.rclBounds.top, 0);
        // The bounds are inclusive, so for a chart 466 wide the right edge is 465.
        QCOMPARE(header.rclBounds.right, Size.width() - 1);
        QCOMPARE(header.rclBounds.bottom, Size.height() - 1);
        // The frame is the same size at 96 dots per inch, in 0.01 mm.
        QVERIFY(qAbs(header.rclFrame.right - Size.width() * 2540 / 96) <= 2);

        // Five bars with a front each, a top and a side in 3-D, walls.
        QVERIFY(records.types.count(U_EMR_RECTANGLE) >= 5);
        // In 3-D each of the five bars adds a top and a side polygon, 10 in all, and the walls add
        // at least 2 more: 12.
        QVERIFY(records.types.count(U_EMR_POLYGON16) >= 2 * 5 + 2);
        QVERIFY(records.types.count(U_EMR_POLYLINE16) >= 5);
        // No raster record at all, since this chart has no background picture.
        QCOMPARE(records.types.count(U_EMR_STRETCHDIBITS), 0);
        QCOMPARE(records.types.count(U_EMR_BITBLT), 0);
        for (const QString& text :
             {QStringLiteral("Online times for March"), QStringLiteral("Second"),
              QStringLiteral("Time online (Minutes)"), QStringLiteral("Day"), QStringLiteral("52")})
            QVERIFY2(records.texts.contains(text), qPrintable(text));
    }

    // The background picture is the one bitmap in a metafile, and both
    // formats hold it whole.
    void backgroundPictureInMetafiles() {
        TChart chart;
        fill(chart, false);
        // With no bars nothing covers the picture, and exactly one bitmap record is expected.
        chart.Series1.Clear();
        chart.GradientVisible = false;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 255));
        chart.BackImage = picture;
        const EmfRecords records = walkEmf(ChartPictureBytes(chart, ChartPictureFormat::Emf));
        QVERIFY2(records.problem.isEmpty(), qPrintable(records.problem));
        QCOMPARE(records.types.count(U_EMR_STRETCHDIBITS), 1);

        const QString tool = findTool(QStringLiteral("wmf2gd"));
        QVERIFY(!tool.isEmpty());
        const QString name = home->file("picture.wmf");
        QVERIFY(SaveChartPicture(chart, name, ChartPictureFormat::Wmf));
        const QString png = home->file("picture.png");
        QCOMPARE(QProcess::execute(tool, {"-t", "png", "-o", png, name}), 0);
        const QImage drawn(png);
        // The 64 by 48 picture is centred, so a point 3 pixels off the middle still lies well
        // inside it whatever scale the reader draws at.
        const QPoint centre(drawn.width() / 2 + 3, drawn.height() / 2 + 3);
        QVERIFY(near(drawn.pixelColor(centre), QColor(255, 0, 255), 8));
        // Near the corner, outside the picture, the chart's plain background grey must show, not
        // magenta.
        QVERIFY(near(drawn.pixelColor(4, 4), QColor(0xDF, 0xDF, 0xDF), 8));
    }

    // The Windows metafile, drawn by an independent reader, shows the same
    // colours at the same places as the bitmap.
    void windowsMetafileReadBack() {
        const QString tool = findTool(QStringLiteral("wmf2gd"));
        QVERIFY2(!tool.isEmpty(), "wmf2gd (libwmf-bin) is needed to read the metafile back");
        for (const bool threeD : {false, true}) {
            TChart chart;
            fill(chart, threeD);
            // arg(threeD) puts 0 or 1 into the names, so the flat and deep passes write separate
            // files.
            const QString name = home->file(QStringLiteral("graph%1.wmf").arg(threeD));
            QVERIFY(SaveChartPicture(chart, name, ChartPictureFormat::Wmf));
            const QByteArray bytes = readAll(name);
            QVERIFY(bytes.startsWith(QByteArray::fromHex("d7cdc69a"))); // placeable
            const QString png = home->file(QStringLiteral("graph%1.png").arg(threeD));
            QProcess reader;
            reader.start(tool, {"-t", "png", "-o", png, name});
            QVERIFY(reader.waitForFinished(30000));
            QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
            const QImage drawn(png);

            QVERIFY(!drawn.isNull());
            const QImage bitmap = chart.ToImage();
            // The reader may draw at another scale; sx and sy map each probe point into its
            // picture, and the test requires that they differ by under 0.02 so the aspect is kept.
            const double sx = double(drawn.width()) / Size.width();
            const double sy = double(drawn.height()) / Size.height();
            QVERIFY(qAbs(sx - sy) < 0.02);
            for (const QPoint& p : probes(chart)) {
                const QColor want = bitmap.pixelColor(p);
                const QColor got = drawn.pixelColor(qRound(p.x() * sx), qRound(p.y() * sy));
                QVERIFY2(near(got, want, 8), qPrintable(QStringLiteral("(%1,%2): %3 not %4")
                                                            .arg(p.x())
                                                            .arg(p.y())
                                                            .arg(got.name(), want.name())));
            }
        }
    }

    // The enhanced metafile, drawn by an independent reader (emf2svg, then
    // Qt's SVG renderer): the same texts, a picture of the chart's size, and
    // the same colours at the same places as the bitmap.
    void enhancedMetafileReadBack() {
        const QString tool = findTool(QStringLiteral("emf2svg-conv"));
        QVERIFY2(!tool.isEmpty(), "emf2svg-conv (emf2svg) is needed to read the metafile back");
        for (const bool threeD : {false, true}) {
            TChart chart;
            fill(chart, threeD);
            const QString name = home->file(QStringLiteral("graph%1.emf").arg(threeD));
            QVERIFY(SaveChartPicture(chart, name, ChartPictureFormat::Emf));
            const QString svg = home->file(QStringLiteral("graph%1.svg").arg(threeD));
            QProcess reader;
            reader.start(tool, {"-i", name, "-o", svg});
            QVERIFY(reader.waitForFinished(30000));
            QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());

            const QStringList texts = svgTexts(readAll(svg));
            // The two title lines, both axis titles and the mark of the 52 bar must each come
            // through as an SVG text.
            for (const QString& text :
                 chart.Title + QStringList{chart.LeftAxisTitle, chart.BottomAxisTitle, "52"})
                QVERIFY2(texts.contains(text), qPrintable(text + " in " + texts.join('|')));

            QSvgRenderer renderer(svg);
            QVERIFY(renderer.isValid());
            // The reader takes the header's inclusive bounds as right - left.
            const QSize box = renderer.viewBox().size();
            QVERIFY2(qAbs(box.width() - Size.width()) <= 1 &&
                         qAbs(box.height() - Size.height()) <= 1,
                     qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
            // Filled white first, so parts the renderer leaves untouched read as white instead of
            // undefined pixels.
            QImage drawn(box, QImage::Format_RGB32);
            drawn.fill(Qt::white);
            {
                // The painter lives in its own block so that it finishes with the image before any
                // pixel is read.
                QPainter painter(&drawn);
                renderer.render(&painter);
            }
            const QImage bitmap = chart.ToImage();
            for (const QPoint& p : probes(chart)) {
                const QColor want = bitmap.pixelColor(p);
                const QColor got = drawn.pixelColor(p);
                QVERIFY2(near(got, want, 8), qPrintable(QStringLiteral("(%1,%2): %3 not %4")
                                                            .arg(p.x())
                                                            .arg(p.y())
                                                            .arg(got.name(), want.name())));
            }
        }
    }

    // A folder in the way or a folder that is not there: told why, and
    // nothing written.
    void failedSaveLeavesNothing() {
        TChart chart;
        fill(chart, false);
        // A directory already sits at the target path, so the save cannot create its file there.
        const QString folder = home->file("Wendrel Report Graph.wmf");
        QVERIFY(QDir().mkdir(folder));
        QString error;
        QVERIFY(!SaveChartPicture(chart, folder, ChartPictureFormat::Wmf, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        // The directory must still be empty afterwards: no partly written or temporary file was
        // left inside it.
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());

        error.clear();
        QVERIFY(!SaveChartPicture(chart, home->file("missing/graph.bmp"),
                                  ChartPictureFormat::Bitmap, &error));
        QVERIFY(!error.isEmpty());
        // The missing parent folder must not have been created by the failed save.
        QVERIFY(!QFileInfo::exists(home->file("missing")));
        // Nothing at all, hidden temporaries included, may remain in the test home.
        QCOMPARE(QDir(home->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A full disk and a read-only one, in a private mount namespace (root).
    void writesRefusedByTheDisk() {
        const QString unshare = findTool(QStringLiteral("unshare"));
        // Mounting needs root, and without unshare the private namespace cannot be set up, so the
        // test is skipped.
        if (geteuid() != 0 || unshare.isEmpty())
            QSKIP("needs root and unshare for private tmpfs mounts");
        const QString folder = home->path();
        // sh receives the application path as $0 and the folder as $1. set -e stops if any mkdir
        // or mount fails; a 256 KB tmpfs fills before the bitmap of about 3 MB is written, and a
        // read-only tmpfs refuses any new file. exec then replaces the shell with this test
        // program, which finds ChildVariable and runs childMain.
        const QString script =
            QStringLiteral("set -e; mkdir -p \"$1/full\" \"$1/readonly\"; "
                           "mount -t tmpfs -o size=256k tmpfs \"$1/full\"; "
                           "mount -t tmpfs -o ro tmpfs \"$1/readonly\"; exec \"$0\"");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildVariable, folder);
        child.setProcessEnvironment(env);
        // -m gives the child its own mount table, and private propagation keeps the two tmpfs
        // mounts from showing outside it; they go away when it exits.
        child.start(unshare, {"-m", "--propagation", "private", "sh", "-c", script,
                              QCoreApplication::applicationFilePath(), folder});
        QVERIFY(child.waitForFinished(60000));
        // Passes only on a normal exit with code 0; otherwise the child's stderr, which lists each
        // failed check, is shown.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A non-empty value means this process is the child started through unshare, so it runs the
    // disk checks instead of the test suite.
    const QString child = qEnvironmentVariable(ChildVariable);
    if (!child.isEmpty())
        return childMain(child);
    TestChartExport test;
    return runTests(&test, argc, argv);
}

#include "tst_chartexport.moc"
