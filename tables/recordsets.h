#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::tables {

class BoundRecordset;

// Moves values between a recordset's current row and the members of a
// BoundRecordset, in the order the class binds them.
class FieldExchange {
public:
    enum class Operation {
        Reset,  // members to 0 and empty texts
        Load,   // current row -> members (a Null gives 0 or an empty text)
        Store,  // members marked as changed -> pending row
    };

    FieldExchange(Operation operation, dao::Recordset& rs, const std::set<const void*>& changed);

    void field(std::string_view column, std::int32_t& member);
    void field(std::string_view column, std::uint8_t& member);
    void field(std::string_view column, std::string& member);

private:
    bool storing(const void* member) const;

    Operation operation_;
    dao::Recordset& rs_;
    const std::set<const void*>& changed_;
};

// A recordset whose columns are bound to members of a derived class. The
// members are not compared with the row to find changes: a writer marks each
// member it sets with markChanged(), and update() writes exactly those.
//
// Always constructed on an open database, which must outlive it.
class BoundRecordset {
public:
    explicit BoundRecordset(dao::Database& db);
    virtual ~BoundRecordset();
    BoundRecordset(const BoundRecordset&) = delete;
    BoundRecordset& operator=(const BoundRecordset&) = delete;

    // Opens with the class's default type and query.
    void open();
    // Opens with an explicit type and query text (a table name, "[table]"
    // or a SELECT).
    void open(dao::RecordsetType type, std::string_view sql);
    bool isOpen() const;
    // Closes; a pending new or edited row is discarded.
    void close();

    int recordCount() const;
    bool isEof() const;
    void moveNext();

    // Starts a new row; the members start at 0 and empty texts.
    void addNew();
    // Starts editing the current row; the members hold its values.
    void edit();
    // Stores the marked members into the pending row and stores the row.
    void update();

    // Marks a member as changed and not null, so update() writes it.
    void markChanged(const void* member);

    virtual std::string_view className() const = 0;
    virtual std::string_view defaultSql() const = 0;
    virtual dao::RecordsetType defaultType() const = 0;

protected:
    virtual void exchangeFields(FieldExchange& fx) = 0;

private:
    void exchange(FieldExchange::Operation operation);
    void loadCurrent();

    dao::Database& db_;
    dao::Recordset rs_;
    std::set<const void*> changed_;
};

// tblParams: one row per named parameter.
class rs_Params : public BoundRecordset {
public:
    using BoundRecordset::BoundRecordset;
    ~rs_Params() override;

    std::string m_Parameter;
    std::int32_t m_IntVal = 0;
    std::string m_StrVal;

    std::string_view className() const override { return "rs_Params"; }
    std::string_view defaultSql() const override { return "[tblParams]"; }
    dao::RecordsetType defaultType() const override { return dao::RecordsetType::Snapshot; }

protected:
    void exchangeFields(FieldExchange& fx) override;
};

// tbl3D_Product_Location: the fixed location texts.
class rsLocations : public BoundRecordset {
public:
    using BoundRecordset::BoundRecordset;
    ~rsLocations() override;

    std::uint8_t m_key = 0;
    std::string m_Position;

    std::string_view className() const override { return "rsLocations"; }
    std::string_view defaultSql() const override { return "SELECT * FROM tbl3D_Product_Location"; }
    dao::RecordsetType defaultType() const override { return dao::RecordsetType::Dynaset; }

protected:
    void exchangeFields(FieldExchange& fx) override;
};

// tblKeyword: the keyword dictionary.
class rs_KeyWords : public BoundRecordset {
public:
    using BoundRecordset::BoundRecordset;
    ~rs_KeyWords() override;

    std::int32_t m_WordID = 0;
    std::string m_KeyWord;
    std::int32_t m_Flags = 0;
    std::int32_t m_WordNum = 0;

    std::string_view className() const override { return "rs_KeyWords"; }
    std::string_view defaultSql() const override { return "[tblKeyword]"; }
    dao::RecordsetType defaultType() const override { return dao::RecordsetType::Snapshot; }

protected:
    void exchangeFields(FieldExchange& fx) override;
};

}  // namespace orv::tables
