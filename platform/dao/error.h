#pragma once

#include <stdexcept>
#include <string>

namespace orv::dao {

// The error numbers the layer raises. Callers branch on them, so each one is
// raised exactly where the condition arises and nowhere else.
namespace errc {
inline constexpr int Overflow = 6;                // a number outside the range of the wanted type
inline constexpr int TypeMismatch = 13;           // a value that cannot become the wanted type
inline constexpr int InvalidUseOfNull = 94;       // a Null read as a number or text
inline constexpr int InvalidArgument = 3001;
inline constexpr int TableExists = 3010;          // CREATE TABLE of a table that exists
inline constexpr int UpdateWithoutEdit = 3020;    // Update/CancelUpdate without AddNew or Edit
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;         // the database file does not exist
inline constexpr int ReadOnly = 3027;             // write through a read-only handle or recordset
inline constexpr int WrongPassword = 3031;
inline constexpr int TransactionNotBegun = 3034;  // commit or rollback without a transaction
inline constexpr int InvalidPath = 3044;          // the folder of the database does not exist
inline constexpr int InUseExclusively = 3045;     // another process holds the database exclusively
inline constexpr int CannotLockFile = 3050;       // the lock file cannot be made or opened
inline constexpr int CannotOpenFile = 3051;       // no permission, or the file cannot be opened
inline constexpr int NullInKey = 3058;
inline constexpr int MissingColumn = 3061;        // a column named in a SELECT does not exist
inline constexpr int UnknownFieldInExpression = 3070;  // a criteria text names an unknown field
inline constexpr int SyntaxErrorInExpression = 3075;
inline constexpr int TableNotFound = 3078;
inline constexpr int AmbiguousField = 3079;       // a column name that two tables of the FROM hold
inline constexpr int UndefinedFunction = 3085;
inline constexpr int DataTypeMismatch = 3464;     // a criteria comparison of a text with a number
inline constexpr int CannotDeleteFromTables = 3086;  // delete through a recordset of several tables
inline constexpr int InvalidSqlStatement = 3129;  // only CREATE/DROP/ALTER TABLE can be executed
inline constexpr int SyntaxErrorInFrom = 3131;
inline constexpr int InvalidBookmark = 3159;
inline constexpr int TextTooLong = 3163;
inline constexpr int FieldNotUpdatable = 3164;
inline constexpr int RecordDeleted = 3167;
inline constexpr int DiskFull = 3026;
inline constexpr int FieldDefinedTwice = 3191;
inline constexpr int WriteConflict = 3197;        // Update of a row another program changed since Edit read it
inline constexpr int DatabaseExists = 3204;
inline constexpr int CouldNotUpdateLocked = 3218;  // the file stayed busy beyond the wait
inline constexpr int InvalidOperation = 3219;
inline constexpr int ForeignKeyViolation = 3201;  // a row that a declared relationship refuses
inline constexpr int NotSupportedForType = 3251;  // an operation the recordset's type lacks
inline constexpr int RowLocked = 3260;            // another holder has the row in edit
inline constexpr int ItemNotFound = 3265;         // no field of that name in the recordset
inline constexpr int FieldInKey = 3280;           // DROP COLUMN of a key column
inline constexpr int SyntaxErrorInConstraint = 3289;
inline constexpr int SyntaxErrorInCreateTable = 3290;
inline constexpr int SyntaxErrorInCreateIndex = 3291;
inline constexpr int SyntaxErrorInFieldDefinition = 3292;
inline constexpr int SyntaxErrorInAlterTable = 3293;
inline constexpr int SyntaxErrorInDropTable = 3295;
inline constexpr int FieldRequired = 3314;        // Null in a column declared NOT NULL
inline constexpr int NotADatabase = 3343;         // the file is not a database of this system
inline constexpr int NumericOverflow = 3349;      // a number outside the column's range
inline constexpr int ExclusiveOpenRefused = 3356; // others have the database open
inline constexpr int IndexExists = 3375;          // CREATE INDEX of a name the table's indexes have
inline constexpr int FieldExists = 3380;          // ALTER TABLE ADD COLUMN of an existing column
inline constexpr int ObjectClosed = 3420;         // use of a closed database or recordset
inline constexpr int ConversionError = 3421;      // a text that is no number for a numeric column
inline constexpr int SyntaxErrorInQuery = 3000;   // any other statement the layer cannot read
inline constexpr int DiskIo = 3043;               // disk or file-system failure
}  // namespace errc

// The one exception of the database layer: an error number and a description
// ready to be shown ("3078 The database engine cannot find ..."). A
// description never contains the database password.
class Error : public std::runtime_error {
public:
    Error(int number, std::string description);

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

private:
    int number_;
    std::string description_;
};

}  // namespace orv::dao
