#include "Presets.h"

#include "Extended.h"
#include "PresetFile.h"
#include "Registry.h"
#include "Settings.h"
#include "State.h"
#include "Tariff.h"
#include "Views.h"
#include "platform/IniFile.h"
#include "platform/MessageLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <optional>

namespace {

const QString PresetExtension = QStringLiteral(".tzp");
const QString& HolidaySection = PresetHolidaySection;

const char* const KeepsTariff = "Your time-zones have not been changed.";

QString RefusedNameText(const QString& Name) {
    return QStringLiteral("The preset name \"%1\" cannot be used: a preset name may not contain "
                          "\"/\", \"\\\" or \"..\".")
        .arg(Name);
}

QString NotReadText(const QString& FileName, const QString& Reason) {
    return QStringLiteral("The time-zone preset file \"%1\" could not be read: %2.\r%3")
        .arg(FileName, Reason, QLatin1String(KeepsTariff));
}

QString NotAPresetText(const QString& FileName, const QString& Reason) {
    return QStringLiteral("The file \"%1\" is not a valid time-zone preset file: %2.\r%3")
        .arg(FileName, Reason, QLatin1String(KeepsTariff));
}

QString ReadFailure(IniFile::Status Status) {
    switch (Status) {
    case IniFile::Status::Missing:
        return QStringLiteral("the file does not exist");
    case IniFile::Status::NotAFile:
        return QStringLiteral("it is not a regular file");
    case IniFile::Status::TooLarge:
        return QStringLiteral("the file is larger than 1 MB");
    case IniFile::Status::NotText:
        return QStringLiteral("it is not a text file");
    case IniFile::Status::ReadError:
    case IniFile::Status::Ok:
        break;
    }
    return QStringLiteral("the file could not be opened");
}

void ShowPresetName() {
    if (PhoneChargesPageView* page = PhoneChargesPage())
        page->SetTimezonePresetLabel(CurrentTimezonePresetName);
}

} // namespace

bool IsValidPresetName(const QString& Name) {
    return !Name.isEmpty() && !Name.contains('/') && !Name.contains('\\') &&
           !Name.contains(QLatin1String("..")) && !Name.contains(QChar(0));
}

QStringList ListTimeZonePresets() {
    // QDir::Files without QDir::System: regular files (and links to them)
    // only, never a directory, pipe or device named like a preset.
    const QFileInfoList entries =
        QDir(AppDirectory)
            .entryInfoList({QStringLiteral("*.tzp")}, QDir::Files | QDir::Readable,
                           QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName().chopped(PresetExtension.size());
        if (IsValidPresetName(name))
            names.append(name);
    }
    return names;
}

bool LoadTimeZonePresets(const QString& FileName, int UserNumber) {
    TRACK("Global Unit", "LoadTimeZonePresets");
    if (!IsValidPresetName(FileName)) {
        MessageDlg(RefusedNameText(FileName), MsgDlgType::Error, mbOK);
        return false;
    }
    if (UserNumber < 1)
        return false;

    // The whole file is read and checked before the database is touched, so
    // a file that cannot be read or is damaged changes nothing.
    IniFile ini;
    const IniFile::Status status = ini.load(AppDirectory + FileName);
    if (status == IniFile::Status::NotText) {
        MessageDlg(NotAPresetText(FileName, ReadFailure(status)), MsgDlgType::Error, mbOK);
        return false;
    }
    if (status != IniFile::Status::Ok) {
        MessageDlg(NotReadText(FileName, ReadFailure(status)), MsgDlgType::Error, mbOK);
        return false;
    }
    QString whyNot;
    const std::optional<PresetTariff> preset = ReadPresetFile(ini, whyNot);
    if (!preset) {
        MessageDlg(NotAPresetText(FileName, whyNot), MsgDlgType::Error, mbOK);
        return false;
    }

    // The preset's name is the file name without ".tzp", which is the
    // caption of the preset list's row the callers load.
    QString name = FileName;
    if (name.endsWith(PresetExtension, Qt::CaseInsensitive))
        name.chop(PresetExtension.size());

    const QString user = UserKey(UserNumber);
    try {
        if (!RegistryObject)
            throw RegistryError("The Wendrel database is not open.");
        RegistryStore::Transaction transaction(*RegistryObject);
        for (int d = 1; d <= PublicHoliday; ++d) {
            const QList<PresetZone>& zones = preset->days[d];
            WriteTimeZoneCount(UserNumber, d, int(zones.size()));
            for (int i = 1; i <= zones.size(); ++i) {
                const PresetZone& zone = zones[i - 1];
                WriteTimeZone(UserNumber, d, i,
                              {zone.startTime, zone.endTime, zone.cost, zone.connectionFee,
                               zone.connectionFeeType});
            }
        }
        const QString holidayKey = user + QStringLiteral("\\Holidays");
        WriteRegInteger(QStringLiteral("NumberOfHolidays"), holidayKey,
                        int(preset->holidays.size()));
        for (int i = 1; i <= preset->holidays.size(); ++i)
            WriteRegString(QStringLiteral("Holiday") + QString::number(i), holidayKey,
                           preset->holidays[i - 1]);
        WriteRegString(QStringLiteral("CurrentTimezonePresetName"), user, name);
        transaction.commit();
    } catch (const RegistryError& error) {
        MessageDlg(QStringLiteral("The time-zone preset \"%1\" could not be loaded because the "
                                  "database could not be written: %2\r%3")
                       .arg(name, QString::fromLocal8Bit(error.what()), QLatin1String(KeepsTariff)),
                   MsgDlgType::Error, mbOK);
        return false;
    }

    // Another user's tariff (the wizard loads the administrator's and the
    // new user's) leaves the logged-in user's name and list as they are.
    if (UserNumber != CurrentUser)
        return true;
    CurrentTimezonePresetName = name;
    if (AccountWindow()) {
        ShowPresetName();
        UpdateTimeZoneList();
    }
    return true;
}

