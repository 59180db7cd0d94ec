/*
 * Typed reads and writes of the program's database through the RegistryStore held in
 * RegistryObject, plus the key and value names of users, sessions, holidays and numbered items.
 * Every path goes below RegFile::ProductKey via ProductPath, except WriteRegStringAbsolute, which
 * goes below the machine root. Readers never throw: a closed store, a missing value or one of the
 * wrong type reads as absent. Writers and StoreTransaction go through store() and throw
 * RegistryError when no store is open. Counts stored beside numbered items are cut to the items
 * that exist, and byte parsers turn stored session texts into seconds, times and costs.
 */
#include "Registry.h"

#include "Monitor.h"
#include "StoredNames.h"
#include "Tariff.h"
#include "platform/Locale.h"
#include "platform/MessageLayer.h"
#include "platform/RegFile.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <limits>

// Null while no database is open; the readers below then find nothing.
RegistryStore* RegistryObject = nullptr;

// 0 stands for "no store open".
quint64 OpenStoreIdentity() {
    return RegistryObject ? RegistryObject->identity() : 0;
}

// Example: ProductPath("User3") is RegFile::ProductKey followed by "\User3".
QString ProductPath(const QString& SubKey) {
    return RegFile::ProductKey + '\\' + SubKey;
}

// "Foo" and "\Foo" both give MachineRootKey + "\Foo", so one backslash always joins them.
QString MachinePath(const QString& KeyPath) {
    QString path = KeyPath;
    if (!path.startsWith('\\'))
        path.prepend('\\');
    return RegFile::MachineRootKey + path;
}

namespace {

// Returns nothing, rather than throwing, when no store is open.
std::optional<RegValue> readValue(const QString& ValueName, const QString& SubKey) {
    if (!RegistryObject)
        return std::nullopt;
    return RegistryObject->readValue(ProductPath(SubKey), ValueName);
}

// Every write goes through here, so writing with no open store throws RegistryError.
RegistryStore& store() {
    if (!RegistryObject)
        throw RegistryError("The Wendrel database is not open.");
    return *RegistryObject;
}

// A value of another type than asked for reads as missing, as does an
// absurdly long string: neither can be what the program wrote.
bool integerOf(const RegValue* v, int& Value) {
    // Only a Dword is an integer: a string value "5" reads as missing, and Value keeps whatever
    // the caller put there, which lets callers preset a default.
    if (!v || v->type != RegType::Dword)
        return false;
    Value = v->dword;
    return true;
}

// Unlike integerOf, a missing or wrong value clears Value, so a string read never leaves the
// caller's old text behind.
void stringOf(const RegValue* v, QString& Value) {
    if (!v || v->type != RegType::Sz || v->text.size() > RegistryStore::MaxStringLength)
        Value.clear();
    else
        Value = v->text;
}

} // namespace

bool ReadRegInteger(const QString& ValueName, const QString& SubKey, int& Value) {
    const auto v = readValue(ValueName, SubKey);
    // The pointer into the optional is used within this statement only, while v is alive.
    return integerOf(v ? &*v : nullptr, Value);
}

// Any non-zero Dword is true, so a stored 2 reads as true; Value is left alone when the read
// fails.
bool ReadRegBool(const QString& ValueName, const QString& SubKey, bool& Value) {
    int stored = 0;
    if (!ReadRegInteger(ValueName, SubKey, stored))
        return false;
    Value = stored != 0;
    return true;
}

void ReadRegString(const QString& ValueName, const QString& SubKey, QString& Value) {
    const auto v = readValue(ValueName, SubKey);
    stringOf(v ? &*v : nullptr, Value);
}

// All values of the key are read once; with no store open, the list stays empty and every lookup
// below misses.
RegKeyValues::RegKeyValues(const QString& SubKey) {
    if (RegistryObject)
        m_values = RegistryObject->values(ProductPath(SubKey));
}

