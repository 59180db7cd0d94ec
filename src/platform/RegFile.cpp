/*
 * Writes a registry subtree to a REGEDIT4 text file and reads such files back into the store.
 * Export takes a read snapshot and streams one block per key from visitTree into a QSaveFile,
 * which is committed only when every write succeeded. Import decodes the bytes, refuses binary
 * data and lone carriage returns, splits the text into lines and checks the header. Parser then
 * turns each line into an Op, and only when the whole file parses are the ops applied, in file
 * order, inside one transaction that is committed after the last. askToImport, tellImported and
 * importAsking wrap this in a confirmation box and a result box.
 */
#include "RegFile.h"

#include "MessageLayer.h"
#include "RegistryStore.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace RegFile {

namespace {

// Every export begins with this header; import accepts it or Header5.
const QString Header4 = QStringLiteral("REGEDIT4");
// Accepted on import. It also makes the parser read hex(1) text as UTF-16LE instead of UTF-8.
const QString Header5 = QStringLiteral("Windows Registry Editor Version 5.00");

// A file larger than this is no backup of ours; reading it would only cost
// memory.
constexpr qint64 MaxFileSize = 256 * 1024 * 1024;
// The registry's own limits: a path of at most 512 key names, each at most
// 255 characters. Deeper or longer keys are no backup of ours.
constexpr int MaxKeyDepth = 512;
constexpr int MaxKeyNameLength = 255;
// Hex lists are wrapped before this column, as the registry editor does.
constexpr int HexLineWidth = 76;

// A Result with ok false; a line of 0 means no line is named.
Result failure(const QString& message, int line = 0) {
    return {false, message, line};
}

// An import refused, with the line at fault when there is one: the store
// is left as it was.
Result importRefusal(const QString& fileName, int line, const QString& problem) {
    return failure(QStringLiteral("Cannot import %1:\r").arg(fileName) +
                       (line > 0 ? QStringLiteral("Line %1: ").arg(line) : QString()) + problem +
                       QStringLiteral("\rNothing has been changed."),
                   line);
}

// ---- export

QByteArray quoted(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again. For example, say "hi" becomes say \"hi\".
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    // Written as UTF-8 whatever the header; import decodes non-UTF-16 files as UTF-8 first.
    return '"' + escaped.toUtf8() + '"';
}

// Appends each byte as a two-digit lowercase hex item to line. Each full line moves into out,
// ending in a backslash and CRLF. The unfinished last line is returned for the caller to end.
QByteArray hexList(QByteArray line, const QByteArray& bytes, QByteArray& out) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Single digits are padded, so byte 10 becomes "0a".
        QByteArray item = QByteArray::number(quint8(bytes[i]), 16).rightJustified(2, '0');
        if (i + 1 < bytes.size())
            item += ',';
        // i > 0 keeps the first item on the prefix line however long the name makes it. Each item
        // is 3 characters with its comma, so a continuation line holds 24 items (2 + 72 = 74
        // characters); a 25th would reach 77 and wraps.
        if (line.size() + item.size() > HexLineWidth && i > 0) {
            out += line + "\\\r\n";
            // Continuation lines start with two spaces, which import trims away.
            line = "  ";
        }
        line += item;
    }
    return line;
}

QByteArray valueLine(const RegValue& v) {
    // An empty name is the key's default value, written as @.
    QByteArray line = v.name.isEmpty() ? QByteArray("@") : quoted(v.name);
    QByteArray out;
    switch (v.type) {
    case RegType::Dword:
        // Eight zero-padded hex digits. The quint32 cast writes a negative value as its
        // two's-complement bits, so -1 is written as ffffffff.
        line += "=dword:" + QByteArray::number(quint32(v.dword), 16).rightJustified(8, '0');
        break;
    case RegType::Sz:
        // A line break or NUL inside quotes would break the file: such text
        // goes as its bytes, which import reads back as the same text.
        if (v.text.contains(u'\r') || v.text.contains(u'\n') || v.text.contains(QChar(0)))
            line = hexList(line + "=hex(1):", v.text.toUtf8() + '\0', out);
        else
            line += '=' + quoted(v.text);
        break;
    case RegType::Binary:
        // A bare "hex:" has no type, and import reads it back as type 3, Binary.
        line = hexList(line + "=hex:", v.binary, out);
        break;
    }
    // out holds the finished wrapped lines, so they come before the last one.
    return out + line + "\r\n";
}

