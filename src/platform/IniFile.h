#pragma once
// A small INI file reader and writer that keeps the platform's format: "[Section]"
// headers, "key=value" lines, section and key names compared without regard
// to case, values kept as the text they are (blanks around them trimmed, no
// quoting or escapes). Reading takes CR, LF or CRLF line ends and ignores a
// "[" line that never closes; writing keeps the order of
// the file it read, appends new keys at the end of their section and new
// sections at the end, and ends every line with CRLF. Where a name occurs
// twice the first occurrence counts.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile {
public:
    enum class Status {
        Ok,
        Missing,   // no such file
        NotAFile,  // a directory, device, pipe, ...
        TooLarge,  // larger than the size asked for
        NotText,   // holds NUL bytes
        ReadError, // could not be opened or read
        StoreFile  // the database or one of its own files, never opened here
    };
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    IniFile() = default;

    // Replaces the content with the file's. On any status but Ok the content
    // is empty. A file larger than maxSize is TooLarge.
    Status load(const QString& filePath, qint64 maxSize = MaxFileSize);
    // Replaces the content with the text (UTF-8 when valid, else Latin-1).
    void parse(const QByteArray& data);
    // The content as file text: UTF-8, CRLF line ends.
    QByteArray toBytes() const;
    // Writes the content to the file in one step (a cut-off write leaves the
    // old file); false when it could not be written or is one of the
    // database's own files.
    bool save(const QString& filePath) const;

    bool hasSection(const QString& section) const;
    QStringList sections() const;
    // The key's value, or nothing when the section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // Creates the section or key when missing. Line breaks in a name or
    // value would break the file's lines, so they are written as blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

private:
    struct Line {
        QString key; // empty for a comment or blank line, kept as raw
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        QList<Line> lines;
        // Case-folded key name to the line of its first occurrence: a preset
        // of the most zones has thousands of keys in a section.
        QHash<QString, qsizetype> keys;
        void append(const Line& line);
    };
    QList<Line> m_preamble; // lines before the first section
    QList<Section> m_sections;

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
};

// Integer text as the platform's INI reader takes it: optional blanks, an
// optional sign and decimal digits, within int's range; nothing otherwise.
std::optional<int> IniInteger(const QString& text);
