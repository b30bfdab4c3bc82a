#pragma once
// Reads a record database that belongs to someone else, such as another
// installation's stock file on a shared folder, without writing anything to
// it: the header is checked before SQLite sees the file, the file is opened
// read-only (no journal, no companion created, no journal mode changed), and
// a memo companion is attached read-only when it is there.
#include "platform/core/recordstore.h"
#include <QStringList>
#include <QVector>

namespace kv {

struct RecordSnapshot {
    QVector<FieldDef> fields;  // the file's whole structure
    QVector<QStringList> rows; // texts of fields 1..fieldLimit, record order
};

// The structure of a record database, read through a connection of its own
// (read-only, nothing made beside the file): may run on any thread. False
// when the file is missing, not a record database, or unreadable.
bool readStructureReadOnly(const QString &edbPath, QVector<FieldDef> *fields);

// Reads every record's first `fieldLimit` fields (all when 0). False, with
// the reason in `error`, for a missing file, a file that is not a record
// database, or a read that fails midway; also, with `tooMany` set, for a file
// of more than `recordLimit` records (0: no limit), which is read no further.
// Uses a connection of its own: may run on any thread.
bool readRecordsReadOnly(const QString &edbPath, int fieldLimit, RecordSnapshot *out, QString *error = nullptr,
                         int recordLimit = 0, bool *tooMany = nullptr);

// A record file of a copy (a backup or history folder) read as it lies:
// SQLite neither locks it nor looks at a journal beside it.
// True for one of ours that reads so: an ".edb" with its structure, an
// ".edt" with its memo table.
bool copyRecordFileReadable(const QString &path);
// The stored texts of one field of every record of such an ".edb", record
// order; false when it cannot be read.
bool readCopyField(const QString &edbPath, int field, QStringList *texts);

} // namespace kv