// ---- import

struct Op {
    // Ops are only collected while parsing; the store sees them after the whole file has parsed.
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    QString path;
    // DeleteValue uses only the value's name; key ops leave the value default.
    RegValue value;
};

// Compares the split, case-folded names one by one, so the root matches whole names only, never
// part of a name. The root itself counts as below, and an empty root lets nothing through.
bool isBelow(const QString& path, const QString& root) {
    const QStringList p = splitRegPath(path.toCaseFolded());
    const QStringList r = splitRegPath(root.toCaseFolded());
    return !r.isEmpty() && p.size() >= r.size() && p.mid(0, r.size()) == r;
}

class Parser {
public:
    // lines[0] is the header, already checked by the caller. lastCut says the final line had no
    // line ending, unicode says the header was the version 5 one, and allowedRoot bounds every
    // key.
    Parser(QStringList lines, bool lastCut, bool unicode, QString allowedRoot)
        : m_lines(std::move(lines)), m_lastCut(lastCut), m_unicode(unicode),
          m_root(std::move(allowedRoot)) {}

    // Empty when the whole file is good.
    QString parse() {
        // Starts at 1, past the header. hex() may move m_index across continuation lines, so the
        // loop resumes after them.
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            const QString line = m_lines[m_index].trimmed();
            // Blank lines and lines starting with ';' are skipped; lines are trimmed, so
            // indentation is allowed.
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            QString problem;
            if (line.startsWith(u'['))
                problem = keyLine(line);
            else if (line.startsWith(u'"') || line.startsWith(u'@'))
                problem = valueLine(line);
            else
                problem = QStringLiteral("this is neither a [key], a value nor a comment.");
            // The first problem stops parsing, with m_index left on the line at fault.
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }

    int line() const { return int(m_index) + 1; }
    const QList<Op>& ops() const { return m_ops; }

private:
    // True only on the last line when that line had no line ending, which hints that the file was
    // truncated.
    bool cutHere() const { return m_lastCut && m_index == m_lines.size() - 1; }
    QString cut(const QString& what) const {
        return cutHere() ? what + QStringLiteral(" The file seems cut off.") : what;
    }

    QString keyLine(const QString& line) {
        if (!line.endsWith(u']'))
            return cut(QStringLiteral("the key name is not closed with \"]\"."));
        // Drops the brackets; a leading '-' marks the key for deletion, so "[-Key]" gives the path
        // "Key" with remove set.
        QString path = line.mid(1, line.size() - 2);
        const bool remove = path.startsWith(u'-');
        if (remove)
            path = path.mid(1);
        const QStringList names = splitRegPath(path);
        if (names.isEmpty())
            return QStringLiteral("the key name is empty.");
        if (names.size() > MaxKeyDepth)
            return QStringLiteral("the key path has %1 levels; a registry key may have at most "
                                  "%2.")
                .arg(names.size())
                .arg(MaxKeyDepth);
        for (const QString& name : names) {
            if (name.size() > MaxKeyNameLength)
                return QStringLiteral("the key name \"%1...\" is longer than %2 characters.")
                    .arg(name.left(40))
                    .arg(MaxKeyNameLength);
        }
        // A single key outside m_root refuses the whole file, not just that key.
        if (!isBelow(path, m_root))
            return QStringLiteral("the key \"%1\" lies outside %2; only keys below it can be "
                                  "imported.")
                .arg(path, m_root);
        // Values that follow belong to this key. After a deleted key, values are refused until the
        // next key line.
        m_key = path;
        m_keyRemoved = remove;
        m_ops.append({remove ? Op::DeleteKey : Op::CreateKey, path, {}});
        return {};
    }

