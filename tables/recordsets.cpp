/*
 * Binds the columns of a DAO recordset to members of derived classes. Opening, moving and starting
 * an edit load the current row into the members, addNew() clears them, and update() writes back
 * the members whose addresses are in changed_. All of this passes through exchange(), which hands
 * a FieldExchange to the derived exchangeFields(), so one list of bindings serves clearing,
 * loading and storing. A writer calls addNew() or edit() first, then sets and marks members, then
 * calls update().
 */
#include "tables/recordsets.h"

namespace orv::tables {

namespace {

// "[tblParams]" names the table tblParams; any other text stays as it is.
std::string_view sourceText(std::string_view sql)
{
    // The first closing bracket must also be the last character, so "[a] b [c]" stays as it is.
    // "[]" is too short to hold a name and passes through unchanged.
    if (sql.size() > 2 && sql.front() == '[' && sql.back() == ']' &&
        sql.find(']') == sql.size() - 1)
        return sql.substr(1, sql.size() - 2);
    return sql;
}

}  // namespace

// ---- FieldExchange ---------------------------------------------------------

FieldExchange::FieldExchange(Operation operation, dao::Recordset& rs, const std::set<const void*>& changed)
    : operation_(operation), rs_(rs), changed_(changed)
{
}

// Members are recognized by address: a mark made with the address of a copy, or of a member that
// exchangeFields() does not bind, has no effect.
bool FieldExchange::storing(const void* member) const { return changed_.count(member) != 0; }

void FieldExchange::field(std::string_view column, std::int32_t& member)
{
    switch (operation_) {
    case Operation::Reset:
        member = 0;
        break;
    case Operation::Load: {
        const dao::Value v = rs_.field(column);
        member = v.isNull() ? 0 : v.toInt();
        break;
    }
    case Operation::Store:
        if (storing(&member))
            rs_.setField(column, dao::Value(member));
        break;
    }
}

void FieldExchange::field(std::string_view column, std::uint8_t& member)
{
    switch (operation_) {
    case Operation::Reset:
        member = 0;
        break;
    case Operation::Load: {
        const dao::Value v = rs_.field(column);
        member = v.isNull() ? 0 : static_cast<std::uint8_t>(v.toInt());
        break;
    }
    case Operation::Store:
        if (storing(&member))
            rs_.setField(column, dao::Value(static_cast<int>(member)));
        break;
    }
}

void FieldExchange::field(std::string_view column, std::string& member)
{
    switch (operation_) {
    case Operation::Reset:
        member.clear();
        break;
    case Operation::Load: {
        const dao::Value v = rs_.field(column);
        member = v.isNull() ? std::string() : v.toText();
        break;
    }
    case Operation::Store:
        if (storing(&member))
            rs_.setField(column, dao::Value(member));
        break;
    }
}

// ---- BoundRecordset --------------------------------------------------------

BoundRecordset::BoundRecordset(dao::Database& db) : db_(db) {}

BoundRecordset::~BoundRecordset() = default;

void BoundRecordset::open() { open(defaultType(), defaultSql()); }

void BoundRecordset::open(dao::RecordsetType type, std::string_view sql)
{
    rs_ = db_.openRecordset(sourceText(sql), type);
    // Marks left from an earlier use must not reach the first row written through the new
    // recordset.
    changed_.clear();
    loadCurrent();
}

bool BoundRecordset::isOpen() const { return rs_.isOpen(); }

void BoundRecordset::close()
{
    changed_.clear();
    rs_.close();
}

int BoundRecordset::recordCount() const { return rs_.recordCount(); }

bool BoundRecordset::isEof() const { return rs_.eof(); }

void BoundRecordset::moveNext()
{
    rs_.moveNext();
    loadCurrent();
}

void BoundRecordset::addNew()
{
    rs_.addNew();
    // Marks are dropped here, so a markChanged() made before addNew() is lost and its column is
    // not written.
    changed_.clear();
    exchange(FieldExchange::Operation::Reset);
}

void BoundRecordset::edit()
{
    rs_.edit();
    changed_.clear();
    exchange(FieldExchange::Operation::Load);
}

void BoundRecordset::update()
{
    // The marked values must be in the pending row before it is stored. If storing throws, the
    // marks are still there; after success they are cleared and the members reload from whichever
    // row is then current.
    exchange(FieldExchange::Operation::Store);
    rs_.update();
    changed_.clear();
    loadCurrent();
}

void BoundRecordset::markChanged(const void* member) { changed_.insert(member); }

void BoundRecordset::exchange(FieldExchange::Operation operation)
{
    FieldExchange fx(operation, rs_, changed_);
    exchangeFields(fx);
}

void BoundRecordset::loadCurrent()
{
    // An empty recordset or one moved past its last row has no row to read, so the members become
    // 0 and empty texts.
    if (rs_.eof() || rs_.bof())
        exchange(FieldExchange::Operation::Reset);
    else
        exchange(FieldExchange::Operation::Load);
}

// ---- The three tables ------------------------------------------------------

rs_Params::~rs_Params() = default;

void rs_Params::exchangeFields(FieldExchange& fx)
{
    fx.field("Parameter", m_Parameter);
    fx.field("IntVal", m_IntVal);
    fx.field("StrVal", m_StrVal);
}

rsLocations::~rsLocations() = default;

void rsLocations::exchangeFields(FieldExchange& fx)
{
    fx.field("key", m_key);
    fx.field("Position", m_Position);
}

rs_KeyWords::~rs_KeyWords() = default;

void rs_KeyWords::exchangeFields(FieldExchange& fx)
{
    fx.field("WordID", m_WordID);
    fx.field("KeyWord", m_KeyWord);
    fx.field("Flags", m_Flags);
    fx.field("WordNum", m_WordNum);
}

}  // namespace orv::tables
