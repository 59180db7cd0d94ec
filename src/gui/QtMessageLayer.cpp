#include "QtMessageLayer.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

namespace {

struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonMap buttonMap[] = {
    {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},       {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort}, {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},
};

QString captionFor(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return QStringLiteral("Warning");
    case MsgDlgType::Error:
        return QStringLiteral("Error");
    case MsgDlgType::Information:
        return QStringLiteral("Information");
    case MsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case MsgDlgType::Plain:
        return QApplication::applicationName();
    }
    return {};
}

QMessageBox::Icon iconFor(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    case MsgDlgType::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Icons and types from the name and the directory entry alone. The usual
// provider reads a file's first bytes to learn its type, and that open and
// close of the database's files would release every lock SQLite holds on
// them: record locks belong to the whole process.
class EntryIconProvider final : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QList<QMimeType> types = m_mimeTypes.mimeTypesForFileName(info.fileName());
        if (!types.isEmpty()) {
            const QIcon themed = QIcon::fromTheme(
                types.first().iconName(), QIcon::fromTheme(types.first().genericIconName()));
            if (!themed.isNull())
                return themed;
        }
        return icon(File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Drive");
        if (info.isDir())
            return QStringLiteral("Folder");
        if (!info.isFile())
            return info.isSymLink() ? QStringLiteral("Shortcut") : QStringLiteral("Unknown");
        const QList<QMimeType> types = m_mimeTypes.mimeTypesForFileName(info.fileName());
        if (types.isEmpty())
            return QStringLiteral("File");
        return types.first().comment().isEmpty() ? types.first().name() : types.first().comment();
    }

private:
    QMimeDatabase m_mimeTypes;
};

// Qt's own dialog with the provider above. A desktop's native dialog runs in
// this process too and learns types by reading the files, so none is made:
// not even one left unshown, which would list the folder all the same.
QString runFileDialog(QFileDialog::AcceptMode mode, const QString& caption, const QString& folder,
                      const QString& filter) {
    EntryIconProvider provider; // outlives the dialog's model
    const bool noNative = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QFileDialog dialog(nullptr, caption, folder, filter);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, noNative);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Before the event loop runs: the folder's entries reach the model only
    // through it.
    dialog.setIconProvider(&provider);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

int QtMessageLayer::messageDlg(const QString& text, MsgDlgType type, int buttons, int) {
    QMessageBox box(iconFor(type), captionFor(type), QString(text).replace('\r', '\n'));
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonMap& m : buttonMap)
        if (buttons & m.ours)
            qtButtons |= m.qt;
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap& m : buttonMap)
        if (m.qt == clicked)
            return m.ours;
    return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}

QString QtMessageLayer::openFileName(const QString& caption, const QString& folder,
                                     const QString& filter) {
    return runFileDialog(QFileDialog::AcceptOpen, caption, folder, filter);
}

QString QtMessageLayer::saveFileName(const QString& caption, const QString& folder,
                                     const QString& filter) {
    return runFileDialog(QFileDialog::AcceptSave, caption, folder, filter);
}

bool QtMessageLayer::chooseColour(int& colour) {
    const QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start);
    if (!chosen.isValid())
        return false;
    colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    return true;
}

void QtMessageLayer::beep() {
    QApplication::beep();
}