    // A quoted text from pos (at the opening quote); pos ends after the
    // closing one.
    QString readQuoted(const QString& line, qsizetype& pos, QString& text) const {
        text.clear();
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            // pos ends just past the closing quote, so callers read what follows from there.
            if (c == u'"') {
                ++pos;
                return {};
            }
            if (c == u'\\') {
                // A backslash as the last character ends the loop, and the text is reported as not
                // closed.
                if (++pos == line.size())
                    break;
                if (line[pos] != u'\\' && line[pos] != u'"')
                    return QStringLiteral("\"\\%1\" is no escape a registry file knows (only \\\\ "
                                          "and \\\").")
                        .arg(line[pos]);
            }
            text += line[pos];
        }
        return cut(QStringLiteral("the quoted text is not closed."));
    }

    QString valueLine(const QString& line) {
        // m_key stays empty until the first key line.
        if (m_key.isEmpty())
            return QStringLiteral("a value comes before any [key].");
        if (m_keyRemoved)
            return QStringLiteral("a value stands under a key that is being deleted.");
        RegValue value;
        qsizetype pos = 0;
        // @ names the default value; value.name stays empty.
        if (line[0] == u'@') {
            pos = 1;
        } else if (QString problem = readQuoted(line, pos, value.name); !problem.isEmpty()) {
            return problem;
        }
        // Spaces are allowed on both sides of '=', as in "a" = dword:1.
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos == line.size() || line[pos] != u'=')
            return cut(QStringLiteral("the value name is not followed by \"=\"."));
        ++pos;
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        const QString data = line.mid(pos);

        // "name"=- deletes the value; the op carries only the name.
        if (data == QLatin1String("-")) {
            m_ops.append({Op::DeleteValue, m_key, value});
            return {};
        }
        QString problem;
        if (data.startsWith(u'"')) {
            qsizetype at = 0;
            problem = readQuoted(data, at, value.text);
            // Anything but spaces after the closing quote refuses the line.
            if (problem.isEmpty() && !data.mid(at).trimmed().isEmpty())
                problem = QStringLiteral("there is more text after the closing quote.");
            value.type = RegType::Sz;
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            problem = dword(data.mid(6), value);
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            problem = hex(data.mid(3), value);
        } else {
            problem = cut(QStringLiteral("the value is neither \"text\", dword: nor hex:."));
        }
        if (!problem.isEmpty())
            return problem;
        m_ops.append({Op::SetValue, m_key, value});
        return {};
    }

    QString dword(const QString& digits, RegValue& value) const {
        bool ok = false;
        // allHex refuses any character that is not a hex digit, whatever toUInt itself would
        // accept. More than 8 digits is refused even when the extra digits are leading zeros.
        const quint32 n = digits.toUInt(&ok, 16);
        const bool allHex = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
            return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
        });
        if (!ok || !allHex || digits.isEmpty() || digits.size() > 8)
            return QStringLiteral("\"dword:%1\" is not a number of at most 8 hex digits.")
                .arg(digits);
        // Only on a cut-off last line can a short number be a truncated one, so fewer than 8
        // digits is refused only there; elsewhere dword:1 is 1.
        if (cutHere() && digits.size() != 8)
            return cut(QStringLiteral("\"dword:%1\" has fewer than 8 hex digits.").arg(digits));
        value.type = RegType::Dword;
        // Kept as the same 32 bits in a signed int, so ffffffff becomes -1.
        value.dword = qint32(n);
        return {};
    }

    // After "hex": an optional "(type)", a colon, and bytes over one or more
    // lines, each but the last ending in a backslash.
    QString hex(const QString& rest, RegValue& value) {
        // A plain "hex:" means type 3, Binary.
        int type = 3;
        qsizetype colon = 0;
        if (rest.startsWith(u'(')) {
            const qsizetype close = rest.indexOf(u')');
            bool ok = false;
            // A missing ')' or an empty or non-hex type leaves ok false.
            type = close > 0 ? rest.mid(1, close - 1).toInt(&ok, 16) : 0;
            if (!ok)
                return cut(QStringLiteral("the type in \"hex(...)\" is not a hex number."));
            colon = close + 1;
        }
        if (colon >= rest.size() || rest[colon] != u':')
            return cut(QStringLiteral("\"hex\" is not followed by \":\"."));
        // Types 0 and 3 both become Binary, 1 becomes text and 4 becomes a dword.
        if (type != 0 && type != 1 && type != 3 && type != 4)
            return QStringLiteral("values of type hex(%1) cannot be stored.").arg(type, 0, 16);

        QByteArray bytes;
        QString piece = rest.mid(colon + 1).trimmed();
        for (;;) {
            const bool more = piece.endsWith(u'\\');
            if (more)
                piece.chop(1);
            const QStringList items = piece.split(u',');
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QString item = items[i].trimmed();
                const bool lastItem = i == items.size() - 1;
                // A trailing empty item is skipped only after a trailing comma on a continued
                // line, or when the piece is empty. So "01,02,\" and "hex:" pass, but "01,,02" and
                // a final "01," are refused.
                if (item.isEmpty() && lastItem && (more || items.size() == 1))
                    continue; // "01,02,\" or an empty list
                bool ok = false;
                const uint byte = item.toUInt(&ok, 16);
                // Exactly two hex digits each, so "1" and "001" are refused even though toUInt
                // reads them.
                if (!ok || item.size() != 2)
                    return cut(
                        item.isEmpty()
                            ? QStringLiteral("the hex list has an empty item.")
                            : QStringLiteral("\"%1\" is not a byte of two hex digits.").arg(item));
                bytes += char(byte);
            }
            if (!more)
                break;
            // The last line has nothing to continue into. m_index steps back so that line() names
            // that last line.
            if (++m_index == m_lines.size()) {
                --m_index;
                return QStringLiteral("the hex list goes on past the end of the file. The file "
                                      "seems cut off.");
            }
            // m_index now points at the continuation line, so an error there reports its number
            // and parse() resumes after it.
            piece = m_lines[m_index].trimmed();
        }

        if (type == 1) {
            // Text as bytes with its terminating NUL: UTF-16 in the newer
            // format, else as our export writes it (UTF-8, or Latin-1).
            if (m_unicode) {
                // UTF-16 text needs whole 2-byte units.
                if (bytes.size() % 2 != 0)
                    return QStringLiteral("the text in hex(1) has an odd number of bytes.");
                // Drops one trailing NUL unit, so 41,00,00,00 decodes to "A".
                if (bytes.endsWith(QByteArray(2, '\0')))
                    bytes.chop(2);
                QStringDecoder decode(QStringDecoder::Utf16LE);
                value.text = decode(bytes);
            } else {
                // Drops the single NUL that valueLine appends.
                if (bytes.endsWith('\0'))
                    bytes.chop(1);
                QStringDecoder decode(QStringDecoder::Utf8);
                value.text = decode(bytes);
                // Bytes that are not valid UTF-8 are read again as Latin-1, one character per
                // byte.
                if (decode.hasError())
                    value.text = QString::fromLatin1(bytes);
            }
            value.type = RegType::Sz;
        } else if (type == 4) {
            // Exactly 4 bytes, least significant first: 01,00,00,00 is 1, and ff,ff,ff,ff is -1.
            if (bytes.size() != 4)
                return QStringLiteral("a hex(4) value needs exactly 4 bytes.");
            value.type = RegType::Dword;
            value.dword = qint32(quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 |
                                 quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24);
        } else {
            value.type = RegType::Binary;
            value.binary = bytes;
        }
        return {};
    }

    QStringList m_lines;
    // Set when the file's last line had no line ending; cut() then adds the truncation hint to
    // problems on that line.
    bool m_lastCut;
    bool m_unicode;
    QString m_root;
    // Index of the line being parsed, counted from 0. It is shared by parse() and hex(), which
    // moves it across continuation lines.
    qsizetype m_index = 0;
    // Path of the current key; it is empty before the first key line.
    QString m_key;
    // Set when the current key line deletes its key; valueLine then refuses values under it.
    bool m_keyRemoved = false;
    QList<Op> m_ops;
};

