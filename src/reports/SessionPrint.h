#pragma once
// The printed session list: one account period's sessions, printed or
// previewed on A4 with a page header on every page.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class DialogShow;

class TSessionPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TSessionPrintForm(QWidget* parent = nullptr);

    void FormShow();
    // The report's title, period and lines from the period chosen.
    void BuildSessionPrintMemo();
    void Button3Click(); // Print
    void Button4Click(); // Preview
    void Button2Click(); // Printer Setup
    void Button1Click(); // Cancel

    // What BuildSessionPrintMemo made.
    QString ReportTitle() const { return m_title; }
    QString ReportPeriod() const { return m_period; }
    const QStringList& MemoLines() const { return m_lines; }

    // Paints the report on Device, page after page. False when the device
    // could not be painted on (a file that cannot be written).
    bool PaintReport(QPagedPaintDevice& Device) const;
    // The report as a PDF file on Printer's paper, written as every export
    // is (WriteExportFile). False with the reason in Reason.
    bool WritePdf(const QPrinter& Printer, const QString& FileName, QString* Reason) const;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* AccountComboBox = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_title;
    QString m_period = QStringLiteral("For period : ");
    QStringList m_lines;
};

// The one printer of the run: its choice of printer and paper stays from
// one printing to the next. Where no printer is installed it writes PDF
// files.
QPrinter& SessionPrinter();
// The printer's set-up dialog (the account window's Print Setup).
void RunPrinterSetup();

// Registers the dialog with the dialog show procedures.
void registerSessionPrintDialog(DialogShow& dialogs);
