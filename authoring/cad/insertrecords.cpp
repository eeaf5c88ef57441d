/*
 * Stores the parts placed into an item and reads them back for the client. For writing, the client
 * sets the matrix element by element, then a file name or a choice, and a create call turns these
 * into a row. For reading, GetCompsForInsertProduct or GetProdsForInsertProduct opens an item's
 * parts, a set-up call copies the current row's matrix into memory, GetInsertPoint hands it out,
 * and a move call goes on to the next row. Both directions share one matrix, so reading a part
 * replaces values set for a part not yet created. The open recordsets and the item being read are
 * kept in the shared link state.
 */
#include "authoring/cad/insertrecords.h"

#include "authoring/cad/cadlookups.h"
#include "authoring/cad/commandpump.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/dao/database.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

InsertState& insertState()
{
    static InsertState state;
    return state;
}

namespace {

const char* const ArrayFields[InsertMatrixSize] = {
    "Array1_1", "Array1_2", "Array1_3", "Array1_4", "Array2_1", "Array2_2", "Array2_3", "Array2_4",
    "Array3_1", "Array3_2", "Array3_3", "Array3_4", "Array4_1", "Array4_2", "Array4_3", "Array4_4"};

std::size_t element(std::int16_t Aindex)
{
    // The test must precede the cast, since a negative index would turn into a huge unsigned one.
    if (Aindex < 0 || Aindex >= InsertMatrixSize)
        throw LinkError(9, "Subscript out of range");
    return static_cast<std::size_t>(Aindex);
}

// A LinkError carries its own text; other exceptions get theirs from errorInfoOf. The number is
// left out here.
std::string description(const std::exception& e)
{
    if (const auto* numbered = dynamic_cast<const LinkError*>(&e))
        return numbered->description;
    return core::errorInfoOf(e).description;
}

bool holdsRecords(const dao::Recordset& rs)
{
    // Start and end both being true means there are no rows. After a move past the last row only
    // the end is true, so a true answer says that rows exist, not that one is current.
    return rs.isOpen() && !(rs.bof() && rs.eof());
}

// The elements go straight into the shared matrix. If Array3_2 (k = 9) fails, elements 0 to 8 hold
// the new row's values and 9 to 15 the earlier ones.
void GetInsertRecord(const dao::Recordset& rs)
{
    try {
        for (int k = 0; k < InsertMatrixSize; ++k)
            insertState().InsertMatrix[static_cast<std::size_t>(k)] = rs.field(ArrayFields[k]).toDouble();
    } catch (const std::exception& e) {
        ui::msgBox("GetInsertRecord " + description(e));
    }
}

// The failure is caught here and does not reach createPart, which goes on to store the row with
// the fields set up to that point.
void SaveInsertRecord(dao::Recordset& rs)
{
    try {
        for (int k = 0; k < InsertMatrixSize; ++k)
            rs.setField(ArrayFields[k], insertState().InsertMatrix[static_cast<std::size_t>(k)]);
    } catch (const std::exception& e) {
        ui::msgBox("SaveInsertRecord " + description(e));
    }
}

// The next part of the current item: the counter step and the row in one
// transaction, so a failure leaves neither. A matrix field that cannot be
// stored is told after the transaction.
void createPart(const char* member, const char* table, const char* keyField, const dao::Value& key)
{
    try {
        dao::Database& db = core::catDb();
        const core::ItemState& item = core::appState().CurrentItem;
        // Declared before the transaction and therefore destroyed after it, so a message raised
        // while the row is written does not hold the transaction open.
        ui::HoldNotices notices;
        dao::Transaction t(db);
        // The counter is stepped inside the transaction, so a failed insert gives its number back
        // and leaves no gap.
        const std::int32_t partId =
            db.stepCounter(item.ItemDbName, {.step = 1, .firstValue = 1, .newRowStrVal = std::string(" ")});
        // A dynaset of no rows: adding needs none of the table's rows read.
        dao::Recordset rs = db.openRecordset(std::string("SELECT * FROM ") + table + " WHERE ProductID IS NULL");
        rs.addNew();
        rs.setField("ProductID", item.ItemProductID);
        rs.setField("PartID", partId);
        // The two part tables differ here only in this column: FileName in tblAutodesk, ChoiceId
        // in tblInsertedProducts.
        rs.setField(keyField, key);
        SaveInsertRecord(rs);
        rs.update();
        rs.close();
        t.commit();
    } catch (const std::exception& e) {
        ui::msgBox(std::string(" ") + member + " " + description(e));
    }
}

}  // namespace

void SetInsertPoint(std::int16_t Aindex, double Aval)
{
    try {
        insertState().InsertMatrix[element(Aindex)] = Aval;
    } catch (const std::exception& e) {
        ui::msgBox("SetInsertPoint Error " + describedError(e));
    }
}

double GetInsertPoint(std::int16_t Aindex)
{
    try {
        return insertState().InsertMatrix[element(Aindex)];
    } catch (const std::exception& e) {
        ui::msgBox("GetInsertPoint Error " + describedError(e));
        // 0 is also an ordinary matrix value, so only the message tells a bad index from a real
        // element.
        return 0;
    }
}

void SetInsertName(const std::string& Bname)
{
    insertState().InsertFileName = Bname;
}

void SetInsertChoiceID(std::int32_t ChoiceId)
{
    insertState().InsertChoiceID = ChoiceId;
}

void CreateInsertRecord()
{
    createPart("CreateInsertRecord", "tblAutodesk", "FileName", dao::Value(insertState().InsertFileName));
}

void CreateInsertProduct()
{
    createPart("CreateInsertProduct", "tblInsertedProducts", "ChoiceId", dao::Value(insertState().InsertChoiceID));
}