// Counts the '\n' characters before pos and adds 1, so a position on the third line gives 3.
int lineOf(const QString& text, qsizetype pos) {
    return int(text.left(pos).count(u'\n')) + 1;
}

} // namespace

Result exportKey(RegistryStore& store, const QString& keyPath, const QString& fileName) {
    // One snapshot, even while the program goes on writing.
    RegistryStore::Transaction snapshot(store, RegistryStore::Transaction::Read);
    // A missing key refuses before any file is opened, so an existing file at fileName is left
    // alone.
    const QStringList parts = splitRegPath(keyPath);
    if (parts.isEmpty() || !store.keyExists(keyPath))
        return failure(QStringLiteral("Cannot export %1: the key does not exist.").arg(keyPath));

    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed
    // export keeps the old file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    // The export holds the users' passwords: the owner's alone, whatever the
    // umask or the rights of the file it replaces.
    if (::fchmod(file.handle(), 0600) != 0) {
        // Drops what was written; fileName is not replaced.
        file.cancelWriting();
        return failure(QStringLiteral("Cannot write %1: %2").arg(fileName, qt_error_string(errno)));
    }
    // The header is followed by an empty line, with CRLF endings like every line written.
    const QByteArray header = Header4.toUtf8() + "\r\n\r\n";
    // Key by key, each written as it is read: no deep stack for a deep key
    // and no whole file in memory.
    bool written = file.write(header) == header.size();
    // visitTree runs only when the header was fully written. The callback returns false on a short
    // write, and written takes visitTree's result.
    written = written &&
              store.visitTree(keyPath, [&](const QString& path, const QList<RegValue>& values) {
                  // Each block is "[path]", then one line per value, then an empty line.
                  QByteArray block = '[' + path.toUtf8() + "]\r\n";
                  for (const RegValue& v : values)
                      block += valueLine(v);
                  block += "\r\n";
                  return file.write(block) == block.size();
              });
    // fileName is replaced only when every write and the commit succeeded.
    if (!written || !file.commit())
        return failure(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    return {true, {}, 0};
}

// Opens the file, checks its size, reads it whole and hands the bytes to importData. Open and read
// errors refuse without naming a line.
Result importFile(RegistryStore& store, const QString& fileName, const QString& allowedRoot) {
    const auto refuse = [&](int line, const QString& problem) {
        return importRefusal(fileName, line, problem);
    };

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(0, file.errorString() + u'.');
    // Checked before readAll, so an oversized file is never read into memory.
    if (file.size() > MaxFileSize)
        return refuse(0, QStringLiteral("the file is too large to be a registry file."));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(0, file.errorString() + u'.');
    return importData(store, bytes, fileName, allowedRoot);
}

Result importData(RegistryStore& store, QByteArray bytes, const QString& fileName,
                  const QString& allowedRoot) {
    const auto refuse = [&](int line, const QString& problem) {
        return importRefusal(fileName, line, problem);
    };
    // Checked again for callers that pass bytes directly.
    if (bytes.size() > MaxFileSize)
        return refuse(0, QStringLiteral("the file is too large to be a registry file."));

    QString text;
    // A UTF-16LE byte order mark selects UTF-16 for the whole text. Any other file is read as
    // UTF-8, with an optional mark, falling back to Latin-1.
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decode(QStringDecoder::Utf16LE);
        text = decode(bytes.mid(2));
        // An odd byte count leaves half a character, which is refused like invalid UTF-16.
        if (decode.hasError() || bytes.size() % 2 != 0)
            return refuse(0, QStringLiteral("the file is not valid UTF-16 text."));
    } else {
        if (bytes.startsWith("\xef\xbb\xbf"))
            bytes.remove(0, 3);
        // A NUL in 8-bit text means binary data. Its line is the number of '\n' bytes before it,
        // plus one.
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
            return refuse(int(bytes.left(nul).count('\n')) + 1,
                          QStringLiteral("the file holds binary data; it is not a registry file."));
        QStringDecoder decode(QStringDecoder::Utf8);
        text = decode(bytes);
        if (decode.hasError())
            text = QString::fromLatin1(bytes);
    }
    // Control characters other than tab, CR and LF refuse the file, reported on the line where
    // they stand.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            return refuse(lineOf(text, i), QStringLiteral("the file holds binary data; it is not "
                                                          "a registry file."));
    }

    // A carriage return that ends no CRLF pair: lines of an old Mac file,
    // which would otherwise all read as one line.
    for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', cr + 1)) {
        // A CR at the very end of the text is allowed, since it ends the last line.
        if (cr + 1 < text.size() && text[cr + 1] != u'\n')
            return refuse(lineOf(text, cr),
                          QStringLiteral("a line ends with a carriage return (CR) alone; the lines "
                                         "of a registry file end with CR and line feed (CRLF) or "
                                         "a line feed (LF)."));
    }

    // lastCut is true when the text ends in neither '\n' nor '\r', so its last line may be
    // truncated. An empty text is not cut, but it then fails the header check with an empty
    // header.
    const bool lastCut = !text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r');
    QStringList lines = text.split(u'\n');
    // A final '\n' leaves an empty element after split, which is dropped here. "A\r\nB\r\n" gives
    // "A\r" and "B\r", chopped to A and B below.
    if (!lastCut && text.endsWith(u'\n'))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Spaces around the header are tolerated.
    const QString header = lines.isEmpty() ? QString() : lines.first().trimmed();
    if (header != Header4 && header != Header5)
        return refuse(1, QStringLiteral("the file does not begin with \"%1\"; it is not a "
                                        "registry file.")
                             .arg(Header4));

    // The version 5 header makes hex(1) text UTF-16.
    Parser parser(lines, lastCut, header == Header5, allowedRoot);
    // A parse problem refuses before the store is touched, naming the line parsing stopped on.
    if (const QString problem = parser.parse(); !problem.isEmpty())
        return refuse(parser.line(), problem);

    // Ops run in file order, so a key deleted by one line can be created again by a later one. A
    // RegistryError from any op skips commit and refuses the import without naming a line.
    try {
        RegistryStore::Transaction transaction(store);
        for (const Op& op : parser.ops()) {
            switch (op.kind) {
            case Op::CreateKey:
                store.createKey(op.path);
                break;
            case Op::DeleteKey:
                store.deleteKey(op.path);
                break;
            case Op::SetValue:
                store.writeValue(op.path, op.value);
                break;
            case Op::DeleteValue:
                // Only the value's name is used to delete it.
                store.deleteValue(op.path, op.value.name);
                break;
            }
        }
        transaction.commit();
    } catch (const RegistryError& e) {
        return refuse(0, QStringLiteral("the registry could not be written (%1).")
                             .arg(QString::fromStdString(e.what())));
    }
    return {true, {}, 0};
}

// Only mbYes counts as consent. Under the silent layer, whose lowest button here is mbYes, the
// answer is yes.
bool askToImport(const QString& fileName) {
    return MessageDlg(QStringLiteral("Are you sure you want to add the information in %1 to the "
                                     "registry?")
                          .arg(fileName),
                      MsgDlgType::Confirmation, mbYes | mbNo) == mbYes;
}

// A failure shows the text built by importRefusal, which MessageDlg also logs as an error.
void tellImported(const QString& fileName, const Result& result) {
    if (!result.ok)
        MessageDlg(result.message, MsgDlgType::Error, mbOK);
    else
        MessageDlg(
            QStringLiteral("Information in %1 has been successfully entered into the registry.")
                .arg(fileName),
            MsgDlgType::Information, mbOK);
}

// False when the user declines or the import fails. Once the user agrees, the result box is shown
// either way.
bool importAsking(RegistryStore& store, const QString& fileName) {
    if (!askToImport(fileName))
        return false;
    const Result result = importFile(store, fileName);
    tellImported(fileName, result);
    return result.ok;
}

} // namespace RegFile
