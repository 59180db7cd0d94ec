#pragma once
// Registry files in the registry editor's text format (REGEDIT4): the export
// of one key with everything below it, and the import of such a file into
// the store. Files are written in UTF-8 with CRLF line ends.

#include <QString>

class RegistryStore;

namespace RegFile {

// The root key the program's own key is below.
inline const QString MachineRootKey = QStringLiteral("HKEY_LOCAL_MACHINE");
// The program's own key: the only key an import may write below.
inline const QString ProductKey = MachineRootKey + QStringLiteral("\\Software\\Ostrafel\\Wendrel");

struct Result {
    bool ok = false;
    // Why not, for a person to read; lines are separated by "\r" as in the
    // message layer's texts.
    QString message;
    // The line of the file that is wrong (from 1), 0 when no line is.
    int line = 0;
};

// Writes "REGEDIT4" and the key with its values and subkeys, depth first in
// creation order. The file is replaced only once complete.
Result exportKey(RegistryStore& store, const QString& keyPath, const QString& fileName);

// Reads a REGEDIT4 file (or a "Windows Registry Editor Version 5.00" one)
// and writes it into the store in one transaction. The whole file is checked
// first: a file that is cut off, binary, malformed anywhere, or touches a key
// outside allowedRoot changes nothing.
Result importFile(RegistryStore& store, const QString& fileName,
                  const QString& allowedRoot = ProductKey);

// The same for the file's bytes as read, fileName only naming it in messages.
Result importData(RegistryStore& store, QByteArray bytes, const QString& fileName,
                  const QString& allowedRoot = ProductKey);

// The registry editor's interactive import, through the message layer: asks
// whether to add the file's information, imports it below the product key
// and tells the outcome. True when imported.
bool importAsking(RegistryStore& store, const QString& fileName);
// Its parts, for an editor that must do more between them: the question
// (true for yes) and the outcome's box.
bool askToImport(const QString& fileName);
void tellImported(const QString& fileName, const Result& result);

} // namespace RegFile
