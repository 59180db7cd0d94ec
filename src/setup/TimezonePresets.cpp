/*
 * Runs the dialog that loads or removes named time-zone presets. Each opening by the program
 * refills the single-column list from ListTimeZonePresets, clears the selection and disables Load
 * and Remove until a row is chosen. Load, or a double click, adds PresetExtension to the chosen
 * name and closes accepted only when LoadTimeZonePresets reports success. Remove asks for
 * confirmation, deletes the preset and refills the list, which disables both buttons again.
 */
#include "TimezonePresets.h"

#include "controls/Named.h"
#include "controls/linklabel.h"
#include "core/PresetFile.h"
#include "core/Presets.h"
#include "core/State.h"
#include "gui/DialogShow.h"
#include "platform/MessageLayer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The maker's page of preset files.
const QString PresetPage = QStringLiteral("www.ostrafel.example/presets");

} // namespace

TTimeZonePresetsForm::TTimeZonePresetsForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TimeZonePresetsForm"));
    setWindowTitle(QStringLiteral("Presets"));

    PresetListView = named(new QTreeWidget(this), "PresetListView");
    PresetListView->setColumnCount(1);
    PresetListView->setHeaderLabels({QStringLiteral("Time-zone presets")});
    // No root decoration, so the flat names line up with the header.
    PresetListView->setRootIsDecorated(false);
    PresetListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PresetListView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorted by the core, without regard to case; the view's own sort
    // would go by case.
    PresetListView->header()->setSectionsClickable(false);
    PresetListView->header()->setSortIndicatorShown(false);
    PresetListView->header()->setStretchLastSection(false);
    // The column starts at 268 pixels inside a view at least 290 wide.
    PresetListView->setColumnWidth(0, 268);
    PresetListView->setMinimumWidth(290);
    // The selection stays visible when the list loses the focus.
    QPalette palette = PresetListView->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    PresetListView->setPalette(palette);

    Label27 = named(new QLabel(QStringLiteral("Download presets :"), this), "Label27");
    LinkLabel1 = named(new TLinkLabel(PresetPage, this), "LinkLabel1");
    LinkLabel1->SetLabelType(hmHTTP);
    QFont linkFont = LinkLabel1->font();
    linkFont.setUnderline(true);
    // The address is underlined and blue.
    LinkLabel1->SetFont(linkFont, Qt::blue);

    Button1 = named(new QPushButton(QStringLiteral("&Load"), this), "Button1");
    Button3 = named(new QPushButton(QStringLiteral("&Remove"), this), "Button3");
    Button2 = named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    // No button is auto-default, so Enter in the list does not press Load or Remove.
    for (QPushButton* button : {Button1, Button3, Button2})
        button->setAutoDefault(false);

    auto* download = new QHBoxLayout;
    download->addWidget(Label27);
    download->addWidget(LinkLabel1);
    download->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* top = new QHBoxLayout;
    top->addWidget(PresetListView);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(download);

    connect(PresetListView, &QTreeWidget::itemSelectionChanged, this,
            &TTimeZonePresetsForm::PresetListViewChange);
    connect(PresetListView, &QTreeWidget::itemDoubleClicked, this,
            &TTimeZonePresetsForm::PresetListViewDblClick);
    connect(Button1, &QPushButton::clicked, this, &TTimeZonePresetsForm::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TTimeZonePresetsForm::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TTimeZonePresetsForm::Button2Click);
}

void TTimeZonePresetsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TTimeZonePresetsForm::FormShow() {
    PresetListView->clear();
    for (const QString& name : ListTimeZonePresets())
        new QTreeWidgetItem(PresetListView, {name});
    // With more than six names the column is narrowed to 250 pixels; it is not widened back if the
    // list later shrinks.
    if (PresetListView->topLevelItemCount() > 6)
        PresetListView->setColumnWidth(0, 250);
    PresetListView->clearSelection();
    Button1->setEnabled(false);
    Button3->setEnabled(false);
}

QString TTimeZonePresetsForm::SelectedPreset() const {
    const QList<QTreeWidgetItem*> selected = PresetListView->selectedItems();
    // Single selection means the first selected item is the only one; an empty result means
    // nothing is chosen.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TTimeZonePresetsForm::PresetListViewChange() {
    // Load and Remove are enabled together, each needing exactly one chosen row.
    const bool any = !PresetListView->selectedItems().isEmpty();
    Button1->setEnabled(any);
    Button3->setEnabled(any);
}

void TTimeZonePresetsForm::Button1Click() {
    const QString name = SelectedPreset();
    // Both Load and the double click come here, so an empty choice does nothing.
    if (name.isEmpty())
        return;
    // A preset that could not be loaded has been reported and changed
    // nothing; the dialog stays for another choice.
    if (LoadTimeZonePresets(name + PresetExtension, CurrentUser))
        accept();
}

void TTimeZonePresetsForm::PresetListViewDblClick() {
    Button1Click();
}

void TTimeZonePresetsForm::Button3Click() {
    const QString name = SelectedPreset();
    if (name.isEmpty())
        return;
    // Only a Yes answer deletes; No or closing the box keeps the preset.
    if (MessageDlg(QStringLiteral("Are you sure you want to delete the selected preset?"),
                   MsgDlgType::Confirmation, mbYes | mbNo) != mbYes)
        return;
    DeleteTimeZonePreset(name);
    // Refilling drops the deleted name and clears the selection, so Load and Remove are disabled
    // again.
    FormShow();
}

void TTimeZonePresetsForm::Button2Click() {
    // Cancel closes the dialog rejected with no preset loaded; a removal already made stays.
    reject();
}

void registerTimezonePresetsDialog(DialogShow& host) {
    host.registerDialog(DialogId::TimezonePresets, [] { return new TTimeZonePresetsForm; });
}
