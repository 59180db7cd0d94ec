/*
 * Builds a printed list of one account period's sessions and sends it to a printer, a print
 * preview or a PDF file. Each time the dialog is shown it fills its combo with account periods.
 * Print and Preview first call BuildSessionPrintMemo, which reads the chosen period's sessions
 * into a title, a period text and one line per session with a running total. PaintReport then lays
 * those lines out on A4 pages in millimetres, repeating the page header on each page. One
 * QPrinter, made on first use by SessionPrinter and released by a post routine, keeps the printer
 * and paper choices between printings. It turns to PDF output when no printer is installed, and
 * PDF output is painted in memory by WritePdf and saved through WriteExportFile.
 */
#include "SessionPrint.h"

#include "Bill.h"
#include "controls/ExportFile.h"
#include "controls/PeriodCombo.h"
#include "core/Extended.h"
#include "core/Periods.h"
#include "core/State.h"
#include "core/Totals.h"
#include "gui/DialogShow.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/StoreFiles.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The report's layout in millimetres, from the top left of the page within
// its 10 mm margins: a page header band of 41 mm, then the detail band
// whose memo holds the session lines.
constexpr double MarginMm = 10.0;
constexpr double HeaderBandMm = 41.0;
constexpr double MemoLeftMm = 5.3;
// The memo starts 2.6 mm below the header band, so 41 + 2.6 = 43.6 mm below the top margin.
constexpr double MemoTopMm = HeaderBandMm + 2.6;
constexpr double MemoWidthMm = 172.6;
// Together with the 10-point memo font's line spacing, this height decides how many lines
// PaintReport puts on a page.
constexpr double MemoHeightMm = 228.2;

// One column heading: its caption and its left edge in millimetres, drawn at HeadsTopMm on every
// page.
struct Head {
    const char* text;
    double leftMm;
};
// Only left edges are given, not widths. The memo lines sit under these headings only through the
// runs of spaces that BuildSessionPrintMemo puts between the fields.
constexpr Head Heads[] = {{"Date", 4.0},         {"Start time", 21.8}, {"End time", 53.6},
                          {"Time online", 80.0}, {"Cost", 114.4},      {"Total cost", 136.3}};
constexpr double HeadsTopMm = 31.75;

// Sizes are in points, which the painter turns into device units by the device's resolution, as
// perMm does for the millimetre positions.
QFont arial(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Text whose top left stands at (x, y) millimetres.
void drawAt(QPainter& painter, double perMm, double xMm, double yMm, const QString& text) {
    // Only the top left corner matters. The 190 × 30 mm box with TextDontClip lets longer text run
    // on. For example, at 1200 dpi perMm is about 47.24, so x = 4 mm lands about 189 device units
    // from the margin.
    painter.drawText(QRectF(xMm * perMm, yMm * perMm, 190.0 * perMm, 30.0 * perMm),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

// A function-local static, so the printer is made only when first asked for, and the post routine
// can reach the same pointer to reset it.
std::unique_ptr<QPrinter>& printerInstance() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

} // namespace

// The first call makes and sets up the printer. Later calls return it untouched, so whatever the
// set-up dialog or the preview changed is still there at the next print.
QPrinter& SessionPrinter() {
    std::unique_ptr<QPrinter>& printer = printerInstance();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Gone with the application, while its print plugins are still there.
        qAddPostRoutine([] { printerInstance().reset(); });
        // No printer here: the printed list becomes a PDF file.
        if (QPrinterInfo::availablePrinters().isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
        // PaintReport's millimetre positions count from the top left inside these 10 mm margins,
        // where the printer's painting area begins.
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                           QPageLayout::Millimeter));
        printer->setDocName(QStringLiteral("Wendrel"));
        printer->setCopyCount(1);
        printer->setDuplex(QPrinter::DuplexNone);
    }
    return *printer;
}

// The dialog writes its choices into the shared printer when it is accepted, so its result needs
// no handling here.
void RunPrinterSetup() {
    QPrintDialog dialog(&SessionPrinter(), QApplication::activeWindow());
    dialog.exec();
}