// Names are unique without regard to case, as the store looks them up.
const RegValue* RegKeyValues::find(const QString& ValueName) const {
    // A linear scan; the first name that matches without regard to case is returned.
    for (const RegValue& v : m_values) {
        if (v.name.compare(ValueName, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

bool RegKeyValues::ReadInteger(const QString& ValueName, int& Value) const {
    return integerOf(find(ValueName), Value);
}

void RegKeyValues::ReadString(const QString& ValueName, QString& Value) const {
    stringOf(find(ValueName), Value);
}

void WriteRegInteger(const QString& ValueName, const QString& SubKey, int Value) {
    store().writeDword(ProductPath(SubKey), ValueName, Value);
}

void WriteRegBool(const QString& ValueName, const QString& SubKey, bool Value) {
    // Written as 1 or 0, which ReadRegBool reads back as true or false.
    store().writeDword(ProductPath(SubKey), ValueName, Value ? 1 : 0);
}

void WriteRegString(const QString& ValueName, const QString& SubKey, const QString& Value) {
    store().writeString(ProductPath(SubKey), ValueName, Value);
}

// The one writer that goes below the machine root instead of the product key.
void WriteRegStringAbsolute(const QString& KeyPath, const QString& ValueName,
                            const QString& Value) {
    store().writeString(MachinePath(KeyPath), ValueName, Value);
}

void MoveRegKey(const QString& OldSubKey, const QString& NewSubKey) {
    store().moveKey(ProductPath(OldSubKey), ProductPath(NewSubKey));
}

void RenameRegValue(const QString& SubKey, const QString& OldName, const QString& NewName) {
    RegistryStore& s = store();
    RegistryStore::Transaction t(s);
    // The key is created first, so the rename runs on a key that exists even when SubKey had none.
    s.createKey(ProductPath(SubKey));
    s.renameValue(ProductPath(SubKey), OldName, NewName);
    t.commit();
}

void DeleteRegKey(const QString& SubKey) {
    RegistryStore& s = store();
    RegistryStore::Transaction t(s);
    // The product root is created before the delete runs, so the delete has a parent key even in
    // an empty store.
    s.createKey(ProductPath(QString()));
    s.deleteKey(ProductPath(SubKey));
    t.commit();
}

void DeleteRegValue(const QString& SubKey, const QString& ValueName) {
    RegistryStore& s = store();
    RegistryStore::Transaction t(s);
    s.createKey(ProductPath(SubKey));
    s.deleteValue(ProductPath(SubKey), ValueName);
    t.commit();
}

// Opening a transaction with no store open throws, like a write would.
StoreTransaction::StoreTransaction() : m_transaction(store()) {}

QString SessionFieldSuffix(int Field) {
    // The six session field suffixes, indexed by Field 0 to 5.
    static const char* const suffixes[] = {"-Start Time", "-Start Date",  "-End Time",
                                           "-End Date",   "-Time Online", "-Cost"};
    // Any other Field gives an empty suffix rather than reading outside the table.
    if (Field < 0 || Field > 5)
        return {};
    return QLatin1String(suffixes[Field]);
}

QString SessionValueName(int Session, int Field) {
    // Example: SessionValueName(3, 5) is StoredName::Session followed by "3-Cost".
    return StoredName::Session + QString::number(Session) + SessionFieldSuffix(Field);
}

QString UserKey(int UserNumber) {
    return StoredName::User + QString::number(UserNumber);
}

// Example: UserKey(2) + "\" + StoredName::SessionInfo + "\" + DateText, one key per user and day.
QString SessionDayKey(int UserNumber, const QString& DateText) {
    return UserKey(UserNumber) + '\\' + StoredName::SessionInfo + '\\' + DateText;
}

// The stored count cut to the number of subkeys below SubKey: a damaged count of 1000000 with 3
// subkeys gives 3. A count of 0 or less, or any count with no store open, comes back unchanged.
int ReadBoundedKeyCount(const QString& CountName, const QString& SubKey) {
    int count = 0;
    ReadRegInteger(CountName, SubKey, count);
    if (count <= 0 || !RegistryObject)
        return count;
    const auto keys = RegistryObject->subKeys(ProductPath(SubKey)).size();
    return int(std::min<qsizetype>(count, keys));
}

// Missing gives 0, a negative count gives what Present counts, and any other is cut to that, so a
// stored 50 with 3 counted gives 3.
int BoundedCount(std::optional<qint64> Stored, const NumberedItems& Present) {
    if (!Stored)
        return 0;
    if (*Stored < 0)
        return Present.count();
    return int(std::min<qint64>(*Stored, Present.count()));
}

namespace {

// The char overload goes through uchar, so bytes from 0x80 up map to 128..255 instead of negative
// values.
char16_t unit(QChar C) {
    return C.unicode();
}
char16_t unit(char C) {
    return char16_t(uchar(C));
}

// The number written in plain decimal at From of Name, running to its end
// or to a "-" when Dashed; 0 when there is none or it exceeds Max.
template <typename View> int numberIn(View Name, qsizetype From, bool Dashed, int Max) {
    const auto at = [&Name](qsizetype i) { return unit(Name[i]); };
    qsizetype i = From;
    // A leading zero is rejected: "Session07-" gives 0, since a lookup of the name "Session7-"
    // would not find it.
    if (i >= Name.size() || at(i) < u'1' || at(i) > u'9')
        return 0;
    qint64 number = 0;
    for (; i < Name.size() && at(i) >= u'0' && at(i) <= u'9'; ++i) {
        number = number * 10 + (at(i) - u'0');
        if (number > Max)
            return 0;
    }
    // Dashed: the digits must be followed by "-", as in "Session12-Cost"; otherwise they must run
    // to the name's end.
    if (Dashed ? i >= Name.size() || at(i) != u'-' : i != Name.size())
        return 0;
    return int(number);
}

char16_t folded(char16_t C) {
    // Folds ASCII capitals only, enough for the ASCII head compared below.
    return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
}

// Name starts with "Session", in any case.
template <typename View> bool startsWithSession(View Name) {
    const QString& head = StoredName::Session;
    if (Name.size() < head.size())
        return false;
    for (qsizetype i = 0; i < head.size(); ++i) {
        // Each unit of Name is compared with the head's unit, both folded.
        if (folded(unit(Name[i])) != folded(head[i].unicode()))
            return false;
    }
    return true;
}

// Nothing when the count is missing or is not a Dword; the caller tells that apart from a stored
// 0.
std::optional<qint64> storedCount(const QString& CountName, const QString& SubKey) {
    int count = 0;
    if (!ReadRegInteger(CountName, SubKey, count))
        return std::nullopt;
    return count;
}

} // namespace

// The QString and byte views share one template, so both read names the same way.
int SessionNumberOfName(QStringView Name) {
    return startsWithSession(Name)
               ? numberIn(Name, StoredName::Session.size(), true, MaxSessionsPerDay)
               : 0;
}

int SessionNumberOfName(QByteArrayView Name) {
    return startsWithSession(Name)
               ? numberIn(Name, StoredName::Session.size(), true, MaxSessionsPerDay)
               : 0;
}

namespace {
bool isAsciiBytes(QByteArrayView Text) {
    // True for empty text too.
    return std::all_of(Text.begin(), Text.end(), [](char c) { return uchar(c) < 0x80; });
}
} // namespace

// A stored text's bytes read as DayReader reads the seconds: plain digits
// at once, other ASCII without a detour through QString, anything else
// through it.
qint64 StoredSecondsBytes(QByteArrayView Text) {
    // At most nine digits fit an int (999999999 is below 2^31), so plain digits like "3600" are
    // summed directly without any conversion.
    if (!Text.isEmpty() && Text.size() <= 9 &&
        std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int seconds = 0;
        for (const char c : Text)
            seconds = seconds * 10 + (c - '0');
        return seconds;
    }
    // Non-ASCII bytes are decoded as UTF-8, and the length limit is applied to the decoded text.
    if (!isAsciiBytes(Text)) {
        const QString time = QString::fromUtf8(Text);
        if (time.size() > RegistryStore::MaxStringLength)
            return 0;
        bool ok = false;
        // trimmed() lets " 42 " read as 42; anything that is not an integer, such as "abc", reads
        // as 0.
        const int seconds = time.trimmed().toInt(&ok);
        return ok ? seconds : 0;
    }
    // For ASCII, bytes and characters are the same count, so the limit applies to the bytes
    // directly.
    if (Text.size() > RegistryStore::MaxStringLength)
        return 0;
    bool ok = false;
    const int seconds = Text.trimmed().toInt(&ok);
    return ok ? seconds : 0;
}

// The time online as DayReader reads it for the charts: plain digits are
// the seconds already read.
double StoredTimeBytes(QByteArrayView Text, qint64 Seconds) {
    // The same digit test as StoredSecondsBytes, so plain digits reuse Seconds instead of parsing
    // again.
    if (!Text.isEmpty() && Text.size() <= 9 &&
        std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return double(Seconds);
    if (!isAsciiBytes(Text)) {
        const QString time = QString::fromUtf8(Text);
        return time.size() > RegistryStore::MaxStringLength ? 0 : SafeStrToFloat(time);
    }
    if (Text.size() > RegistryStore::MaxStringLength)
        return 0;
    // QLatin1String views the ASCII bytes without building a QString.
    return SafeStrToFloat(QLatin1String(Text.data(), Text.size()));
}

double StoredCostBytes(QByteArrayView Text) {
    if (!isAsciiBytes(Text)) {
        const QString cost = QString::fromUtf8(Text);
        // A decoded text over the length limit reads as cost 0, like any other unusable cost.
        return cost.size() > RegistryStore::MaxStringLength ? 0 : StoredCost(cost);
    }
    if (Text.size() > RegistryStore::MaxStringLength)
        return 0;
    return StoredCost(QLatin1String(Text.data(), Text.size()));
}

QByteArray FoldedStoredName(const QString& Name) {
    // Lower-cased, then UTF-8, for comparing with names already folded the same way.
    return Name.toLower().toUtf8();
}

int FoldedSessionNumber(QByteArrayView Name, QByteArrayView& Field) {
    // Folded once, on first use.
    static const QByteArray head = FoldedStoredName(StoredName::Session);
    Field = QByteArrayView();
    // Name must already be folded with FoldedStoredName; a head in another case does not match.
    if (!Name.startsWith(head))
        return 0;
    qsizetype i = head.size();
    if (i >= Name.size() || Name[i] < '1' || Name[i] > '9')
        return 0;
    int k = 0;
    for (; i < Name.size() && Name[i] >= '0' && Name[i] <= '9'; ++i) {
        k = k * 10 + (Name[i] - '0');
        if (k > MaxSessionsPerDay)
            return 0;
    }
    // Example: the folded head followed by "4-cost" gives 4 with Field "-cost", the dash included;
    // the head followed by "04-cost" or "4cost" gives 0 with Field empty.
    if (i >= Name.size() || Name[i] != '-')
        return 0;
    Field = Name.sliced(i);
    return k;
}

int ReadSessionCount(const QString& SubKey) {
    const std::optional<qint64> stored = storedCount(StoredName::NumberOfSessions, SubKey);
    // A missing or zero count, or no open store, gives 0 without listing the values.
    if (!stored || *stored == 0 || !RegistryObject)
        return 0;
    NumberedItems sessions;
    for (const RegValue& value : RegistryObject->values(ProductPath(SubKey)))
        sessions.add(SessionNumberOfName(QStringView(value.name)));
    return BoundedCount(stored, sessions);
}

namespace {

// i of a holiday value's name "Holiday<i>" (any case, i written without
// leading zeros, as a lookup of the name would find it); 0 for any other.
int holidayNumber(const QString& Name) {
    // The prefix test ignores case, as the store's lookup of the name does.
    if (!Name.startsWith(StoredName::Holiday, Qt::CaseInsensitive))
        return 0;
    // Numbers above the bound read as 0, like any other name that is no holiday.
    return numberIn(QStringView(Name), StoredName::Holiday.size(), false,
                    std::numeric_limits<int>::max() / 10);
}

int holidayCount(std::optional<qint64> Stored, const QList<RegValue>& Values) {
    NumberedItems holidays;
    for (const RegValue& value : Values)
        holidays.add(holidayNumber(value.name));
    return BoundedCount(Stored, holidays);
}

} // namespace

int ReadHolidayCount(const QString& SubKey) {
    const std::optional<qint64> stored = storedCount(StoredName::NumberOfHolidays, SubKey);
    if (!stored || *stored == 0 || !RegistryObject)
        return 0;
    return holidayCount(stored, RegistryObject->values(ProductPath(SubKey)));
}

QString HolidaysKey(int UserNumber) {
    return UserKey(UserNumber) + '\\' + StoredName::Holidays;
}

QStringList ReadHolidays(int UserNumber) {
    const QString key = HolidaysKey(UserNumber);
    const std::optional<qint64> stored = storedCount(StoredName::NumberOfHolidays, key);
    if (!stored || *stored == 0 || !RegistryObject)
        return {};
    const QList<RegValue> values = RegistryObject->values(ProductPath(key));
    // Sized to the bounded count, at most MaxHolidays; each value is then put at its own number.
    QStringList holidays(std::min(holidayCount(stored, values), MaxHolidays));
    for (const RegValue& value : values) {
        const int i = holidayNumber(value.name);
        // Numbers beyond the list are skipped, and slots without a value stay empty.
        if (i >= 1 && i <= holidays.size())
            stringOf(&value, holidays[i - 1]);
    }
    return holidays;
}

// Values are written before the count, all in one transaction, numbered from 1.
void WriteHolidays(int UserNumber, const QStringList& Holidays) {
    StoreTransaction transaction;
    const QString key = HolidaysKey(UserNumber);
    for (qsizetype i = 0; i < Holidays.size(); ++i)
        WriteRegString(StoredName::Holiday + QString::number(i + 1), key, Holidays[i]);
    WriteRegInteger(StoredName::NumberOfHolidays, key, int(Holidays.size()));
    transaction.commit();
}

namespace {

// Beyond any money a session records; where FloatToStr turns to exponents.
constexpr double MaxStoredCost = 1e15;

// NaN, infinities and magnitudes of 1e15 or more read as 0: 2e15 gives 0, 12.5 stays 12.5.
double boundedCost(double Cost) {
    return std::isfinite(Cost) && std::abs(Cost) < MaxStoredCost ? Cost : 0.0;
}

} // namespace

double StoredCost(const QString& Text) {
    return boundedCost(SafeStrToFloat(Text));
}

double StoredCost(QLatin1String Text) {
    return boundedCost(SafeStrToFloat(Text));
}

void GetFromDataFile(int UserNumber, const QString& DateText, int SessionNumber, QString& Value,
                     int Field) {
    // For a Field outside 0 to 5, Value is left as it was; for a valid one, ReadRegString may
    // clear it.
    if (Field < 0 || Field > 5)
        return;
    ReadRegString(SessionValueName(SessionNumber, Field), SessionDayKey(UserNumber, DateText),
                  Value);
}

void WriteToDataFile(int UserNumber, const QString& DateText, int SessionNumber,
                     const QString& Value, int Field) {
    // Out-of-range fields are ignored without a write.
    if (Field < 0 || Field > 5)
        return;
    WriteRegString(SessionValueName(SessionNumber, Field), SessionDayKey(UserNumber, DateText),
                   Value);
}

namespace {
QString child(const QString& parent, const QString& name) {
    // An empty parent gives the name alone, so items at the product root get no leading backslash.
    return parent.isEmpty() ? name : parent + '\\' + name;
}
} // namespace

void RemoveNumberedKey(const QString& ParentSubKey, const QString& Prefix, const QString& CountName,
                       const QString& CountSubKey, int Index) {
    RegistryStore& s = store();
    RegistryStore::Transaction t(s);
    int count = 0;
    ReadRegInteger(CountName, CountSubKey, count);
    // A damaged count walks only the items that exist.
    const QStringList keys = s.subKeys(ProductPath(ParentSubKey));
    // Subkeys whose names begin with Prefix, in any case, are the items a damaged count is cut to.
    const auto items = std::count_if(keys.cbegin(), keys.cend(), [&](const QString& key) {
        return key.startsWith(Prefix, Qt::CaseInsensitive);
    });
    count = int(std::min<qsizetype>(count, items));
    // An Index outside 1..count returns without committing, so nothing changes.
    if (Index < 1 || Index > count)
        return;
    // Example: removing 2 of 4 deletes Prefix2, moves Prefix3 to Prefix2 and Prefix4 to Prefix3,
    // then writes the count 3.
    DeleteRegKey(child(ParentSubKey, Prefix + QString::number(Index)));
    for (int j = Index + 1; j <= count; ++j)
        MoveRegKey(child(ParentSubKey, Prefix + QString::number(j)),
                   child(ParentSubKey, Prefix + QString::number(j - 1)));
    WriteRegInteger(CountName, CountSubKey, count - 1);
    t.commit();
}

void RemoveNumberedValue(const QString& SubKey, const QString& Prefix, const QString& CountName,
                         int Index) {
    RegistryStore& s = store();
    RegistryStore::Transaction t(s);
    int count = 0;
    ReadRegInteger(CountName, SubKey, count);
    // A damaged count walks only the items that exist.
    const QList<RegValue> values = s.values(ProductPath(SubKey));
    const auto items = std::count_if(values.cbegin(), values.cend(), [&](const RegValue& v) {
        return v.name.startsWith(Prefix, Qt::CaseInsensitive);
    });
    count = int(std::min<qsizetype>(count, items));
    if (Index < 1 || Index > count)
        return;
    // The same shift as RemoveNumberedKey, with values renamed instead of keys moved.
    DeleteRegValue(SubKey, Prefix + QString::number(Index));
    for (int j = Index + 1; j <= count; ++j)
        RenameRegValue(SubKey, Prefix + QString::number(j), Prefix + QString::number(j - 1));
    WriteRegInteger(CountName, SubKey, count - 1);
    t.commit();
}

namespace {
// Set once the warning is shown; StoreWriteSucceeded clears it, so a later refusal after a write
// succeeds warns again.
bool UnwritableStoreTold = false;
// The box is open: the ticks that run behind it, which may find the store
// writable for a while and then refused again, tell nothing more.
bool UnwritableStoreBoxOpen = false;
// Under this much free space a refused write is taken for a full disk.
constexpr qint64 FullDiskBytes = 64 * 1024;
} // namespace

void TellUnwritableStore() {
    // Either flag keeps this quiet: a warning already given, or one still on screen.
    if (UnwritableStoreTold || UnwritableStoreBoxOpen)
        return;
    UnwritableStoreTold = true;
    UnwritableStoreBoxOpen = true;
    // The guard clears the open flag when the function leaves, even by an exception.
    const auto closed = qScopeGuard([] { UnwritableStoreBoxOpen = false; });
    // Told from inside a session tick, the session goes on being timed and
    // recorded behind the box; its record catches up at the first tick the
    // store accepts.
    const TickBehindBox behind;
    const QString file = RegistryObject ? RegistryObject->filePath() : QString();
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    // Under 64 KiB free counts as a full disk; an invalid volume gives the "can't be written"
    // wording.
    const bool full = disk.isValid() && disk.bytesAvailable() < FullDiskBytes;
    MessageDlg(QStringLiteral("Wendrel can't write to its database, %1: %2.\r\rSessions are not "
                              "recorded until it can.")
                   .arg(file, full ? QStringLiteral("the disk is full")
                                   : QStringLiteral("the file can't be written")),
               MsgDlgType::Error, mbOK);
}

void StoreWriteSucceeded() {
    // Re-arms TellUnwritableStore for the next refused write.
    UnwritableStoreTold = false;
}
