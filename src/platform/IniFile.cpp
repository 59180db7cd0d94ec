/*
 * Reads, edits and writes INI text kept as lists of lines, one list before the first header and
 * one per section. load checks the path, size and bytes and hands them to parse, which splits the
 * text into lines, opens a Section at each closed header and passes every other line to
 * Section::append, which indexes the first occurrence of each case-folded key. value and
 * writeString find sections by case-insensitive name and keys through that index. toBytes rebuilds
 * the text, writing comment and blank lines unchanged and key lines as key=value, and save writes
 * it through QSaveFile.
 */
#include "IniFile.h"

#include "StoreFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <utility>

namespace {

QString singleLine(QString text) {
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The index stored is the line's position before it is appended, so the third line of a section,
// key "Zone", gives keys["zone"] = 2.
void IniFile::Section::append(const Line& line) {
    // Where a name occurs twice the first occurrence counts.
    if (!line.key.isEmpty()) {
        const QString name = line.key.toCaseFolded();
        if (!keys.contains(name))
            keys.insert(name, lines.size());
    }
    lines.append(line);
}

// The content is cleared first, so every early return below leaves it empty.
IniFile::Status IniFile::load(const QString& filePath, qint64 maxSize) {
    m_preamble.clear();
    m_sections.clear();
    const QFileInfo info(filePath);
    if (!info.exists())
        return info.isSymLink() ? Status::NotAFile : Status::Missing;
    // Only a regular file: a pipe or device could block or never end.
    if (!info.isFile())
        return Status::NotAFile;
    // A preset name linked to the database: opening and closing it here
    // would drop the locks SQLite holds on it.
    if (StoreFiles::isStoreFile(filePath))
        return Status::StoreFile;
    if (info.size() > maxSize)
        return Status::TooLarge;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Status::ReadError;
    // One byte more than maxSize is read, so a file that grew after the size check is still
    // reported TooLarge instead of being silently cut off.
    const QByteArray data = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Status::ReadError;
    if (data.size() > maxSize)
        return Status::TooLarge;
    if (data.contains('\0'))
        return Status::NotText;
    parse(data);
    return Status::Ok;
}

void IniFile::parse(const QByteArray& data) {
    m_preamble.clear();
    m_sections.clear();
    QByteArray bytes = data;
    // A UTF-8 byte order mark is dropped so it does not become part of the first line's text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Latin-1 maps every byte to a character, so text that is not valid UTF-8 is still read rather
    // than rejected.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    // CR, LF and CRLF each end a line: files saved on other systems keep
    // their lines.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR followed by LF is one line end: for "a\r\nb", i stops at 1, skips to 2 and start
        // becomes 3, giving "a" here and "b" after the loop; a final line end adds no empty last
        // line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    for (const QString& raw : std::as_const(lines)) {
        const QString trimmed = raw.trimmed();
        // A header that never closes (a file cut off in it) is no section.
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            // Anything after the first "]" is dropped: "[Zones] x" opens the section "Zones".
            const int close = trimmed.indexOf(']');
            m_sections.append(Section{trimmed.mid(1, close - 1).trimmed(), {}, {}});
            continue;
        }
        Line line;
        line.raw = raw;
        const int eq = trimmed.indexOf('=');
        // eq > 0 means a line that starts with "=" has no key; a line starting with ";" stays a
        // comment even when it holds "=".
        if (eq > 0 && !trimmed.startsWith(';')) {
            line.key = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        if (m_sections.isEmpty())
            m_preamble.append(line);
        else
            m_sections.last().append(line);
    }
}

QByteArray IniFile::toBytes() const {
    QString out;
    auto put = [&out](const QList<Line>& lines) {
        for (const Line& line : lines)
            out += (line.key.isEmpty() ? line.raw : line.key + '=' + line.value) + "\r\n";
    };
    put(m_preamble);
    for (const Section& section : m_sections) {
        out += '[' + section.name + "]\r\n";
        put(section.lines);
    }
    return out.toUtf8();
}

bool IniFile::save(const QString& filePath) const {
    if (StoreFiles::isStoreFile(filePath))
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    // A short write cancels the save file, so the file on disk stays as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& section : m_sections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    // The non-const lookup reuses the const one; the cast is sound because this object itself is
    // not const.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section)) {
        // The key is folded the same way Section::append folded it, so "ZONE" finds "zone".
        const qsizetype at = s->keys.value(key.toCaseFolded(), -1);
        if (at >= 0)
            return s->lines[at].value;
    }
    return std::nullopt;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    return value(section, key).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Names and the value lose line breaks before trimming, so "Zones\n" becomes "Zones" and finds
    // the existing section.
    const QString name = singleLine(section).trimmed();
    const QString keyName = singleLine(key).trimmed();
    const QString text = singleLine(value).trimmed();
    Section* target = findSection(name);
    if (!target) {
        m_sections.append(Section{name, {}, {}});
        target = &m_sections.last();
    }
    const QString folded = keyName.toCaseFolded();
    const qsizetype found = target->keys.value(folded, -1);
    if (found >= 0) {
        target->lines[found].value = text;
        return;
    }
    // New keys go after the section's last entry, before trailing blank
    // lines; only lines without a key move, so the index stays right.
    qsizetype at = target->lines.size();
    // For lines [a=1, "", ""] at goes from 3 to 1 and the new key goes in at 1; the lines it
    // pushes down are keyless, so no index stored in keys changes.
    while (at > 0 && target->lines[at - 1].key.isEmpty() &&
           target->lines[at - 1].raw.trimmed().isEmpty())
        --at;
    target->lines.insert(at, Line{keyName, text, QString()});
    if (!keyName.isEmpty())
        target->keys.insert(folded, at);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

std::optional<int> IniInteger(const QString& text) {
    bool ok = false;
    // Base 10 only, so "0x10" and "010" as octal are not taken; toInt fails outside int's range.
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}