// Lays out the period choice on the left and a column of four buttons on the right, at a fixed
// size.
TSessionPrintForm::TSessionPrintForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SessionPrintForm"));
    setWindowTitle(QStringLiteral("Print Session Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QHBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Print options"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* options = new QVBoxLayout(GroupBox1);
    Label2 = new QLabel(QStringLiteral("Please select which account period you want to print :"),
                        GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    options->addWidget(Label2);
    AccountComboBox = new QComboBox(GroupBox1);
    AccountComboBox->setObjectName(QStringLiteral("AccountComboBox"));
    options->addWidget(AccountComboBox);
    layout->addWidget(GroupBox1, 1);

    auto* buttons = new QVBoxLayout;
    // Ties each button member to its object name and caption, so that one loop creates them all
    // alike. The table order is the top-to-bottom order in the column.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
    } defs[] = {{&Button2, "Button2", "Printer &Setup"},
                {&Button4, "Button4", "&Preview"},
                {&Button3, "Button3", "&Print"},
                {&Button1, "Button1", "&Cancel"}};
    for (const auto& d : defs) {
        *d.button = new QPushButton(QLatin1String(d.caption), this);
        (*d.button)->setObjectName(QLatin1String(d.name));
        (*d.button)->setAutoDefault(false);
        buttons->addWidget(*d.button);
    }
    // One width for the column, with room either side of the longest label.
    int widest = 0;
    for (const auto& d : defs)
        widest = std::max(widest, (*d.button)->sizeHint().width());
    for (const auto& d : defs)
        (*d.button)->setMinimumWidth(widest + 2 * fontMetrics().averageCharWidth());
    Button3->setDefault(true);
    layout->addLayout(buttons);

    // The design size, or more where the desktop's font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(375, 132)));
    // The combo takes the room the dialog gives it: its periods are never
    // measured, however many.
    UseAccountPeriodModel(AccountComboBox);

    // Each button runs its handler through a lambda bound to this dialog, so the connection ends
    // with the dialog.
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Spontaneous show events come from the window system, for example when the window is restored.
// Only a show() refills the combo, so the chosen period is not reset under the user.
void TSessionPrintForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TSessionPrintForm::FormShow() {
    const AccountPeriodItemList items = FillAccountPeriods();
    // With two or more periods the last one is selected; for example, 5 items select index 4. With
    // fewer than two, -1 is passed.
    SetAccountPeriodItems(AccountComboBox, items, items.count() >= 2 ? int(items.count()) - 1 : -1);
    // Opened from the bill: the bill's period.
    if (BillForm && BillForm->isVisible())
        AccountComboBox->setCurrentIndex(BillForm->AccountComboBox->currentIndex());
}

// Replaces the title, the period text and all lines from the combo's current choice. Print and
// Preview call it before each use, so the report always follows the current selection.
void TSessionPrintForm::BuildSessionPrintMemo() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_lines.clear();
    m_title = QStringLiteral("Wendrel Session Information for User : ") + LoginName;
    m_period = AccountComboBox->currentText();
    QDate start, end;
    // The period's start and end dates come from the index together with the count, which matters
    // because the list's last entry is treated by position.
    AccountPeriodRange(AccountComboBox->currentIndex(), AccountComboBox->count(), start, end);
    // These are fixed runs of spaces, not tab stops, so the columns line up with Heads only while
    // each field keeps its usual width.
    const QString after8(8, QLatin1Char(' ')), after16(16, QLatin1Char(' ')),
        after18(18, QLatin1Char(' '));
    double total = 0;
    // Each line shows its own cost and the total of all sessions before it in the order read,
    // across days. For example, costs 0.50 then 1.25 give totals 0.50 and 1.75.
    for (const SessionDay& day : ReadSessionDays(start, end)) {
        for (const SessionRecord& session : day.Sessions) {
            total += session.Cost;
            m_lines << day.DateText + after8 + session.StartTime + after16 + session.EndTime +
                           after16 + OnlineIntegerToString(session.Seconds) + after16 +
                           FormatCurrency(session.Cost) + after18 + FormatCurrency(total);
        }
    }
    QApplication::restoreOverrideCursor();
}

// Paints the page header and that page's slice of m_lines for each page. It reads only members set
// by BuildSessionPrintMemo.
bool TSessionPrintForm::PaintReport(QPagedPaintDevice& Device) const {
    QPainter painter;
    if (!painter.begin(&Device))
        return false;
    // Device units per millimetre; for example, 1200 dpi / 25.4 ≈ 47.24.
    const double perMm = Device.logicalDpiY() / 25.4;
    const QFont memoFont = arial(10, false);
    // The spacing is measured against the device itself, so it is in the same units as perMm.
    const double lineHeight = QFontMetricsF(memoFont, &Device).lineSpacing();
    // The memo holds as many lines as its height takes; the rest continue
    // on further pages, each with the page header.
    const qsizetype perPage = qMax<qsizetype>(1, qsizetype(MemoHeightMm * perMm / lineHeight));
    // A ceiling division with at least one page, so an empty period still prints its header. For
    // example, 100 lines at 45 a page make 3 pages.
    const qsizetype pages = qMax<qsizetype>(1, (m_lines.size() + perPage - 1) / perPage);
    for (qsizetype page = 0; page < pages; ++page) {
        // begin() already opened the first page, so a new page is started only before the later
        // ones.
        if (page > 0)
            Device.newPage();
        painter.setFont(arial(10, true));
        drawAt(painter, perMm, 84.0, 0.7, QStringLiteral("Page - ") + QString::number(page + 1));
        painter.setFont(arial(18, true));
        drawAt(painter, perMm, 4.0, 6.6, m_title);
        painter.setFont(arial(12, true));
        drawAt(painter, perMm, 4.0, 19.2, m_period);
        for (const Head& head : Heads)
            drawAt(painter, perMm, head.leftMm, HeadsTopMm, QLatin1String(head.text));
        // A 0.44 mm black rule, 153.5 mm long, under the column headings.
        painter.fillRect(QRectF(4.0 * perMm, 37.9 * perMm, 153.5 * perMm, 0.44 * perMm), Qt::black);

        painter.setFont(memoFont);
        const QRectF memo(MemoLeftMm * perMm, MemoTopMm * perMm, MemoWidthMm * perMm,
                          MemoHeightMm * perMm);
        const qsizetype first = page * perPage;
        // The last page holds whatever lines are left, which can be fewer than perPage.
        const qsizetype last = qMin(m_lines.size(), first + perPage);
        for (qsizetype i = first; i < last; ++i) {
            painter.drawText(QRectF(memo.left(), memo.top() + double(i - first) * lineHeight,
                                    memo.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignTop, m_lines[i]);
        }
    }
    // Failures to begin or end painting are reported through the return value; the callers turn
    // them into messages.
    return painter.end();
}

// Rebuilds the report, then either paints it straight to the printer or, for a file name, writes a
// PDF file of it.
void TSessionPrintForm::Button3Click() {
    BuildSessionPrintMemo();
    QPrinter& printer = SessionPrinter();
    // In PDF output a file name is asked for on every print. The offered name is the last one
    // used, or the login name with " Session info.pdf".
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QString offered = printer.outputFileName();
        if (offered.isEmpty())
            offered = LoginName + QStringLiteral(" Session info.pdf");
        // An empty answer means the save dialog was cancelled, so nothing is printed.
        const QString typed = Messages().saveFileName(QString(), offered, QStringLiteral("*.pdf"));
        if (typed.isEmpty())
            return;
        // ".pdf" added to a name typed without it, as the chart's exports
        // get theirs.
        const QString fileName = WithDefaultExtension(typed, QStringLiteral("pdf"));
        if (fileName.isEmpty())
            return;
        // The name is kept on the printer, so the next print offers it again.
        printer.setOutputFileName(fileName);
    }
    // A file: no printer here, or printing to a file chosen in the set-up.
    const QString fileName = printer.outputFileName();
    if (fileName.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The cursor is restored before any message, so the error box does not show a wait cursor.
        const bool printed = PaintReport(printer);
        QApplication::restoreOverrideCursor();
        if (!printed)
            MessageDlg(QStringLiteral("Cannot print to %1.").arg(printer.printerName()),
                       MsgDlgType::Error, mbOK);
        return;
    }
    // When refuseStoreFile answers true, nothing is written and no further message comes from
    // here.
    if (StoreFiles::refuseStoreFile(fileName))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString reason;
    // Even a print-to-file chosen in the set-up goes through WritePdf rather than the printer's
    // own file output.
    const bool written = WritePdf(printer, fileName, &reason);
    QApplication::restoreOverrideCursor();
    if (written)
        MessageDlg(QStringLiteral("The session information was written to %1.").arg(fileName),
                   MsgDlgType::Information, mbOK);
    else
        MessageDlg(QStringLiteral("Cannot write %1: %2").arg(fileName, reason), MsgDlgType::Error,
                   mbOK);
}

// Paints the report as a PDF with the printer's resolution, page layout, title and creator, then
// hands the bytes to WriteExportFile.
bool TSessionPrintForm::WritePdf(const QPrinter& Printer, const QString& FileName,
                                 QString* Reason) const {
    // Refused before anything is made: a pipe or a device is no place for it.
    if (const QString problem = ExportTargetProblem(FileName); !problem.isEmpty()) {
        if (Reason)
            *Reason = problem;
        return false;
    }
    // Made whole in memory, on the printer's paper and resolution, then
    // written as every export is: a full disk leaves no cut-off PDF.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // With the printer's resolution and layout, perMm and the lines per page come out as they
        // would on that printer.
        writer.setResolution(Printer.resolution());
        writer.setPageLayout(Printer.pageLayout());
        writer.setTitle(Printer.docName());
        writer.setCreator(Printer.creator());
        if (!PaintReport(writer)) {
            if (Reason)
                *Reason = QStringLiteral("The PDF could not be made.");
            return false;
        }
    }
    // The success flag and any reason come straight from WriteExportFile.
    return WriteExportFile(FileName, pdf, Reason);
}

