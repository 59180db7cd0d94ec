/*
 * Lists, loads, saves and deletes time-zone preset files in AppDirectory, turning every failure
 * into a message box. Each entry point first checks the name with PresetNameRefusal and finds the
 * real file name with PresetFileName, so a file stored as "Home.TZP" is found when "Home" is asked
 * for. Loading reads and checks the whole file before one StoreTransaction writes each user's
 * zones, holidays and preset name. Saving starts from the existing file when there is one, fills
 * it from the current user's stored tariff under a read transaction, checks the result's size and
 * only then writes it. After a load or save succeeds, CurrentTimezonePresetName and the account
 * page's label follow the new name.
 */
#include "Presets.h"

#include "Extended.h"
#include "PresetFile.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "Views.h"
#include "platform/IniFile.h"
#include "platform/MessageLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

// The same section name ReadPresetFile looks for, so a saved file's holidays are found again by
// the loader.
const QString& HolidaySection = PresetHolidaySection;

// Ends every load failure message; each of those failures returns before the transaction is
// committed.
const char* const KeepsTariff = "Your time-zones have not been changed.";

// For a file that could not be read at all (missing, not a regular file, too large, a database
// file, an open error); "\r" starts the message's next line.
QString NotReadText(const QString& FileName, const QString& Reason) {
    return QStringLiteral("The time-zone preset file \"%1\" could not be read: %2.\r%3")
        .arg(FileName, Reason, QLatin1String(KeepsTariff));
}

// For a file that was read but is not a preset: not text, or ReadPresetFile turned it down with
// its own reason.
QString NotAPresetText(const QString& FileName, const QString& Reason) {
    return QStringLiteral("The file \"%1\" is not a valid time-zone preset file: %2.\r%3")
        .arg(FileName, Reason, QLatin1String(KeepsTariff));
}

// Integer division of the byte limit: 4 * 1024 * 1024 gives "larger than 4 MB".
QString LargerThanText() {
    return QStringLiteral("larger than %1 MB").arg(MaxPresetFileSize / (1024 * 1024));
}

// The reason phrase for a failed IniFile::load. The shown callers pass only statuses other than
// Ok; ReadError, Ok and any status the switch does not name all get the generic wording after it.
QString ReadFailure(IniFile::Status Status) {
    switch (Status) {
    case IniFile::Status::Missing:
        return QStringLiteral("the file does not exist");
    case IniFile::Status::NotAFile:
        return QStringLiteral("it is not a regular file");
    case IniFile::Status::TooLarge:
        return QStringLiteral("the file is ") + LargerThanText();
    case IniFile::Status::NotText:
        return QStringLiteral("it is not a text file");
    case IniFile::Status::StoreFile:
        return QStringLiteral("it is one of Wendrel's own database files");
    case IniFile::Status::ReadError:
    case IniFile::Status::Ok:
        break;
    }
    return QStringLiteral("the file could not be opened");
}

// Count is the number of holidays the loader left out; one gets the singular sentence, any other
// count the plural.
QString LeftOutText(const QString& Name, int Count) {
    if (Count == 1)
        return QStringLiteral("1 public holiday in the time-zone preset \"%1\" is not a date in "
                              "this computer's date format and has been left out.")
            .arg(Name);
    return QStringLiteral("%1 public holidays in the time-zone preset \"%2\" are not dates in "
                          "this computer's date format and have been left out.")
        .arg(Count)
        .arg(Name);
}

