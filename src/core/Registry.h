#pragma once
// The database helpers: every access to the product key goes through these.
// Each opens its key, does one thing and closes it again. Reading never
// creates a key; writing creates the key and its parents. A write the store
// refuses throws RegistryError to the caller.

#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// The one registry object of the program; null before start-up creates it.
extern RegistryStore* RegistryObject;
// The open store's identity, 0 with none: what the caches of its contents
// are kept for.
quint64 OpenStoreIdentity();

// The full store path of a subkey of the product key (RegFile::ProductKey).
QString ProductPath(const QString& SubKey);
// The full store path of a key below HKEY_LOCAL_MACHINE.
QString MachinePath(const QString& KeyPath);

bool ReadRegInteger(const QString& ValueName, const QString& SubKey, int& Value);
bool ReadRegBool(const QString& ValueName, const QString& SubKey, bool& Value);
void ReadRegString(const QString& ValueName, const QString& SubKey, QString& Value);

// The values of one key in one read, for a caller that wants most of them
// (an alarm, a tariff zone, on every tick). Read them as the functions
// above do: the same rules for a missing value or one of the wrong type.
class RegKeyValues {
public:
    explicit RegKeyValues(const QString& SubKey);
    bool ReadInteger(const QString& ValueName, int& Value) const;
    void ReadString(const QString& ValueName, QString& Value) const;

private:
    const RegValue* find(const QString& ValueName) const;
    QList<RegValue> m_values;
};

void WriteRegInteger(const QString& ValueName, const QString& SubKey, int Value);
void WriteRegBool(const QString& ValueName, const QString& SubKey, bool Value);
void WriteRegString(const QString& ValueName, const QString& SubKey, const QString& Value);
void WriteRegStringAbsolute(const QString& KeyPath, const QString& ValueName, const QString& Value);
void MoveRegKey(const QString& OldSubKey, const QString& NewSubKey);
void RenameRegValue(const QString& SubKey, const QString& OldName, const QString& NewName);
void DeleteRegKey(const QString& SubKey);
void DeleteRegValue(const QString& SubKey, const QString& ValueName);

// A write transaction on the open store, for a record procedure whose writes
// stand or fall together: destroyed without commit(), none of them is kept.
// Nests inside a caller's. Throws RegistryError when no store is open.
class StoreTransaction {
public:
    StoreTransaction();
    void commit() { m_transaction.commit(); }

private:
    RegistryStore::Transaction m_transaction;
};

// "User<n>": the key of user UserNumber.
QString UserKey(int UserNumber);
// "User<n>\Session Info\<DateText>": the key of a user's session records of
// one day.
QString SessionDayKey(int UserNumber, const QString& DateText);
// The integer CountName of SubKey, bounded by the number of SubKey's
// subkeys (the items it counts are among them), so that a damaged count
// cannot make a walk visit billions of missing items. A missing count reads
// as 0; one of 0 or less is returned as it is.
int ReadBoundedKeyCount(const QString& CountName, const QString& SubKey);

// The items of a numbered list that a key holds ("Session<k>-..." or
// "Holiday<i>" values): the highest number any of them carries, bounded by
// how many there are, so that one stray name cannot stretch a walk.
class NumberedItems {
public:
    void add(int Number) {
        if (Number <= 0)
            return;
        ++m_items;
        m_highest = std::max(m_highest, Number);
    }
    int count() const { return int(std::min<qint64>(m_highest, m_items)); }

private:
    int m_highest = 0;
    qint64 m_items = 0;
};

// A list's count as every reader and writer takes it; Stored is the count
// as read, nullopt when it is missing or no integer. A missing count is 0;
// a count beyond the items present is cut to them; a negative count is
// damage, and the items present are the list. A count of 0 stands: items
// beyond a count are ones removed, which the next item writes over.
int BoundedCount(std::optional<qint64> Stored, const NumberedItems& Present);

