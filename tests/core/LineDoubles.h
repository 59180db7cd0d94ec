#pragma once
// Doubles of the dial-up line and the time server, and a tariffed user, for
// the tests of the monitor's core. Each double installs itself while it
// lives.

#include "core/Registry.h"
#include "core/State.h"
#include "core/Tariff.h"
#include "platform/DialupLine.h"
#include "platform/Locale.h"
#include "platform/TimeClient.h"

class FakeLine final : public DialupLine {
public:
    FakeLine() { setDialupLine(this); }
    ~FakeLine() override { setDialupLine(nullptr); }

    QList<DialupConnection> connections() const override { return lines; }
    // Like a real hang-up, the line reads as up until the test drops it.
    bool hangUp(const QString& name) override {
        hungUp << name;
        return true;
    }
    DialupCounters counters() const override { return bytes; }

    void setState(DialupState state) { lines = {{QStringLiteral("ppp0"), state}}; }
    void drop() { lines.clear(); }

    QList<DialupConnection> lines;
    DialupCounters bytes;
    QStringList hungUp;
};

class FakeTimeClient final : public TimeClient {
public:
    FakeTimeClient() { setTimeClient(this); }
    ~FakeTimeClient() override { setTimeClient(nullptr); }
    TimeResult GetTimeFromHost(const QString& host) override {
        hosts << host;
        return answer;
    }
    TimeResult answer;
    QStringList hosts;
};

// User 1, logged in, with one zone on every day type from Start to End
// (minutes; 0 to 0 is the whole day) at Cost per minute, no fee.
inline void writeTariffedUser(int start = 0, int end = 0, const QString& cost = "0.6") {
    WriteRegInteger("NumberOfUsers", "", 1);
    WriteRegString("Login Name", "User1", "ann");
    for (int day = 1; day <= 8; ++day) {
        WriteTimeZoneCount(1, day, 1);
        WriteTimeZone(1, day, 1, {start, end, cost, "0", 0});
    }
    CurrentUser = 1;
    LoggedIn = true;
    AccountStartDate = DateToStr(QDate(2020, 1, 1));
    AccountEndDate = DateToStr(QDate(2099, 1, 1));
}

inline QString sessionField(const QDate& date, int session, int field) {
    QString value;
    GetFromDataFile(1, DateToStr(date), session, value, field);
    return value;
}

inline int sessionsOn(const QDate& date) {
    int count = 0;
    ReadRegInteger("NumberOfSessions", "User1\\Session Info\\" + DateToStr(date), count);
    return count;
}