// Shows the preview on the shared printer. In PDF output, the preview's Print closes the preview
// and then runs the same path as the Print button.
void TSessionPrintForm::Button4Click() {
    BuildSessionPrintMemo();
    QPrinter& printer = SessionPrinter();
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for painting whenever it renders again, for example after a page set-up
    // change; the paint result is not used here.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PaintReport(*printer); });
    // Where printing makes a PDF file, the preview's own Print would write
    // straight into the file: it does what the Print button does instead.
    bool print = false;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // The caption is looked up in Qt's own translation context, so the matching Print action
        // is found in whatever language Qt is showing.
        const QString caption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* action : preview.findChildren<QAction*>()) {
            if (action->text() != caption)
                continue;
            // This drops every connection from the action to the preview, so the preview's own
            // printing no longer runs and only the lambda below answers the trigger.
            action->disconnect(&preview);
            connect(action, &QAction::triggered, &preview, [&] {
                print = true;
                preview.accept();
            });
        }
    }
    preview.exec();
    // Once the preview has closed, Button3Click rebuilds the report and asks for the file name.
    if (print)
        Button3Click();
}

// The same set-up dialog as RunPrinterSetup, but parented to this dialog.
void TSessionPrintForm::Button2Click() {
    QPrintDialog dialog(&SessionPrinter(), this);
    dialog.exec();
}

void TSessionPrintForm::Button1Click() {
    reject();
}

void registerSessionPrintDialog(DialogShow& dialogs) {
    // Each request makes a new dialog with no parent.
    dialogs.registerDialog(DialogId::SessionPrint, [] { return new TSessionPrintForm; });
}
