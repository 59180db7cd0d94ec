#pragma once
// What the tariff dialogs' tests share: a real store with user 1 logged in,
// the clock on Monday 16 March 2026 at noon, boxes recorded, and helpers to
// write and read zones.

#include "CoreState.h"
#include "TestSupport.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/Locale.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

struct Zone {
    int start = 0, end = 0;
    QString cost = "0.0000", fee = "0.0000";
    int feeType = 0;
    bool operator==(const Zone&) const = default;
};
Q_DECLARE_METATYPE(Zone)

inline QString dayKey(int day) {
    return "User1\\" + DayTypeNames[day];
}

inline int regInt(const QString& key, const QString& name) {
    int value = -1;
    ReadRegInteger(name, key, value);
    return value;
}

inline QString regString(const QString& key, const QString& name) {
    QString value = "(missing)";
    ReadRegString(name, key, value);
    return value;
}

inline void writeZones(int day, const QList<Zone>& zones) {
    WriteRegInteger("NumberOfTimeZones", dayKey(day), int(zones.size()));
    for (int i = 1; i <= zones.size(); ++i) {
        const QString key = TimeZoneKey(day, i);
        const Zone& z = zones[i - 1];
        WriteRegInteger("Start Time", key, z.start);
        WriteRegInteger("End Time", key, z.end);
        WriteRegString("Cost", key, z.cost);
        WriteRegString("ConnectionFee", key, z.fee);
        WriteRegInteger("ConnectionFeeType", key, z.feeType);
    }
}

inline Zone readZone(int day, int i) {
    const QString key = TimeZoneKey(day, i);
    return Zone{regInt(key, "Start Time"), regInt(key, "End Time"), regString(key, "Cost"),
                regString(key, "ConnectionFee"), regInt(key, "ConnectionFeeType")};
}

// The zones of a day type as its count says.
inline QList<Zone> readZones(int day) {
    QList<Zone> zones;
    for (int i = 1; i <= regInt(dayKey(day), "NumberOfTimeZones"); ++i)
        zones << readZone(day, i);
    return zones;
}

class TariffFixture {
public:
    TariffFixture() : clock(QDateTime(QDate(2026, 3, 16), QTime(12, 0), QTimeZone::utc())) {
        setFmt(FormatSettings::defaults());
        AppDirectory = db.home().path() + '/';
        NumberOfUsers = 1;
        CurrentUser = 1;
        LoggedIn = true;
        WriteRegString("Login Name", "User1", "ann");
    }
    CoreState core; // declared first: fresh before the rest, and again after
    TempStore db;
    FakeClock clock;
    RecordingMessages messages;
};

// What a control shows: a group box's title, a label's or a button's text,
// a list's first heading.
inline QString shownText(const QObject* object) {
    if (auto* box = qobject_cast<const QGroupBox*>(object))
        return box->title();
    if (auto* label = qobject_cast<const QLabel*>(object))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(object))
        return button->text();
    if (auto* list = qobject_cast<const QTreeWidget*>(object))
        return list->headerItem()->text(0);
    return QStringLiteral("(no text)");
}

// The window's caption and each named control's text against the table, and
// each further text shown by some label of the window; the differences.
inline QStringList textDifferences(const QWidget* window, const QString& caption,
                                   const QList<std::pair<QString, QString>>& named,
                                   const QStringList& unnamed = {}) {
    QStringList differences;
    if (window->windowTitle() != caption)
        differences << "caption: " + window->windowTitle();
    for (const auto& [name, text] : named) {
        const QObject* control = window->findChild<QObject*>(name);
        const QString shown = control ? shownText(control) : QStringLiteral("(missing)");
        if (shown != text)
            differences << name + ": " + shown;
    }
    QStringList labels;
    for (const QLabel* label : window->findChildren<QLabel*>())
        labels << label->text();
    for (const QString& text : unnamed)
        if (!labels.contains(text))
            differences << "no label: " + text;
    return differences;
}