// More sessions than seconds in a day cannot have been recorded.
constexpr int MaxSessionsPerDay = 86400;
// k of a session value's name "Session<k>-<field>" (any case, k written
// without leading zeros); 0 for any other name or k beyond
// MaxSessionsPerDay. The byte form takes UTF-8 names.
int SessionNumberOfName(QStringView Name);
int SessionNumberOfName(QByteArrayView Name);
// A stored text's bytes as the store's reads of whole keys hand them over
// (UTF-8), read as DayReader reads the text (too long a text is missing):
// the seconds of a time online, the float of a time online for the charts
// (Seconds: the seconds read from the same text), and a cost.
qint64 StoredSecondsBytes(QByteArrayView Text);
double StoredTimeBytes(QByteArrayView Text, qint64 Seconds);
double StoredCostBytes(QByteArrayView Text);
// A stored name as the store's reads of whole keys hand it over: folded to
// lower case, UTF-8.
QByteArray FoldedStoredName(const QString& Name);
// k of a folded session value's name "session<k>-<field>", as
// SessionNumberOfName reads it (0 for any other name), and in Field the
// rest of the name from its "-". Parsed in place: years of values come
// through here.
int FoldedSessionNumber(QByteArrayView Name, QByteArrayView& Field);

// "NumberOfSessions" of a day's session key, bounded by its sessions'
// values (BoundedCount). A new session of the day takes the next number.
int ReadSessionCount(const QString& SubKey);
// "NumberOfHolidays" of a user's "Holidays" key, bounded by its
// "Holiday<i>" values (BoundedCount).
int ReadHolidayCount(const QString& SubKey);
// "User<n>\Holidays": the key of a user's public holidays.
QString HolidaysKey(int UserNumber);
// The public holidays of user UserNumber as every reader takes them, in one
// read: as many as ReadHolidayCount gives, and no more than MaxHolidays; a
// missing one is an empty text.
QStringList ReadHolidays(int UserNumber);
// Stores Holidays as the whole list of user UserNumber: "Holiday1" .. and
// the count, in one transaction. A refused write throws RegistryError and
// leaves the old list. Values beyond the new count stay; the count hides
// them and the next longer list writes over them.
void WriteHolidays(int UserNumber, const QStringList& Holidays);

// A session's stored cost ("Session<k>-Cost") as a number: text that is no
// number, or no finite one, is 0, and so is a cost of 1e15 or more either
// way, which the record procedures never write (their float text turns to
// an exponent there): sums of any number of sessions stay finite.
double StoredCost(const QString& Text);
// The same for text known to be Latin-1 (a cost read as bytes).
double StoredCost(QLatin1String Text);

// The six values of a session record.
enum TSessionField {
    sfStartTime = 0,
    sfStartDate = 1,
    sfEndTime = 2,
    sfEndDate = 3,
    sfTimeOnline = 4,
    sfCost = 5,
};
// "-Start Time", "-Start Date", ...; empty outside 0..5.
QString SessionFieldSuffix(int Field);
// "Session<k>-Start Time", ...: the name of field Field of session k
// (Session) within its day's key.
QString SessionValueName(int Session, int Field);

void GetFromDataFile(int UserNumber, const QString& DateText, int SessionNumber, QString& Value,
                     int Field);
void WriteToDataFile(int UserNumber, const QString& DateText, int SessionNumber,
                     const QString& Value, int Field);

// Removes item Index of a list of numbered keys below ParentSubKey
// ("<Prefix><i>", i = 1 .. count): deletes it, moves every later item down
// by one and writes the count one less. One transaction, so a crash never
// leaves a gap or a doubled item under a count that does not match.
void RemoveNumberedKey(const QString& ParentSubKey, const QString& Prefix, const QString& CountName,
                       const QString& CountSubKey, int Index);
// The same for numbered values of one key ("Holiday<i>").
void RemoveNumberedValue(const QString& SubKey, const QString& Prefix, const QString& CountName,
                         int Index);

// Tells the user once, in plain words naming the file, that the database
// refused a write (a full disk, a file that can't be written); told again
// only after StoreWriteSucceeded, since the tick retries every half second.
void TellUnwritableStore();
void StoreWriteSucceeded();
