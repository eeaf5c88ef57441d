#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "authoring/schema/tables.h"
#include "platform/dao/database.h"

namespace orv::schema {

// Brings one database (a catalogue database or the blank database) to the
// current table layout. No version number is read: each of the 53 steps
// probes for a table or a column that a later layout added, and creates or
// migrates what it does not find.
//
// `catPath` is the catalogue directory in the form "E:\Cat\" (drive, colon,
// backslash, directory, closing backslash); only the old document scheme
// reset uses it, to find the files it deletes.
//
// A step whose probe fails with an error it does not handle shows
// "<number> <description>" (OK, the program's title) and the next step runs.
// An error while a step repairs what it found missing (creating a table,
// adding seed rows, adding a column, rebuilding a table) is not caught: it
// ends the upgrade of this database and is thrown to the caller as
// dao::Error. A rebuild that drops a table and writes its rows back runs in
// a transaction, so a failure part-way leaves the old table as it was.
void UpgradeDatabase(dao::Database& db, std::string_view catPath);

// The database and catalogue path of one upgrade run, handed to every step.
struct UpgradeRun {
    dao::Database& db;
    std::string catPath;
};

// One step of the upgrade, in the order the driver runs them.
struct UpgradeStep {
    int number = 0;
    // What a plain create step opens to find out whether its table exists: a
    // table name or a SELECT text. The steps with their own procedure probe
    // inside it (empty here).
    std::string_view probe;
    // The table a plain create step creates when its probe meets a missing
    // table. Nothing for the steps with their own procedure.
    std::optional<Table> creates;
    // The step's own procedure; null for the plain create steps.
    void (*procedure)(UpgradeRun& run) = nullptr;
};

// The 53 steps in order (steps()[i].number == i + 1).
std::span<const UpgradeStep> upgradeSteps();

// Runs one step by its number (1 to 53) with the error rules above.
void runUpgradeStep(UpgradeRun& run, int number);

// ---- Shared by the steps ----------------------------------------------------

// Opens `source` (a table name or a SELECT) and closes it again. Nothing when
// it opens; otherwise the database error it met. Errors that are not the
// database's pass through.
std::optional<dao::Error> probeSource(dao::Database& db, std::string_view source,
                                      dao::RecordsetType type = dao::RecordsetType::Dynaset);

// The message box of a probe error the step does not handle: the error
// number, one blank and the description; OK only, the program's title.
void reportStepError(const dao::Error& error);

// The common create step: probe, then create the table (with its fixed rows,
// fixedrows.h) when the probe meets a missing table (3078); a table that is
// there gets those of its indexes it lacks (an older database). Other probe
// errors are reported and the step ends. Errors of the creation are thrown.
void createIfMissing(dao::Database& db, std::string_view probe, Table table);

}  // namespace orv::schema