bool SaveTimeZonePresets(const QString& PresetName) {
    TRACK("Global Unit", "SaveTimeZonePresets");
    if (PresetName.isEmpty())
        return false;
    if (!IsValidPresetName(PresetName)) {
        MessageDlg(RefusedNameText(PresetName), MsgDlgType::Error, mbOK);
        return false;
    }
    const QString fileName = PresetName + PresetExtension;
    const QString path = AppDirectory + fileName;
    IniFile ini;
    const IniFile::Status status = ini.load(path);
    if (status != IniFile::Status::Ok && status != IniFile::Status::Missing) {
        MessageDlg(QStringLiteral("The time-zone preset file \"%1\" exists but could not be "
                                  "read: %2.\rThe preset has not been saved.")
                       .arg(fileName, ReadFailure(status)),
                   MsgDlgType::Error, mbOK);
        return false;
    }

    const QString user = UserKey(CurrentUser);
    {
        std::optional<RegistryStore::Transaction> snapshot;
        if (RegistryObject)
            snapshot.emplace(*RegistryObject, RegistryStore::Transaction::Read);
        for (int d = 1; d <= PublicHoliday; ++d) {
            const QString& day = DayTypeNames[d];
            const QString dayKey = user + '\\' + day;
            NumberOfTimeZones = 0;
            ReadRegInteger(QStringLiteral("NumberOfTimeZones"), dayKey, NumberOfTimeZones);
            // Within the bounds the loader accepts, so every saved file loads.
            const int count = qBound(0, NumberOfTimeZones, MaxZonesPerDay);
            ini.writeInteger(day, QStringLiteral("NumberOfTimeZones"), count);
            for (int i = 1; i <= count; ++i) {
                const QString n = QString::number(i);
                const QString zoneKey = TimeZoneKey(d, i);
                int startTime = 0, endTime = 0, feeType = 0;
                QString cost, fee;
                ReadRegInteger(QStringLiteral("Start Time"), zoneKey, startTime);
                ReadRegInteger(QStringLiteral("End Time"), zoneKey, endTime);
                ReadRegString(QStringLiteral("Cost"), zoneKey, cost);
                ReadRegString(QStringLiteral("ConnectionFee"), zoneKey, fee);
                ReadRegInteger(QStringLiteral("ConnectionFeeType"), zoneKey, feeType);
                ini.writeInteger(day, "StartTime" + n, startTime);
                ini.writeInteger(day, "EndTime" + n, endTime);
                ini.writeString(day, "Cost" + n, cost);
                ini.writeString(day, "ConnectionFee" + n, fee);
                ini.writeInteger(day, "ConnectionFeeType" + n, feeType);
            }
        }
        const QString holidayKey = user + QStringLiteral("\\Holidays");
        const int holidays = qMin(ReadHolidayCount(holidayKey), MaxHolidays);
        ini.writeInteger(HolidaySection, QStringLiteral("NumberOfHolidays"), holidays);
        for (int i = 1; i <= holidays; ++i) {
            QString holiday;
            ReadRegString(QStringLiteral("Holiday") + QString::number(i), holidayKey, holiday);
            ini.writeString(HolidaySection, QStringLiteral("Holiday") + QString::number(i),
                            holiday);
        }
    }

    if (!ini.save(path)) {
        MessageDlg(QStringLiteral("The time-zone preset file \"%1\" could not be written.\rThe "
                                  "preset has not been saved.")
                       .arg(fileName),
                   MsgDlgType::Error, mbOK);
        return false;
    }
    CurrentTimezonePresetName = PresetName;
    ShowPresetName();
    WriteRegString(QStringLiteral("CurrentTimezonePresetName"), user, PresetName);
    return true;
}

bool DeleteTimeZonePreset(const QString& Name) {
    TRACK("Global Unit", "DeleteTimeZonePreset");
    if (!IsValidPresetName(Name)) {
        MessageDlg(RefusedNameText(Name), MsgDlgType::Error, mbOK);
        return false;
    }
    const QString fileName = Name + PresetExtension;
    const QFileInfo info(AppDirectory + fileName);
    QString reason;
    if (!info.exists() && !info.isSymLink())
        reason = QStringLiteral("the file does not exist");
    else if (!info.isFile())
        reason = QStringLiteral("it is not a regular file");
    else if (!QFile::remove(info.filePath()))
        reason = QStringLiteral("the file could not be removed");
    if (reason.isEmpty())
        return true;
    MessageDlg(QStringLiteral("The time-zone preset file \"%1\" could not be deleted: %2.")
                   .arg(fileName, reason),
               MsgDlgType::Error, mbOK);
    return false;
}
