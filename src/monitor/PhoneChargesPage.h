#pragma once
// The account window's Phone Charges page: the tariff of one day type as a
// 24-hour pie, and the selected zone's charges.

#include "core/Views.h"

#include <QImage>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TMoneyEdit;
enum class ZoneCharge;

// The last mouse position over the pie, in the pie image's own pixels.
extern int PieMouseX;
extern int PieMouseY;

// The transparent pie image laid over the clock face: a canvas that the
// core paints slice by slice and that keeps what was painted.
class TPieImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int PieWidth = 138;
    static constexpr int PieHeight = 138;

    explicit TPieImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return m_picture; }
    // The blank dial: a white disc with a black rim.
    void Clear();
    // One slice from StartMinute clockwise to EndMinute (equal: the whole
    // disc), inset by 8 pixels when Selected.
    void DrawSlice(int StartMinute, int EndMinute, quint32 Colour, bool Selected);

signals:
    void mouseMoved(int x, int y);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_pressed = false;
};

class TPhoneChargesPage final : public QWidget, public PhoneChargesPageView {
    Q_OBJECT
public:
    explicit TPhoneChargesPage(QWidget* parent = nullptr);

    // What the core draws and fills.
    void ClearPie() override;
    void DrawPieSlice(int StartMinute, int EndMinute, quint32 Colour, bool Selected) override;
    void SetDisplayedDay(int dayType) override;
    void SetZoneEditText(AccountControl edit, const QString& text) override;
    QString ZoneEditText(AccountControl edit) const override;
    void SetConnectionFeeType(int type) override;
    void SetTimezonePresetLabel(const QString& PresetName) override;

    // The zone of the shown day whose slice lies under a point of the pie
    // image; 0 for none.
    static int TimeZoneAtPiePoint(int X, int Y);

    // Handlers.
    void DayComboBoxClick();
    void PieImageMouseMove(int X, int Y);
    void PieImageClick();
    void CostEditExit();
    void ConnectionEditExit();
    void MinimumChargeRadioClick();
    void StandingChargeRadioClick();
    void Button3Click();  // Add...
    void Button4Click();  // Remove
    void Button5Click();  // Copy
    void Button6Click();  // Load...
    void Button8Click();  // Save...
    void Button15Click(); // Holidays...
    void Add1Click();
    void Remove2Click();
    void Copy1Click();

    QGroupBox* GroupBox4 = nullptr;
    QLabel* ClockImage = nullptr;
    TPieImage* PieImage = nullptr;
    QLabel* CurrentTimezoneLabel = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button8 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* DayComboBox = nullptr;
    QPushButton* Button15 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* Label9 = nullptr;
    TMoneyEdit* CostEdit = nullptr;
    QLabel* Label8 = nullptr;
    TMoneyEdit* ConnectionEdit = nullptr;
    QRadioButton* MinimumChargeRadio = nullptr;
    QRadioButton* StandingChargeRadio = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Add1 = nullptr;
    QAction* Remove2 = nullptr;
    QAction* Copy1 = nullptr;

protected:
    // The edits' clicks record themselves as this page's handlers.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes an edit's text, made whole first, to the selected zone.
    void StoreMoneyEdit(TMoneyEdit* Edit, ZoneCharge Charge);
    void WriteFeeType(int Type);
    // The pop-up's items act only for a user allowed to edit time-zones.
    static bool MayEditTimeZones();
};