void SetUpInsert()
{
    try {
        // With the recordset closed or empty, the matrix silently keeps its earlier values; the
        // caller gets no sign of it.
        if (holdsRecords(core::cadLink().CadInsertRs))
            GetInsertRecord(core::cadLink().CadInsertRs);
    } catch (const std::exception& e) {
        ui::msgBox("SetUpInsert " + description(e));
    }
}

void SetUpProductInsert()
{
    try {
        if (holdsRecords(core::cadLink().CadInsertedProductsRs))
            GetInsertRecord(core::cadLink().CadInsertedProductsRs);
    } catch (const std::exception& e) {
        ui::msgBox("SetUpProductInsert " + description(e));
    }
}

std::string GetBuildFilename()
{
    try {
        core::CadLinkState& link = core::cadLink();
        const std::string path = GetCompDrawingPath(link.CadInsertRs.field("FileName").toText(), false);
        // The item is loaded only while CadApplyFormActive is 0. The path is worked out first, yet
        // a failure in this load still discards it, because the handler answers with an empty
        // string.
        if (link.CadApplyFormActive == 0)
            LoadCadProduct(link.CadInsertRs.field("ProductID").toInt());
        return path;
    } catch (const std::exception& e) {
        ui::msgBox("GetBuildFilename Error " + describedError(e));
        return {};
    }
}

std::string GetBuildBlockName()
{
    try {
        return core::cadLink().CadInsertRs.field("FileName").toText();
    } catch (const std::exception& e) {
        ui::msgBox("GetBuildBlockName Error " + describedError(e));
        return {};
    }
}

std::int16_t MoveNextComp()
{
    try {
        dao::Recordset& rs = core::cadLink().CadInsertRs;
        rs.moveNext();
        // The end of the rows gives 0 without a message, so the message is what sets a failure
        // apart from a finished walk.
        if (rs.eof())
            return 0;
        rs.field("FileName");  // a row deleted meanwhile fails here (3167)
        return 1;
    } catch (const std::exception& e) {
        ui::msgBox("MoveNextComp Error " + describedError(e));
        return 0;
    }
}

std::int16_t MoveNextProduct()
{
    dao::Recordset& rs = core::cadLink().CadInsertedProductsRs;
    // The check turns a closed recordset into a numbered error that the caller can handle.
    if (!rs.isOpen())
        throw LinkError(91, "Object variable or With block variable not set");
    rs.moveNext();
    if (rs.eof())
        return 0;
    // The value is not used; the read makes a row deleted meanwhile fail here, as in MoveNextComp.
    rs.field("ChoiceId");
    return 1;
}

std::int32_t GetInsertProductID()
{
    try {
        core::CadLinkState& link = core::cadLink();
        const std::int32_t choice = link.CadInsertedProductsRs.field("ChoiceId").toInt();
        dao::Recordset rs = core::catDb().openRecordset("SELECT * FROM tblChoices WHERE ChoiceID = ?",
                                                        {dao::Value(choice)}, dao::RecordsetType::Snapshot);
        // Set once the query has run, so a database error leaves the previous choice in place,
        // while a missing choice row does not.
        link.CadProdCompChoiceID = choice;
        if (rs.eof())
            return -1;
        return rs.field("ProductID").toInt();
    } catch (const std::exception& e) {
        ui::msgBox("GetInsertProductID " + description(e));
        return -1;
    }
}

std::string GetProdCompDbName()
{
    return core::cadLink().CadProdCompDbName;
}

std::int32_t GetProdCompChoiceId()
{
    return core::cadLink().CadProdCompChoiceID;
}

std::int16_t GetCompsForInsertProduct(std::int32_t ProductID)
{
    try {
        core::CadLinkState& link = core::cadLink();
        dao::Recordset item = core::catDb().openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?",
                                                          {dao::Value(ProductID)}, dao::RecordsetType::Snapshot);
        // An unknown item returns before anything is assigned, so the previous insert source stays
        // open.
        if (item.eof())
            return 0;
        link.CadModelProductID = ProductID;
        link.CadProdCompDbName = item.field("DbName").toText();
        // The product and its DbName are already switched at this point, so an item without parts
        // answers 0 but is still the new source. Replacing CadInsertRs also ends any walk in
        // progress over the previous item's parts.
        link.CadInsertRs =
            core::catDb().openRecordset("SELECT * FROM tblAutodesk WHERE ProductID = ?", {dao::Value(ProductID)});
        return holdsRecords(link.CadInsertRs) ? 1 : 0;
    } catch (const std::exception& e) {
        ui::msgBox("GetCompsForInsertProduct " + description(e));
        return 0;
    }
}

std::int16_t GetProdsForInsertProduct(std::int32_t ChoiceId)
{
    try {
        core::CadLinkState& link = core::cadLink();
        dao::Recordset choice = core::catDb().openRecordset("SELECT * FROM tblChoices WHERE ChoiceID = ?",
                                                            {dao::Value(ChoiceId)}, dao::RecordsetType::Snapshot);
        if (choice.eof())
            return 0;
        // The choice leads to an item, and that item's parts are opened: a choice whose ProductID
        // is 40 opens the rows with ProductID 40. This replaces the recordset MoveNextProduct
        // walks, so the position at the level above is lost.
        link.CadInsertedProductsRs = core::catDb().openRecordset(
            "SELECT * FROM tblInsertedProducts WHERE ProductID = ?", {dao::Value(choice.field("ProductID").toInt())});
        return holdsRecords(link.CadInsertedProductsRs) ? 1 : 0;
    } catch (const std::exception& e) {
        ui::msgBox("GetProdsForInsertProduct " + description(e));
        return 0;
    }
}

}  // namespace orv::cad