// A regular file, links followed: a device or pipe named like a preset
// could block a read or never end.
bool IsRegularFile(const QString& Path) {
    // stat (not lstat) follows links, so a link to a regular file counts as one and a link to a
    // device or pipe does not.
    struct stat info {};
    // encodeName gives the path in the file system's 8-bit encoding, as the C call needs it.
    return ::stat(QFile::encodeName(Path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file name in AppDirectory of preset Name: "<Name>.tzp" when it
// exists, else an existing "<Name>" with ".tzp" in another case, else
// "<Name>.tzp".
QString PresetFileName(const QString& Name) {
    // The exact case is tried first, so the directory is listed only when "<Name>.tzp" is not
    // there.
    const QString exact = Name + PresetExtension;
    const QFileInfo info(AppDirectory + exact);
    // A dangling link counts as the exact file too (exists() is false for it, isSymLink() true),
    // so the later checks report on that entry instead of picking another case.
    if (info.exists() || info.isSymLink())
        return exact;
    // Example: with only "Home.TZP" in the folder, Name "Home" matches it below; "home.TZP" would
    // not match, since the name part is compared with its case. When several entries differ only
    // in the extension's case, the first one listed wins.
    const QStringList entries =
        QDir(AppDirectory).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    for (const QString& entry : entries)
        if (PresetNameOfFile(entry) == Name)
            return entry;
    return exact;
}

// Why the preset of Name can't be saved, loaded or removed, told to the
// user; false when it can.
bool RefusePresetName(const QString& Name) {
    // PresetNameRefusal gives the user's message; empty means the name is accepted.
    const QString refusal = PresetNameRefusal(Name);
    if (refusal.isEmpty())
        return false;
    MessageDlg(refusal, MsgDlgType::Error, mbOK);
    return true;
}

// Does nothing when the phone charges page is not open.
void ShowPresetName() {
    if (PhoneChargesPageView* page = PhoneChargesPage())
        page->SetTimezonePresetLabel(CurrentTimezonePresetName);
}

} // namespace

QStringList ListTimeZonePresets() {
    // System brings in special files and broken links; IsRegularFile below drops them.
    const QFileInfoList entries =
        QDir(AppDirectory).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        // The name test runs first, so stat is called only for names that look like presets.
        if (!IsPresetFileName(entry.fileName()) || !IsRegularFile(entry.filePath()))
            continue;
        // IsPresetFileName has accepted the name, so it ends in the extension and PresetNameOfFile
        // yields a value.
        const QString name = *PresetNameOfFile(entry.fileName());
        // "a.tzp" and "a.TZP" both give "a", which is listed once.
        if (!names.contains(name))
            names.append(name);
    }
    // The core's order: without regard to case, case only between equals.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Example: "banana", "apple", "Apple" sort as "Apple", "apple", "banana": the two apples
        // tie without case, then the ordinal test puts the capital first.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool LoadTimeZonePresets(const QString& FileName, int UserNumber) {
    // One user, as a one-element list for the overload below.
    return LoadTimeZonePresets(FileName, QList<int>{UserNumber});
}

bool LoadTimeZonePresets(const QString& FileName, const QList<int>& Users) {
    TRACK("Global Unit", "LoadTimeZonePresets");
    const std::optional<QString> presetName = PresetNameOfFile(FileName);
    // A name that would leave the folder or make a hidden file is reported as refused before any
    // file is opened.
    if (presetName && RefusePresetName(*presetName))
        return false;
    // No ".tzp" ending, or nothing before it, is reported as a missing file.
    if (!presetName || presetName->isEmpty()) {
        MessageDlg(NotReadText(FileName, ReadFailure(IniFile::Status::Missing)), MsgDlgType::Error,
                   mbOK);
        return false;
    }
    // A user number below 1 ends the load before any file is read, with no message.
    for (const int user : Users)
        if (user < 1)
            return false;

    // The whole file is read and checked before the database is touched, so
    // a file that cannot be read or is damaged changes nothing.
    const QString name = *presetName;
    // The name is resolved to the file's real case before reading, and that resolved name is also
    // the one shown in messages.
    const QString fileName = PresetFileName(name);
    IniFile ini;
    // The size limit is passed to the reader, so an oversized file ends as TooLarge without being
    // read whole.
    const IniFile::Status status = ini.load(AppDirectory + fileName, MaxPresetFileSize);
    // A file that is not text is "not a valid preset file"; every other failure is "could not be
    // read".
    if (status == IniFile::Status::NotText) {
        MessageDlg(NotAPresetText(fileName, ReadFailure(status)), MsgDlgType::Error, mbOK);
        return false;
    }
    if (status != IniFile::Status::Ok) {
        MessageDlg(NotReadText(fileName, ReadFailure(status)), MsgDlgType::Error, mbOK);
        return false;
    }
    QString whyNot;
    // whyNot is filled only when the result is empty.
    const std::optional<PresetTariff> preset = ReadPresetFile(ini, whyNot);
    if (!preset) {
        MessageDlg(NotAPresetText(fileName, whyNot), MsgDlgType::Error, mbOK);
        return false;
    }

    try {
        // All users are written in one transaction; a RegistryError thrown by any write leaves the
        // block before commit() and lands in the handler below.
        StoreTransaction transaction;
        for (const int userNumber : Users) {
            const QString user = UserKey(userNumber);
            // Day types 1 to PublicHoliday; entry 0 of days is never used.
            for (int d = 1; d <= PublicHoliday; ++d) {
                const QList<PresetZone>& zones = preset->days[d];
                // The count is written with the zones, so a reader bounded by it sees exactly the
                // file's zones.
                WriteTimeZoneCount(userNumber, d, int(zones.size()));
                for (int i = 1; i <= zones.size(); ++i) {
                    const PresetZone& zone = zones[i - 1];
                    WriteTimeZone(userNumber, d, i,
                                  {zone.startTime, zone.endTime, zone.cost, zone.connectionFee,
                                   zone.connectionFeeType});
                }
            }
            WriteHolidays(userNumber, preset->holidays);
            // The preset name is stored per user, beside that user's tariff.
            WriteRegString(StoredName::CurrentTimezonePresetName, user, name);
        }
        transaction.commit();
    } catch (const RegistryError& error) {
        MessageDlg(QStringLiteral("The time-zone preset \"%1\" could not be loaded because the "
                                  "database could not be written: %2\r%3")
                       .arg(name, QString::fromLocal8Bit(error.what()), QLatin1String(KeepsTariff)),
                   MsgDlgType::Error, mbOK);
        return false;
    }
    // Told only after the commit, so a load that fails does not also report left-out holidays.
    if (preset->holidaysLeftOut > 0)
        MessageDlg(LeftOutText(name, preset->holidaysLeftOut), MsgDlgType::Information, mbOK);

    // Another user's tariff (the wizard loads the administrator's and the
    // new user's) leaves the logged-in user's name and list as they are.
    if (!Users.contains(CurrentUser))
        return true;
    CurrentTimezonePresetName = name;
    // The label and zone list are refreshed only while the account window exists; the name is set
    // either way.
    if (AccountWindow()) {
        ShowPresetName();
        UpdateTimeZoneList();
    }
    return true;
}

bool SaveTimeZonePresets(const QString& PresetName) {
    TRACK("Global Unit", "SaveTimeZonePresets");
    // An empty name is turned down without a message; a refused one is reported.
    if (PresetName.isEmpty() || RefusePresetName(PresetName))
        return false;
    const QString fileName = PresetFileName(PresetName);
    const QString path = AppDirectory + fileName;
    IniFile ini;
    // The existing file is loaded first, so the save overwrites the preset's keys and leaves any
    // others the file holds.
    const IniFile::Status status = ini.load(path, MaxPresetFileSize);
    // Missing just means a new file. Any other failure (too large, not text, not regular) stops
    // the save rather than replacing a file that could not be read.
    if (status != IniFile::Status::Ok && status != IniFile::Status::Missing) {
        MessageDlg(QStringLiteral("The time-zone preset file \"%1\" exists but could not be "
                                  "read: %2.\rThe preset has not been saved.")
                       .arg(fileName, ReadFailure(status)),
                   MsgDlgType::Error, mbOK);
        return false;
    }

    // The user key for storing the preset name once the file has been written.
    const QString user = UserKey(CurrentUser);
    {
        // With an open store, every count and zone below is read from one snapshot; with none, the
        // reads find nothing and the file gets zero zones and holidays.
        std::optional<RegistryStore::Transaction> snapshot;
        if (RegistryObject)
            snapshot.emplace(*RegistryObject, RegistryStore::Transaction::Read);
        for (int d = 1; d <= PublicHoliday; ++d) {
            const QString& day = DayTypeNames[d];
            // The zones the loader can take, each with its minutes: a
            // counted zone without them is no zone (the lookup skips it),
            // so it is left out rather than saved as a whole day.
            NumberOfTimeZones = qBound(0, ReadTimeZoneCount(CurrentUser, d), MaxZonesPerDay);
            const QList<TimeZoneValues> zones = ReadTimeZones(CurrentUser, d);
            // The count written is the number of zones actually read, not the stored count.
            ini.writeInteger(day, PresetZoneCountKey, int(zones.size()));
            for (int i = 1; i <= zones.size(); ++i) {
                // A copy, so the money texts can be replaced without touching what was read.
                TimeZoneValues zone = zones[i - 1];
                // Money that is no number prices as 0; saved so, the file
                // loads.
                if (!PresetMoneyText(zone.Cost))
                    zone.Cost = QStringLiteral("0");
                if (!PresetMoneyText(zone.ConnectionFee))
                    zone.ConnectionFee = QStringLiteral("0");
                // Keys are numbered from 1, matching the count written above.
                const auto key = [i](PresetZoneField Field) { return PresetZoneKey(Field, i); };
                ini.writeInteger(day, key(PresetZoneField::StartTime), zone.StartTime);
                ini.writeInteger(day, key(PresetZoneField::EndTime), zone.EndTime);
                ini.writeString(day, key(PresetZoneField::Cost), zone.Cost);
                ini.writeString(day, key(PresetZoneField::ConnectionFee), zone.ConnectionFee);
                ini.writeInteger(day, key(PresetZoneField::ConnectionFeeType),
                                 zone.ConnectionFeeType);
            }
        }
        // The holidays are written as stored, in this machine's date form; the loader leaves out
        // the ones it can't read in its own form.
        const QStringList holidays = ReadHolidays(CurrentUser);
        ini.writeInteger(HolidaySection, PresetHolidayCountKey, int(holidays.size()));
        for (qsizetype i = 0; i < holidays.size(); ++i)
            ini.writeString(HolidaySection, PresetHolidayKey(int(i) + 1), holidays[i]);
    }

    // The full serialized text is measured, so a file the loader would refuse as too large is
    // never written.
    if (ini.toBytes().size() > MaxPresetFileSize) {
        MessageDlg(QStringLiteral("The time-zone preset file \"%1\" could not be written: it "
                                  "would be %2.\rThe preset has not been saved.")
                       .arg(fileName, LargerThanText()),
                   MsgDlgType::Error, mbOK);
        return false;
    }
    if (!ini.save(path)) {
        MessageDlg(QStringLiteral("The time-zone preset file \"%1\" could not be written.\rThe "
                                  "preset has not been saved.")
                       .arg(fileName),
                   MsgDlgType::Error, mbOK);
        return false;
    }
    // The name is taken and shown only after the file is on disk, and then stored for the current
    // user.
    CurrentTimezonePresetName = PresetName;
    ShowPresetName();
    WriteRegString(StoredName::CurrentTimezonePresetName, user, PresetName);
    return true;
}

bool DeleteTimeZonePreset(const QString& Name) {
    TRACK("Global Unit", "DeleteTimeZonePreset");
    if (RefusePresetName(Name))
        return false;
    // The same case lookup as loading, so the file a load would read is the one deleted.
    const QString fileName = PresetFileName(Name);
    const QFileInfo info(AppDirectory + fileName);
    QString reason;
    // Checked in order: nothing there, then not a regular file (a dangling link, a folder or a
    // device), then the removal itself.
    if (!info.exists() && !info.isSymLink())
        reason = QStringLiteral("the file does not exist");
    else if (!IsRegularFile(info.filePath()))
        reason = QStringLiteral("it is not a regular file");
    else if (!QFile::remove(info.filePath()))
        reason = QStringLiteral("the file could not be removed");
    // An empty reason means the file was removed.
    if (reason.isEmpty())
        return true;
    MessageDlg(QStringLiteral("The time-zone preset file \"%1\" could not be deleted: %2.")
                   .arg(fileName, reason),
               MsgDlgType::Error, mbOK);
    return false;
}
